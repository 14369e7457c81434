// Grafting whole trees in O(1), cutting a subtree out, and a rotation.
#include <binary_tree/binary_tree.h>

#include <iostream>
#include <utility>

int main() {
  // A Huffman-style merge: two trees become the subtrees of a new root.
  binary_tree::BinaryTree<int> left, right, parent;
  if (!left.CreateRoot(3) || !right.CreateRoot(4) || !parent.CreateRoot(7)) return 1;
  if (!parent.AttachLeft(parent.root, std::move(left))) return 1;    // O(1); left is empty now
  if (!parent.AttachRight(parent.root, std::move(right))) return 1;  // count 3, current on 4
  std::cout << "count " << parent.count << ", current " << parent.current->value << '\n';

  auto cut = parent.Extract(parent.root->left);  // the subtree as a container of its own
  std::cout << "cut " << cut.root->value << ", parent count " << parent.count << '\n';
  if (!parent.AttachRight(parent.root->right, std::move(cut))) return 1;  // 7 -> 4 -> 3

  // The right child takes the root's place; the in-order sequence is unchanged.
  if (!parent.RotateLeft(parent.root)) return 1;
  std::cout << "root " << parent.root->value << ", height " << binary_tree::Height(parent.root)
            << ", size " << binary_tree::SubtreeSize(parent.root) << ", depth of "
            << parent.root->left->value << ' ' << binary_tree::Depth(parent.root->left) << '\n';
}
