// Removing while walking: without Erase, step past a node before removing it.
#include <binary_tree/binary_tree.h>

#include <iostream>

int main() {
  binary_tree::BinaryTree<int> tree;
  if (!tree.CreateRoot(1) || !tree.InsertLeft(tree.root, 2) || !tree.InsertRight(tree.root, 4))
    return 1;
  auto walk = PostOrder(tree);
  for (auto it = walk.begin(); it != walk.end();) {
    auto& node = *it++;
    if (node.value % 2 == 0 && !tree.Remove(&node)) return 1;
  }
  std::cout << "count " << tree.count << '\n';
}
