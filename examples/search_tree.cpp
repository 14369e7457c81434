// A binary search tree on top of binary_tree: random keys inserted with
// InsertSorted and splayed as they go, each looked up with Find, the
// smaller half erased with EraseSorted, and the result checked against a
// std::multiset; then a sorted insertion of 1 000 000 keys (a right chain)
// rebuilt to the minimum height with Rebalance.
#include <binary_tree/binary_tree.h>
#include <binary_tree/search.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <random>
#include <set>
#include <vector>

int main() try {
  using Tree = binary_tree::BinaryTree<std::int32_t>;
  // Random keys: a few thousand, some repeated.
  Tree tree;
  std::multiset<std::int32_t> model;
  std::mt19937 random(2026);
  std::uniform_int_distribution<std::int32_t> key(0, 9999);
  for (int i = 0; i < 5000; ++i) {
    const std::int32_t k = key(random);
    binary_tree::InsertSorted(tree, k, std::less<>{}, binary_tree::kSplay);
    model.insert(k);
  }
  bool all_found = true;
  for (const std::int32_t k : model) all_found = all_found && binary_tree::Find(tree, k) != nullptr;
  // Erase every key below 5000, one node at a time from the lower bound up.
  while (auto* const node = binary_tree::LowerBound(tree, 0)) {
    if (node->value >= 5000) break;
    binary_tree::EraseSorted(tree, node, binary_tree::kSplay);
  }
  model.erase(model.begin(), model.lower_bound(5000));
  std::vector<std::int32_t> in_order;
  for (const auto& node : binary_tree::InOrder(tree)) in_order.push_back(node.value);
  const bool same = in_order == std::vector<std::int32_t>(model.begin(), model.end());
  std::printf("all found: %s, in-order ascending: %s, equals std::multiset: %s\n",
              all_found ? "yes" : "no", binary_tree::IsSorted(tree) ? "yes" : "no",
              same ? "yes" : "no");

  // A sorted insertion makes a right chain; append at its right end so that
  // building it costs linear time.
  Tree sorted;
  constexpr std::int32_t kKeys = 1000000;
  for (auto* last = sorted.EmplaceRoot(0); sorted.count < kKeys;) {
    last = sorted.EmplaceRight(last, sorted.count);
  }
  std::printf("sorted insertion of %d keys: height %d\n", sorted.count,
              binary_tree::Height(sorted.root));
  binary_tree::Rebalance(sorted);
  std::int32_t expected = 0;
  bool unchanged = true;
  for (const auto& node : InOrder(sorted)) unchanged = unchanged && node.value == expected++;
  unchanged = unchanged && expected == kKeys;
  std::printf("after rebalancing: height %d, in-order unchanged: %s\n",
              binary_tree::Height(sorted.root), unchanged ? "yes" : "no");
  return all_found && same && unchanged && sorted.Verify() ? 0 : 1;
} catch (const std::exception& error) {  // out of memory, say
  std::fprintf(stderr, "search_tree: %s\n", error.what());
  return 1;
}
