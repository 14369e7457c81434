// An interval tree with ranks: closed intervals [low, high] kept in order of
// (low, high) in a search tree whose nodes carry two summaries at once, the
// count of their subtree (OrderStatistics, for Rank and Select) and the
// largest `high` below them (MaxEnd, defined here), as
// Summaries<OrderStatistics, MaxEnd>. A stabbing query (every interval
// holding a point) skips each subtree whose largest end lies before the
// point. Random insertions, removals, stabbing queries and ranks are
// checked against a sorted std::vector of the same intervals.
//
//   interval_tree [OPERATIONS]
#include <binary_tree/binary_tree.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Interval {
  std::int32_t low = 0;
  std::int32_t high = 0;
};
bool operator<(const Interval& a, const Interval& b) {
  return std::tie(a.low, a.high) < std::tie(b.low, b.high);
}
bool operator==(const Interval& a, const Interval& b) { return a.low == b.low && a.high == b.high; }

// The largest end of the intervals of a subtree.
struct MaxEnd {
  using summary_type = std::int32_t;
  static summary_type Summarize(const Interval& value, const summary_type* left,
                                const summary_type* right) noexcept {
    summary_type out = value.high;
    if (left != nullptr && *left > out) out = *left;
    if (right != nullptr && *right > out) out = *right;
    return out;
  }
};

using Tree = binary_tree::BinaryTree<Interval, std::allocator<Interval>,
                                     binary_tree::Summaries<binary_tree::OrderStatistics, MaxEnd>>;
using Node = Tree::Node;

// A new leaf after the intervals equal to `interval`, by descent from the
// root. Returns it, or none when the tree is full.
Node* Insert(Tree& tree, const Interval& interval) {
  if (tree.root == nullptr) return tree.EmplaceRoot(interval);
  Node* node = tree.root;
  for (;;) {
    const bool left = interval < node->value;
    Node* const next = left ? node->left : node->right;
    if (next == nullptr)
      return left ? tree.EmplaceLeft(node, interval) : tree.EmplaceRight(node, interval);
    node = next;
  }
}

// The first node equal to `interval` in order, or none.
const Node* Find(const Tree& tree, const Interval& interval) {
  const Node* found = nullptr;
  for (const Node* node = tree.root; node != nullptr;) {
    if (node->value < interval) {
      node = node->right;
    } else {
      if (node->value == interval) found = node;
      node = node->left;
    }
  }
  return found;
}

// Removes one node, keeping the order of the others: rotated down below its
// taller side's child until it is a leaf (each rotation keeps the in-order
// sequence and every summary), then released.
void Erase(Tree& tree, Node* node) {
  while (node->left != nullptr || node->right != nullptr) {
    const bool up_left =
        node->right == nullptr ||
        (node->left != nullptr && binary_tree::Get<binary_tree::OrderStatistics>(node->left) >
                                      binary_tree::Get<binary_tree::OrderStatistics>(node->right));
    // The node has that child, so neither rotation is refused.
    static_cast<void>(up_left ? tree.RotateRight(node) : tree.RotateLeft(node));
  }
  static_cast<void>(tree.Remove(node));
}

// Every interval holding `point`, in order: a subtree whose largest end is
// before the point holds none, and neither does what lies right of an
// interval starting after it. O(k log n) on a balanced tree for k results.
std::vector<Interval> Stab(const Tree& tree, std::int32_t point) {
  std::vector<Interval> out;
  // A walk by hand with a vector for a stack keeps the example short; it
  // goes as deep as the tree.
  std::vector<const Node*> pending;
  const Node* node = tree.root;
  while (node != nullptr || !pending.empty()) {
    while (node != nullptr && binary_tree::Get<MaxEnd>(node) >= point) {
      pending.push_back(node);
      node = node->left;
    }
    if (pending.empty()) break;
    node = pending.back();
    pending.pop_back();
    if (node->value.low > point) break;  // it and every later interval start after the point
    if (node->value.high >= point) out.push_back(node->value);
    node = node->right;
  }
  return out;
}

std::vector<Interval> StabModel(const std::vector<Interval>& model, std::int32_t point) {
  std::vector<Interval> out;
  for (const Interval& interval : model) {
    if (interval.low <= point && point <= interval.high) out.push_back(interval);
  }
  return out;
}

int Run(long operations) {
  std::mt19937 random(2024);
  auto uniform = [&random](std::int32_t low, std::int32_t high) {
    return std::uniform_int_distribution<std::int32_t>(low, high)(random);
  };
  Tree tree;
  std::vector<Interval> model;  // sorted, as the tree's in-order sequence
  bool stabs_agree = true;
  bool ranks_agree = true;
  long stabbed = 0;
  for (long step = 0; step < operations; ++step) {
    const int op = uniform(0, 9);
    if (op < 5 || model.empty()) {
      const std::int32_t low = uniform(0, 100'000);
      const Interval interval{low, low + uniform(0, 2'000)};
      if (Insert(tree, interval) == nullptr) return 2;
      model.insert(std::upper_bound(model.begin(), model.end(), interval), interval);
    } else if (op < 7) {
      // A random interval by position, removed from both.
      const auto k =
          static_cast<std::size_t>(uniform(0, static_cast<std::int32_t>(model.size()) - 1));
      Node* const node = binary_tree::Select(tree, k);
      if (node == nullptr || !(node->value == model[k])) return 3;
      Erase(tree, node);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
    } else if (op < 9) {
      const std::int32_t point = uniform(0, 102'000);
      const std::vector<Interval> found = Stab(tree, point);
      stabbed += static_cast<long>(found.size());
      stabs_agree = stabs_agree && found == StabModel(model, point);
    } else {
      // The rank of an interval: the intervals ordered before its first copy.
      const Interval& interval =
          model[static_cast<std::size_t>(uniform(0, static_cast<std::int32_t>(model.size()) - 1))];
      const Node* const node = Find(tree, interval);
      const auto expected = std::lower_bound(model.begin(), model.end(), interval) - model.begin();
      ranks_agree = ranks_agree && node != nullptr && binary_tree::Rank(tree, node) == expected;
    }
  }
  std::vector<Interval> in_order;
  for (const Node& node : binary_tree::InOrder(tree)) in_order.push_back(node.value);
  const bool same = in_order == model;
  const bool verified = tree.Verify();
  std::printf("%ld operations, %zu intervals, height %d, %ld intervals stabbed\n", operations,
              model.size(), binary_tree::Height(tree.root), stabbed);
  std::printf(
      "in order equals the model: %s; stabbing queries agree: %s; ranks agree: %s; "
      "Verify: %s\n",
      same ? "yes" : "no", stabs_agree ? "yes" : "no", ranks_agree ? "yes" : "no",
      verified ? "yes" : "no");
  return same && stabs_agree && ranks_agree && verified ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  long operations = 20'000;
  if (argc > 2 || (argc == 2 && (operations = std::strtol(argv[1], nullptr, 10)) <= 0)) {
    std::fprintf(stderr, "usage: interval_tree [OPERATIONS]\n");
    return 1;
  }
  try {
    return Run(operations);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "interval_tree: %s\n", error.what());
    return 2;
  }
}
