/// @file
/// Leaves: the walk over the leaves of a BinaryTree or of one of its
/// subtrees, left to right. It is a walk like PreOrder, InOrder and PostOrder
/// (traversal.h), with the same iterators and the same rules for a walk held
/// while the tree changes: a forward range, in C++20 a view and a borrowed
/// range, constant stack at any depth, no allocation, nothing that throws.
///
/// @code
///   for (auto& leaf : Leaves(tree)) leaf.value = 0;
///   for (const auto& leaf : Leaves(tree.LeftChild(tree.root))) use(leaf);
/// @endcode
///
/// A leaf is a node with no children; a one-node tree is its own leaf.
#ifndef BINARY_TREE_LEAVES_H_
#define BINARY_TREE_LEAVES_H_

#include "binary_tree/detail/leaf_steps.h"
#include "binary_tree/summary.h"
#include "binary_tree/traversal.h"
#include "binary_tree/tree_node.h"

BINARY_TREE_NAMESPACE_BEGIN

///@{
/// The leaf walk of a tree of T, over mutable and over const nodes.
template <typename T>
using LeavesWalk = TreeWalk<TreeNode<T>, detail::LeafSteps>;
template <typename T>
using ConstLeavesWalk = TreeWalk<const TreeNode<T>, detail::LeafSteps>;
///@}

///@{
/// The leaves of the tree, or of the subtree below `top`, left to right.
template <typename T, typename A, typename S>
TreeWalk<typename BinaryTree<T, A, S>::Node, detail::LeafSteps> Leaves(
    BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<typename BinaryTree<T, A, S>::Node, detail::LeafSteps>::OfTree(&tree.root);
}
template <typename T, typename A, typename S>
TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::LeafSteps> Leaves(
    const BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::LeafSteps>::OfTree(&tree.root);
}
///@}
/// `top` is a TreeNode or a SummaryNode, const or not.
template <typename N, detail::IfNode<N> = 0>
TreeWalk<N, detail::LeafSteps> Leaves(N* top) noexcept {
  return TreeWalk<N, detail::LeafSteps>::OfSubtree(top);
}

/// A walk of a temporary container would outlive its nodes.
template <typename T, typename A, typename S>
void Leaves(const BinaryTree<T, A, S>&&) = delete;

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_LEAVES_H_
