// Breadth-first walks and the leaves.
#include <binary_tree/binary_tree.h>

#include <iostream>
#include <utility>

int main() {
  binary_tree::BinaryTree<int> tree;
  // The || chain stops at the first refusal, so root->left is already set when 4 goes below it.
  if (!tree.CreateRoot(1) || !tree.InsertLeft(tree.root, 2) || !tree.InsertRight(tree.root, 3) ||
      !tree.InsertRight(tree.root->left, 4))
    return 1;

  for (auto& node : LevelOrder(tree)) node.value *= 10;  // 10, 20, 30, 40
  for (const auto& leaf : Leaves(std::as_const(tree))) std::cout << leaf.value << ' ';
  std::cout << '\n';
  // Walks from a node, not the whole tree: 20 has only a right child, so 40 alone is printed.
  for (auto& leaf : Leaves(tree.root->left)) std::cout << leaf.value << ' ';
  std::cout << '\n';
  for (const auto& node : LevelOrder(std::as_const(tree))) std::cout << node.value << ' ';
  std::cout << '\n';
}
