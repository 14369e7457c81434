// Removing while walking: erase takes the node the walk stands on and returns
// the walk's next node; erase_if removes every subtree whose top matches.
#include <binary_tree/binary_tree.h>

#include <iostream>

int main() {
  binary_tree::BinaryTree<int> tree;
  if (!tree.CreateRoot(1) || !tree.InsertLeft(tree.root, 2) || !tree.InsertRight(tree.root, 3))
    return 1;
  auto walk = PreOrder(tree);
  for (auto it = walk.begin(); it != walk.end();) {
    if (it->value == 2) {
      it = tree.erase(it);  // on 3 now; count 2, current the root
      std::cout << "after erase: on " << it->value << ", count " << tree.count << '\n';
    } else {
      ++it;
    }
  }
  auto removed =
      erase_if(tree, [](const binary_tree::TreeNode<int>& node) { return node.value > 2; });
  std::cout << "erase_if removed " << removed << ", count " << tree.count << '\n';
}
