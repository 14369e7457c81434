// Per-subtree summaries: the ready OrderStatistics policy, and one of your own.
#include <binary_tree/binary_tree.h>

#include <algorithm>
#include <iostream>
#include <memory>

// The largest value in each subtree.
struct Max {
  using summary_type = int;
  static int Summarize(const int& value, const int* left, const int* right) noexcept {
    return std::max({value, left != nullptr ? *left : value, right != nullptr ? *right : value});
  }
};

int main() {
  // Each node counts its subtree, for Select and Rank in O(depth).
  using Ranked = binary_tree::BinaryTree<int, std::allocator<int>, binary_tree::OrderStatistics>;
  Ranked tree;
  if (!tree.CreateRoot(20) || !tree.InsertLeft(tree.root, 10) || !tree.InsertRight(tree.root, 30))
    return 1;
  Ranked::Node* second = binary_tree::Select(tree, 1);       // in-order position 1: the 20
  int position = binary_tree::Rank(tree, tree.root->right);  // 2
  std::cout << "Select 1: " << second->value << ", Rank of 30: " << position
            << ", root summary: " << tree.root->summary << '\n';
  Ranked cut = tree.Extract(tree.root->left);  // the cut's count read from its summary, no walk
  std::cout << "cut count " << cut.count << ", root summary now " << tree.root->summary << '\n';

  binary_tree::BinaryTree<int, std::allocator<int>, Max> maxima;
  if (!maxima.CreateRoot(5)) return 1;
  auto* leaf = maxima.EmplaceLeft(maxima.root, 9);
  if (leaf == nullptr) return 1;
  std::cout << "max " << maxima.root->summary << '\n';  // 9
  leaf->value = 2;                                      // a change in place is not seen...
  maxima.Refresh(leaf);                                 // ...until Refresh
  std::cout << "max after Refresh " << maxima.root->summary << '\n';  // 5
}
