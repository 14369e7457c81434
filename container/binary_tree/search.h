/// @file
/// Key search on a BinaryTree kept in a comparison's order (its in-order
/// sequence sorted): LowerBound, UpperBound and Find in O(depth), and
/// IsSorted, which checks that order. Keys may be of another type than the
/// values, as for std::set with a transparent comparison: `comp` is called
/// as comp(value, key) and comp(key, value). The searches hand back node
/// pointers (const ones from a const tree) and none where std::set would
/// give end(); they change nothing and allocate nothing, and pass on what
/// `comp` throws. Includes balance.h, whose insertion and removal keep the
/// order.
#ifndef BINARY_TREE_SEARCH_H_
#define BINARY_TREE_SEARCH_H_

#include <functional>

#include "binary_tree/balance.h"
#include "binary_tree/binary_tree.h"
#include "binary_tree/detail/balance_steps.h"
#include "binary_tree/detail/walker.h"

BINARY_TREE_NAMESPACE_BEGIN

///@{
/// The first node in order whose value is not before `key`
/// (!comp(value, key)), or none. O(depth).
template <typename T, typename A, typename S, typename Key, typename Compare = std::less<>>
typename BinaryTree<T, A, S>::Node* LowerBound(BinaryTree<T, A, S>& tree, const Key& key,
                                               Compare comp = Compare{}) {
  return detail::BoundBelow<false>(tree.root, key, comp);
}
template <typename T, typename A, typename S, typename Key, typename Compare = std::less<>>
const typename BinaryTree<T, A, S>::Node* LowerBound(const BinaryTree<T, A, S>& tree,
                                                     const Key& key, Compare comp = Compare{}) {
  return detail::BoundBelow<false>(
      static_cast<const typename BinaryTree<T, A, S>::Node*>(tree.root), key, comp);
}
///@}

///@{
/// The first node in order whose value is after `key` (comp(key, value)),
/// or none. O(depth).
template <typename T, typename A, typename S, typename Key, typename Compare = std::less<>>
typename BinaryTree<T, A, S>::Node* UpperBound(BinaryTree<T, A, S>& tree, const Key& key,
                                               Compare comp = Compare{}) {
  return detail::BoundBelow<true>(tree.root, key, comp);
}
template <typename T, typename A, typename S, typename Key, typename Compare = std::less<>>
const typename BinaryTree<T, A, S>::Node* UpperBound(const BinaryTree<T, A, S>& tree,
                                                     const Key& key, Compare comp = Compare{}) {
  return detail::BoundBelow<true>(static_cast<const typename BinaryTree<T, A, S>::Node*>(tree.root),
                                  key, comp);
}
///@}

///@{
/// A node whose value is equivalent to `key` (neither before nor after it),
/// the first in order of them, or none. O(depth).
template <typename T, typename A, typename S, typename Key, typename Compare = std::less<>>
typename BinaryTree<T, A, S>::Node* Find(BinaryTree<T, A, S>& tree, const Key& key,
                                         Compare comp = Compare{}) {
  auto* const bound = detail::BoundBelow<false>(tree.root, key, comp);
  return bound != nullptr && !bool(comp(key, std::as_const(bound->value))) ? bound : nullptr;
}
template <typename T, typename A, typename S, typename Key, typename Compare = std::less<>>
const typename BinaryTree<T, A, S>::Node* Find(const BinaryTree<T, A, S>& tree, const Key& key,
                                               Compare comp = Compare{}) {
  return Find(const_cast<BinaryTree<T, A, S>&>(tree), key, comp);
}
///@}

/// Whether the in-order sequence is sorted by `comp`: no value is before
/// the one ahead of it (equal neighbours allowed, as in a std::multiset).
/// An empty tree is sorted. O(n), constant stack (the shared walker).
template <typename T, typename A, typename S, typename Compare = std::less<>>
bool IsSorted(const BinaryTree<T, A, S>& tree, Compare comp = Compare{}) {
  using Node = typename BinaryTree<T, A, S>::Node;
  const Node* previous = nullptr;
  return detail::InOrderVisit(static_cast<const Node*>(tree.root), [&](const Node& node) {
    const bool in_order = previous == nullptr || !bool(comp(node.value, previous->value));
    previous = &node;
    return in_order;
  });
}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_SEARCH_H_
