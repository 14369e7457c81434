// What the summary parts refuse at compile time, each case with the message
// it must give (the list of cases heads the source: `#if CASE == n //
// message`). CASE 0 is the same program with every use sound, which must
// build cleanly.
#include <binary_tree/binary_tree.h>

#include <cstdint>
#include <memory>

#if CASE == 1  // Get<P>: the node's tree has no summary part P
// Heights' summary is an int32_t as OrderStatistics' is: the part is found by
// its policy, not by its type.
#elif CASE == 2  // Get<P>: the node's tree has no summary part P
// A tree without a policy has no parts at all.
#elif CASE == 3  // Select needs counts
#elif CASE == 4  // Rank needs counts
#elif CASE == 5  // Verify compares each summary with a fresh one
#elif CASE == 6  // Summaries names each policy once
#elif CASE == 7  // a policy with Update needs a summary_type with ==
#endif

namespace {

// A plain struct summary, as C++17 writes it: no ==.
struct PlainMax {
  struct summary_type {
    std::int32_t max = 0;
  };
  static summary_type Summarize(const int& value, const summary_type* left,
                                const summary_type* right) noexcept {
    summary_type out{value};
    if (left != nullptr && left->max > out.max) out.max = left->max;
    if (right != nullptr && right->max > out.max) out.max = right->max;
    return out;
  }
};

// An incremental update without ==: the climb could not tell where to stop.
struct UpdateWithoutEquality : PlainMax {
  static void Update(summary_type& summary, const summary_type& /*before*/,
                     const summary_type& after) noexcept {
    if (after.max > summary.max) summary.max = after.max;
  }
};

template <typename Summary>
using Tree = binary_tree::BinaryTree<int, std::allocator<int>, Summary>;

}  // namespace

int main() {
  using binary_tree::Heights;
  using binary_tree::OrderStatistics;
  using binary_tree::Summaries;
  Tree<Summaries<OrderStatistics, PlainMax>> parts;
  if (!parts.CreateRoot(1) || parts.InsertLeft(parts.root, 2) == false) return 1;
  int result = binary_tree::Get<OrderStatistics>(parts.root) == 2 ? 0 : 1;
  result += binary_tree::Get<PlainMax>(parts.root).max == 2 ? 0 : 1;
  result += binary_tree::Select(parts, 0) == parts.root->left ? 0 : 1;
  result += binary_tree::Rank(parts, parts.root) == 1 ? 0 : 1;
  Tree<Summaries<OrderStatistics, Heights>> checked;
  result += checked.Verify() ? 0 : 1;
#if CASE == 1
  result += binary_tree::Get<Heights>(parts.root);
#elif CASE == 2
  binary_tree::BinaryTree<int> plain;
  result += binary_tree::Get<OrderStatistics>(plain.root);
#elif CASE == 3
  Tree<Summaries<Heights, PlainMax>> heights;
  result += binary_tree::Select(heights, 0) != nullptr;
#elif CASE == 4
  Tree<Heights> heights;
  result += binary_tree::Rank(heights, heights.root);
#elif CASE == 5
  result += parts.Verify() ? 0 : 1;
#elif CASE == 6
  Tree<Summaries<Heights, Heights>> twice;
  result += twice.root == nullptr ? 0 : 1;
#elif CASE == 7
  Tree<UpdateWithoutEquality> updated;
  result += updated.root == nullptr ? 0 : 1;
#endif
  return result;
}
