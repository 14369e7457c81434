/// @file
/// The measures of linked TreeNode records: SubtreeSize, Depth and Height.
/// They know nothing of who owns the nodes; the link algorithms themselves
/// are in detail/links.h and detail/subtree_algorithms.h. All run with
/// constant stack at any depth.
#ifndef BINARY_TREE_NODE_ALGORITHMS_H_
#define BINARY_TREE_NODE_ALGORITHMS_H_

#include <cstdint>

#include "binary_tree/detail/assertions.h"
#include "binary_tree/detail/subtree_algorithms.h"
#include "binary_tree/summary.h"
#include "binary_tree/tree_node.h"

BINARY_TREE_NAMESPACE_BEGIN

/// The nodes in `node`'s subtree, `node` included; 0 for none.
/// Each measure takes a TreeNode or a SummaryNode.
template <typename N, detail::IfNode<N> = 0>
std::int32_t SubtreeSize(const N* node) noexcept {
  return detail::CountNodes(node);
}

/// The links from `node` up to the top of its tree: 0 for a root. `node`
/// must not be none (a debug check; a release build answers -1).
template <typename N, detail::IfNode<N> = 0>
std::int32_t Depth(const N* node) noexcept {
  detail::Expects(node != nullptr, "Depth of no node");
  if (node == nullptr) return -1;
  std::int32_t depth = 0;
  for (const N* up = node->parent; up != nullptr; up = up->parent) ++depth;
  return depth;
}

/// The links on the longest downward path from `node`: 0 for a leaf, -1 for
/// none.
template <typename N, detail::IfNode<N> = 0>
std::int32_t Height(const N* node) noexcept {
  return detail::SubtreeHeight(node);
}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_NODE_ALGORITHMS_H_
