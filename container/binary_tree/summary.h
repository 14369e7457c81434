/// @file
/// Per-subtree summaries: the node of a tree with a summary policy
/// (SummaryNode), the ready policy OrderStatistics with Select and Rank, and
/// the link-free algorithms that recompute summaries.
///
/// A policy S names `S::summary_type` and
/// @code
///   static summary_type S::Summarize(const T& value, const summary_type* left,
///                                    const summary_type* right) noexcept;
/// @endcode
/// (a pointer is none for a missing child). BinaryTree<T, A, S> keeps every
/// node's `summary` equal to Summarize of its value and its children's
/// summaries through every operation that changes links. Hazards:
/// - After changing `node->value` in place, call tree.Refresh(node): nothing
///   else notices, and Select, Rank or the user's own queries read the stale
///   summary. Verify finds it.
/// - Summarize must be noexcept and summary_type nothrow movable (checked at
///   compile time): summaries are updated after the links have changed,
///   inside operations that cannot fail (rotations, grafts, removal), where
///   a throw would leave a tree whose summaries disagree with its shape, and
///   undoing it would need the old summaries kept somewhere, an allocation
///   those operations do not make.
/// - Nodes linked by hand (NewNode and direct links) get a leaf's summary
///   when made; call Refresh on each node linked, the lowest first.
#ifndef BINARY_TREE_SUMMARY_H_
#define BINARY_TREE_SUMMARY_H_

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "binary_tree/detail/assertions.h"
#include "binary_tree/detail/config.h"
#include "binary_tree/detail/walker.h"
#include "binary_tree/tree_node.h"

BINARY_TREE_NAMESPACE_BEGIN

/// The default policy of BinaryTree: no summary; its nodes are TreeNode<T>.
struct NoSummary {};

template <typename T, typename Allocator, typename Summary>
class BinaryTree;

/// One element of a BinaryTree with a summary policy: TreeNode's value and
/// links, and `summary` next to the value. A plain record like TreeNode: it
/// owns nothing. A new node has no children, so it starts with a leaf's
/// summary, Summarize(value, none, none).
template <typename T, typename Summary>
class SummaryNode {
 public:
  /// The summary's type, the policy's.
  using summary_type = typename Summary::summary_type;

  ///@{
  /// A node holding a default, copied, moved or in-place made value, with a leaf's summary.
  SummaryNode() : summary(Leaf(value)) {}
  explicit SummaryNode(const T& initial) : value(initial), summary(Leaf(value)) {}
  explicit SummaryNode(T&& initial) : value(std::move(initial)), summary(Leaf(value)) {}
  template <typename... Args>
  explicit SummaryNode(std::in_place_t, Args&&... args)
      : value(std::forward<Args>(args)...), summary(Leaf(value)) {}
  ///@}
  ///@{
  /// The uses-allocator twins, as TreeNode's.
  template <typename Alloc, typename... Args>
  SummaryNode(std::allocator_arg_t, const Alloc& allocator, std::in_place_t, Args&&... args)
      : value(record_detail::MakeUsingAllocator<T>(allocator, std::forward<Args>(args)...)),
        summary(Leaf(value)) {}
  template <typename Alloc>
  SummaryNode(std::allocator_arg_t, const Alloc& allocator)
      : value(record_detail::MakeUsingAllocator<T>(allocator)), summary(Leaf(value)) {}
  template <typename Alloc>
  SummaryNode(std::allocator_arg_t, const Alloc& allocator, const T& initial)
      : value(record_detail::MakeUsingAllocator<T>(allocator, initial)), summary(Leaf(value)) {}
  template <typename Alloc>
  SummaryNode(std::allocator_arg_t, const Alloc& allocator, T&& initial)
      : value(record_detail::MakeUsingAllocator<T>(allocator, std::move(initial))),
        summary(Leaf(value)) {}
  ///@}

  ///@{
  /// As TreeNode: a copy would claim links that do not know it.
  SummaryNode(const SummaryNode&) = delete;
  SummaryNode& operator=(const SummaryNode&) = delete;
  ~SummaryNode() = default;
  ///@}

  /// The value.
  T value{};
  /// Summarize of this node over its children's summaries; kept by the container.
  summary_type summary;
  SummaryNode* left = nullptr;    ///< not owned
  SummaryNode* right = nullptr;   ///< not owned
  SummaryNode* parent = nullptr;  ///< not owned; none for the root

 private:
  static summary_type Leaf(const T& value) noexcept {
    return Summary::Summarize(value, nullptr, nullptr);
  }
};

/// The ready policy: each node's summary is the number of nodes in its
/// subtree. It gives Select and Rank in O(depth), and lets Extract take the
/// subtree's size from the summary instead of walking it.
struct OrderStatistics {
  /// A subtree's node count.
  using summary_type = std::int32_t;
  template <typename T>
  /// 1 plus the children's counts.
  static summary_type Summarize(const T& /*value*/, const summary_type* left,
                                const summary_type* right) noexcept {
    return 1 + (left != nullptr ? *left : 0) + (right != nullptr ? *right : 0);
  }
  /// The nodes of a subtree, read from its top's summary.
  static std::int32_t SubtreeCount(summary_type summary) noexcept { return summary; }
};

namespace detail {

///@{
/// Whether N (const or not) is a node record of the library: TreeNode or
/// SummaryNode. The walks and measures that take a node take either.
template <typename N>
struct IsNode : std::false_type {};
template <typename T>
struct IsNode<TreeNode<T> > : std::true_type {};
template <typename T, typename Summary>
struct IsNode<SummaryNode<T, Summary> > : std::true_type {};
template <typename N>
using IfNode = std::enable_if_t<IsNode<std::remove_const_t<N> >::value, int>;
///@}
/// The value type of a node record.
template <typename N>
using ValueOf = std::remove_const_t<decltype(std::declval<N&>().value)>;

template <typename T, typename Summary>
struct NodeFor {
  using type = SummaryNode<T, Summary>;
};
template <typename T>
struct NodeFor<T, NoSummary> {
  using type = TreeNode<T>;
};

///@{
/// Whether a policy's summary tells the subtree's node count (it has
/// SubtreeCount(summary)).
template <typename Summary, typename = void>
struct CountsNodes : std::false_type {};
template <typename Summary>
struct CountsNodes<Summary, std::void_t<decltype(Summary::SubtreeCount(
                                std::declval<const typename Summary::summary_type&>()))> >
    : std::true_type {};
///@}

/// Summarize of `node` from its value and its children's stored summaries.
template <typename Summary, typename N>
typename Summary::summary_type SummaryOf(const N& node) noexcept {
  return Summary::Summarize(node.value, node.left != nullptr ? &node.left->summary : nullptr,
                            node.right != nullptr ? &node.right->summary : nullptr);
}

/// Recomputes `node`'s summary from its children's.
template <typename Summary, typename N>
void Resummarize(N* node) noexcept {
  node->summary = SummaryOf<Summary>(*node);
}

/// Recomputes the summaries of `node` (none: nothing) and of every ancestor,
/// the lowest first: after a change below `node`. O(depth).
template <typename Summary, typename N>
void ResummarizeUp(N* node) noexcept {
  for (; node != nullptr; node = node->parent) Resummarize<Summary>(node);
}

/// Recomputes every summary of `top`'s subtree, children before parents:
/// for a subtree whose summaries cannot be trusted. Constant stack.
template <typename Summary, typename N>
void ResummarizeSubtree(N* top) noexcept {
  PostOrderVisit(top, [](N& node) noexcept {
    Resummarize<Summary>(&node);
    return true;
  });
}

template <typename Summary, typename T>
constexpr bool CheckPolicy() {
  using S = typename Summary::summary_type;
  static_assert(
      noexcept(Summary::Summarize(std::declval<const T&>(), static_cast<const S*>(nullptr),
                                  static_cast<const S*>(nullptr))),
      "Summary::Summarize must be noexcept: summaries are updated inside operations "
      "that cannot fail (see summary.h)");
  static_assert(std::is_same_v<decltype(Summary::Summarize(std::declval<const T&>(),
                                                           static_cast<const S*>(nullptr),
                                                           static_cast<const S*>(nullptr))),
                               S>,
                "Summary::Summarize must return Summary::summary_type");
  static_assert(std::is_nothrow_move_assignable_v<S> && std::is_nothrow_destructible_v<S>,
                "Summary::summary_type must be nothrow move-assignable and destructible");
  return true;
}

/// The in-order position of `node` within `top`'s subtree, from the counts
/// OrderStatistics keeps. O(depth of node below top).
template <typename N>
std::int32_t RankBelow(const N* node, const N* top) noexcept {
  std::int32_t rank = node->left != nullptr ? node->left->summary : 0;
  for (const N* up = node; up != top; up = up->parent) {
    const N* const parent = up->parent;
    Expects(parent != nullptr, "Rank of a node outside the tree");
    if (parent == nullptr) break;
    if (parent->right == up) rank += 1 + (parent->left != nullptr ? parent->left->summary : 0);
  }
  return rank;
}

/// The node at in-order position `k` (below top's count) of `top`'s
/// subtree. O(depth).
template <typename N>
N* SelectBelow(N* top, std::int32_t k) noexcept {
  N* node = top;
  for (;;) {
    const std::int32_t left = node->left != nullptr ? node->left->summary : 0;
    if (k < left) {
      node = node->left;
    } else if (k == left) {
      return node;
    } else {
      k -= left + 1;
      node = node->right;
    }
  }
}

}  // namespace detail

///@{
/// The node at in-order position `k` (0 for the first) of an
/// order-statistic tree, or none when `k` is not below its count. O(depth),
/// no allocation.
template <typename T, typename A, typename K>
SummaryNode<T, OrderStatistics>* Select(BinaryTree<T, A, OrderStatistics>& tree, K k) noexcept {
  static_assert(std::is_integral_v<K>, "Select takes an integral position");
  if (tree.root == nullptr) return nullptr;
  if constexpr (std::is_signed_v<K>) {
    if (k < 0) return nullptr;
  }
  if (static_cast<std::uint64_t>(k) >= static_cast<std::uint64_t>(tree.root->summary)) {
    return nullptr;
  }
  return detail::SelectBelow(tree.root, static_cast<std::int32_t>(k));
}
template <typename T, typename A, typename K>
const SummaryNode<T, OrderStatistics>* Select(const BinaryTree<T, A, OrderStatistics>& tree,
                                              K k) noexcept {
  return Select(const_cast<BinaryTree<T, A, OrderStatistics>&>(tree), k);
}
///@}

/// The in-order position of `node` (0 for the first) in an order-statistic
/// tree; `node` must be one of the tree's nodes (not none: a debug check; a
/// release build answers -1). O(depth), no allocation.
template <typename T, typename A>
std::int32_t Rank(const BinaryTree<T, A, OrderStatistics>& tree,
                  const SummaryNode<T, OrderStatistics>* node) noexcept {
  detail::Expects(node != nullptr, "Rank of no node");
  detail::Expects(tree.root != nullptr, "Rank in an empty tree");
  if (node == nullptr || tree.root == nullptr) return -1;
  return detail::RankBelow(node, static_cast<const SummaryNode<T, OrderStatistics>*>(tree.root));
}

BINARY_TREE_NAMESPACE_END

template <typename T, typename Summary, typename Alloc>
struct std::uses_allocator<binary_tree::SummaryNode<T, Summary>, Alloc> : std::true_type {};

#endif  // BINARY_TREE_SUMMARY_H_
