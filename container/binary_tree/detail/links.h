// The link changes on TreeNode records: linking a child, unlinking a
// subtree or one node, and rotating. They know nothing of who owns the nodes; BinaryTree
// adds its refusals, counting and `current` around them.
#ifndef BINARY_TREE_DETAIL_LINKS_H_
#define BINARY_TREE_DETAIL_LINKS_H_

#include "binary_tree/detail/assertions.h"
#include "binary_tree/detail/config.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// Makes `child` (the top of a subtree with no parent) `parent`'s child in
// the empty link `slot` names.
template <typename N>
void LinkChild(N* parent, N* N::*slot, N* child) noexcept {
  Expects(parent->*slot == nullptr, "linking a child into a taken link");
  child->parent = parent;
  parent->*slot = child;
}

// Cuts `node`'s subtree out: clears `*root` when `node` is that root,
// otherwise its parent's link to it and its own parent link. False,
// changing nothing, for a node that is neither `*root` nor has a parent.
template <typename N>
bool UnlinkSubtree(N* node, N** root) noexcept {
  N* const parent = node->parent;
  if (node == *root) {
    *root = nullptr;
    return true;
  }
  if (parent == nullptr) return false;
  Expects(parent->left == node || parent->right == node,
          "Remove or Extract of a node its parent does not link to");
  // A node that is not its parent's left child is its right child.
  if (parent->left == node) {
    parent->left = nullptr;
  } else {
    parent->right = nullptr;
  }
  node->parent = nullptr;
  return true;
}

// Makes `pivot` (`node`'s child on the side `up` names) take `node`'s
// place below `parent`, or at `*root` when `node` has no parent; `node`
// becomes `pivot`'s child on the other side, and `pivot`'s subtree on that
// side moves under `node`. Every parent link is kept right, and so is the
// in-order sequence.
template <typename N>
void RotatePivot(N* node, N* pivot, N* N::*up, N* N::*down, N** root) noexcept {
  N* const parent = node->parent;
  N* const moved = pivot->*down;
  node->*up = moved;
  if (moved != nullptr) moved->parent = node;
  pivot->*down = node;
  node->parent = pivot;
  pivot->parent = parent;
  if (parent == nullptr) {
    *root = pivot;
  } else if (parent->left == node) {
    parent->left = pivot;
  } else {
    parent->right = pivot;
  }
}
// The same, `pivot` read from `node`'s link (which must not be none).
template <typename N>
void Rotate(N* node, N* N::*up, N* N::*down, N** root) noexcept {
  RotatePivot(node, node->*up, up, down, root);
}

// Puts `replacement` (none allowed) where `parent` (none: `*root`) linked to
// `old`; the caller sets `replacement`'s parent link.
template <typename N>
void ReplaceChild(N* parent, const N* old, N* replacement, N** root) noexcept {
  if (parent == nullptr) {
    *root = replacement;
  } else if (parent->left == old) {
    parent->left = replacement;
  } else {
    parent->right = replacement;
  }
}

// The leftmost node of `node`'s right subtree, which must exist.
template <typename N>
N* SuccessorBelow(N* node) noexcept {
  N* successor = node->right;
  while (successor->left != nullptr) successor = successor->left;
  return successor;
}

// What UnlinkOne changed: `lowest`, the lowest node whose subtree changed
// (`node`'s former parent, none for the root, when it had at most one
// child; otherwise the successor's former parent, or the successor itself
// when that was `node`'s right child), and `successor`, the node that took
// `node`'s place when it had two children (none otherwise). Between the two
// the summaries are stale, the successor's included.
template <typename N>
struct OneUnlinked {
  N* lowest;
  N* successor;
};

// Unlinks `node` alone, keeping the in-order sequence of the others: its one
// child takes its place, or, with two children, its in-order successor is
// relinked into its place (no value moves). `node`'s links are cleared.
// O(the successor's depth below `node`).
template <typename N>
OneUnlinked<N> UnlinkOne(N* node, N** root) noexcept {
  N* const parent = node->parent;
  OneUnlinked<N> cut{parent, nullptr};
  N* replacement = node->left != nullptr ? node->left : node->right;
  if (node->left != nullptr && node->right != nullptr) {
    replacement = SuccessorBelow(node);
    cut = {replacement, replacement};
    if (replacement != node->right) {
      // The successor leaves its place to its right child, then takes node's right subtree.
      cut.lowest = replacement->parent;
      cut.lowest->left = replacement->right;
      if (replacement->right != nullptr) replacement->right->parent = cut.lowest;
      replacement->right = node->right;
      node->right->parent = replacement;
    }
    replacement->left = node->left;
    node->left->parent = replacement;
  }
  if (replacement != nullptr) replacement->parent = parent;
  ReplaceChild(parent, node, replacement, root);
  node->left = nullptr;
  node->right = nullptr;
  node->parent = nullptr;
  return cut;
}

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_LINKS_H_
