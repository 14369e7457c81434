// ForEach: every node of a walk, at the speed of a recursion.
#include <binary_tree/binary_tree.h>

#include <iostream>
#include <utility>

int main() {
  binary_tree::BinaryTree<int> tree;
  if (!tree.CreateRoot(1) || !tree.InsertLeft(tree.root, 2) || !tree.InsertRight(tree.root, 3))
    return 1;

  ForEach(PreOrder(tree), [](auto& node) { node.value *= 10; });  // 10, 20, 30
  long sum = 0;
  ForEach(InOrder(std::as_const(tree)), [&sum](const auto& node) { sum += node.value; });
  struct Counter {
    int n = 0;
    void operator()(const binary_tree::TreeNode<int>&) { ++n; }
  };
  Counter counted = ForEach(PostOrder(tree.root->left), Counter{});  // ForEach returns f
  std::cout << "sum " << sum << ", nodes below the root's left " << counted.n << '\n';
}
