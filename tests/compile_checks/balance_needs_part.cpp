// A balance or a position step on a tree whose policy lacks the summary part
// it needs must not compile, with a message naming that part: with
// MISSING=1 kScapegoat on a tree without counts, 2 Split on one, 3 kAvl on
// a tree without heights, 4 AvlRebalanceUp on one; with MISSING=0 all of
// them on a tree with both parts build cleanly.
#include <binary_tree/balance.h>

#include <memory>

int main() {
#if MISSING
  using Tree = binary_tree::BinaryTree<int>;
#else
  using Tree = binary_tree::BinaryTree<
      int, std::allocator<int>,
      binary_tree::Summaries<binary_tree::OrderStatistics, binary_tree::Heights> >;
#endif
  Tree tree;
#if MISSING == 1 || MISSING == 0
  binary_tree::InsertSorted(tree, 1, std::less<>{}, binary_tree::kScapegoat);
#endif
#if MISSING == 3 || MISSING == 0
  binary_tree::InsertSorted(tree, 2, std::less<>{}, binary_tree::kAvl);
#endif
#if MISSING == 4 || MISSING == 0
  binary_tree::AvlRebalanceUp(tree, tree.root);
#endif
#if MISSING == 2 || MISSING == 0
  Tree rest = binary_tree::Split(tree, 0);
  return rest.count;
#else
  return tree.count <= 2 ? 0 : 1;
#endif
}
