// The three depth-first walks, of a tree or of a subtree.
#include <binary_tree/binary_tree.h>  // also brings in traversal.h

#include <iostream>
#include <utility>

int main() {
  binary_tree::BinaryTree<int> tree;
  if (!tree.CreateRoot(1) || !tree.InsertLeft(tree.root, 2) || !tree.InsertRight(tree.root, 3))
    return 1;

  for (auto& node : PreOrder(tree)) node.value *= 10;  // 10, 20, 30
  for (const auto& node : InOrder(std::as_const(tree)))
    std::cout << node.value << ' ';  // const nodes
  std::cout << '\n';
  for (auto& node : PostOrder(tree.LeftChild(tree.root)))
    std::cout << node.value << ' ';  // that subtree
  std::cout << '\n';
}
