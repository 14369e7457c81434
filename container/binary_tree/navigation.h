/// @file
/// Navigation from a node, through the parent links: the in-order successor
/// and predecessor (Next, Prev), the range of a node's ancestors (Ancestors)
/// and the lowest common ancestor of two nodes (LowestCommonAncestor).
///
/// @code
///   for (auto* n = &*InOrder(tree).begin(); n != nullptr; n = Next(n)) use(*n);
///   for (auto& up : Ancestors(node)) up.value += node->value;
///   auto* meet = LowestCommonAncestor(a, b);  // none: a and b in two trees
/// @endcode
///
/// Each takes any node record with `left`, `right` and `parent` links
/// (TreeNode<T>, const or not) and answers with the same constness. Constant
/// stack, no allocation, nothing that throws. They only read links, so they
/// hold what the walks hold (traversal.h): a result is valid as long as its
/// node lives, and links edited by hand are followed as they are found. On
/// links that form a cycle a climb does not end; Verify() detects such trees.
#ifndef BINARY_TREE_NAVIGATION_H_
#define BINARY_TREE_NAVIGATION_H_

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

#include "binary_tree/detail/assertions.h"
#include "binary_tree/detail/config.h"
#include "binary_tree/detail/walk_steps.h"
#include "binary_tree/summary.h"

#if __cplusplus >= 202002L
#include <ranges>
#endif

BINARY_TREE_NAMESPACE_BEGIN
///@{
/// The node after `node` in in-order in its whole tree (none after the
/// last), and the node before it (none before the first). O(height) worst,
/// O(1) amortised over a whole walk. `node` must not be none (a debug check;
/// a release build answers none).
template <typename N, detail::IfNode<N> = 0>
N* Next(N* node) noexcept {
  detail::Expects(node != nullptr, "Next of no node");
  if (node == nullptr) return nullptr;
  return detail::InOrderSteps::Next(node, static_cast<N*>(nullptr));
}
template <typename N, detail::IfNode<N> = 0>
N* Prev(N* node) noexcept {
  detail::Expects(node != nullptr, "Prev of no node");
  if (node == nullptr) return nullptr;
  return detail::InOrderSteps::Prev(node, static_cast<N*>(nullptr));
}
///@}

/// A forward iterator up a chain of parent links: on a node, then its
/// parent, and so on; the end after the node without a parent. Holds the
/// node it is on, not owned.
template <typename N>
class AncestorIterator {
 public:
  ///@{
  /// The standard iterator types (std::iterator_traits).
  using iterator_category = std::forward_iterator_tag;
  using iterator_concept = std::forward_iterator_tag;
  using value_type = std::remove_const_t<N>;
  using difference_type = std::ptrdiff_t;
  using pointer = N*;
  using reference = N&;
  ///@}

  ///@{
  /// The end.
  AncestorIterator() noexcept = default;
  explicit AncestorIterator(N* node) noexcept : node_(node) {}
  ///@}

  /// The node the iterator stands on.
  reference operator*() const noexcept {
    detail::Expects(node_ != nullptr, "dereference of the ancestors' end");
    return *node_;
  }
  /// The node the iterator stands on, as a pointer.
  pointer operator->() const noexcept {
    detail::Expects(node_ != nullptr, "dereference of the ancestors' end");
    return node_;
  }
  /// Steps onto the next node.
  AncestorIterator& operator++() noexcept {
    detail::Expects(node_ != nullptr, "increment past the ancestors' end");
    node_ = node_->parent;
    return *this;
  }
  /// Steps onto the next node; returns the iterator as it was.
  AncestorIterator operator++(int) noexcept {
    AncestorIterator before = *this;
    ++*this;
    return before;
  }
  /// Whether both stand on the same node (ends compare equal).
  friend bool operator==(const AncestorIterator& a, const AncestorIterator& b) noexcept {
    return a.node_ == b.node_;
  }
  /// The negation of ==.
  friend bool operator!=(const AncestorIterator& a, const AncestorIterator& b) noexcept {
    return a.node_ != b.node_;
  }

 private:
  N* node_ = nullptr;  ///< not owned; none at the end
};

/// The ancestors of one node, nearest first, as a range. Holds the node, not
/// owned; begin() reads its parent link each time, so the range follows the
/// links as they are then. In C++20 a view and a borrowed range.
template <typename N>
class AncestorRange {
 public:
  /// The iterator over the walk's nodes.
  using iterator = AncestorIterator<N>;

  ///@{
  /// The ancestors of `node` (none, or no node: an empty range).
  AncestorRange() noexcept = default;
  explicit AncestorRange(N* node) noexcept : node_(node) {}
  ///@}

  /// The iterator on the first node (the end when empty).
  iterator begin() const noexcept { return iterator(node_ == nullptr ? nullptr : node_->parent); }
  /// The end: past the last node.
  iterator end() const noexcept { return iterator(); }
  /// Whether there is no node to visit.
  bool empty() const noexcept { return node_ == nullptr || node_->parent == nullptr; }

 private:
  N* node_ = nullptr;  ///< not owned; none: an empty range
};

/// `node`'s parent, its parent's parent, ... up to the top of its tree; empty
/// for a root, and for none. `node` itself is not in it. O(1) to make, one
/// parent link per step.
template <typename N, detail::IfNode<N> = 0>
AncestorRange<N> Ancestors(N* node) noexcept {
  return AncestorRange<N>(node);
}

/// The deepest node that has both `a` and `b` in its subtree (a node is in
/// its own subtree, so `a` when `b` lies below `a`); none when they are in
/// different trees or either is none. O(depth a + depth b), no allocation:
/// the deeper node climbs to the other's depth, then both climb together.
template <typename N, detail::IfNode<N> = 0>
N* LowestCommonAncestor(N* a, N* b) noexcept {
  if (a == nullptr || b == nullptr) return nullptr;
  std::size_t depth_a = 0;
  for (N* up = a->parent; up != nullptr; up = up->parent) ++depth_a;
  std::size_t depth_b = 0;
  for (N* up = b->parent; up != nullptr; up = up->parent) ++depth_b;
  for (; depth_a > depth_b; --depth_a) a = a->parent;
  for (; depth_b > depth_a; --depth_b) b = b->parent;
  // Equal depths: they meet at the common ancestor, or both reach none
  // above two different roots.
  while (a != b) {
    a = a->parent;
    b = b->parent;
  }
  return a;
}

BINARY_TREE_NAMESPACE_END

#if __cplusplus >= 202002L && defined(__cpp_lib_ranges)
///@{
/// A range of ancestors is a cheap handle on a node it does not own, and its
/// iterators never refer back to it.
template <typename N>
inline constexpr bool std::ranges::enable_view<binary_tree::AncestorRange<N>> = true;
template <typename N>
inline constexpr bool std::ranges::enable_borrowed_range<binary_tree::AncestorRange<N>> = true;
///@}
#endif

#endif  // BINARY_TREE_NAVIGATION_H_
