// The steps of the stackless pre-order, in-order and post-order walks over
// TreeNode parent links, shared by the walks, the measures and the
// container's own whole-tree operations.
#ifndef BINARY_TREE_DETAIL_WALK_STEPS_H_
#define BINARY_TREE_DETAIL_WALK_STEPS_H_

#include "binary_tree/detail/config.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// Each order supplies the first node of the walk below `top` and the node
// after `node`, both staying within the subtree of `top`: every climb ends
// at `top`, or at a node with no parent, where the walk ends (the rule for
// walks whose node was moved out from under their top is stated once, in
// traversal.h).
struct PreOrderSteps {
  template <typename N>
  static N* First(N* top) noexcept {
    return top;
  }
  template <typename N>
  static N* Next(N* node, N* top) noexcept {
    if (node->left != nullptr) return node->left;
    if (node->right != nullptr) return node->right;
    // Climb until a node is left child of a parent with a right child.
    for (; node != top; node = node->parent) {
      N* up = node->parent;
      if (up == nullptr) return nullptr;
      if (up->left == node && up->right != nullptr) return up->right;
    }
    return nullptr;
  }
};

struct InOrderSteps {
  template <typename N>
  static N* First(N* top) noexcept {
    return top == nullptr ? nullptr : Leftmost(top);
  }
  template <typename N>
  static N* Next(N* node, N* top) noexcept {
    if (node->right != nullptr) return Leftmost(node->right);
    // Climb until a node is left child: its parent comes next.
    for (; node != top; node = node->parent) {
      N* up = node->parent;
      if (up == nullptr) return nullptr;
      if (up->left == node) return up;
    }
    return nullptr;
  }
  template <typename N>
  static N* Leftmost(N* node) noexcept {
    while (node->left != nullptr) node = node->left;
    return node;
  }
};

struct PostOrderSteps {
  template <typename N>
  static N* First(N* top) noexcept {
    return top == nullptr ? nullptr : FirstBelow(top);
  }
  template <typename N>
  static N* Next(N* node, N* top) noexcept {
    N* up = node->parent;
    if (node == top || up == nullptr) return nullptr;
    if (up->left == node && up->right != nullptr) return FirstBelow(up->right);
    return up;
  }
  // The leaf reached by going left whenever possible, right otherwise.
  template <typename N>
  static N* FirstBelow(N* node) noexcept {
    for (;;) {
      if (node->left != nullptr) {
        node = node->left;
      } else if (node->right != nullptr) {
        node = node->right;
      } else {
        return node;
      }
    }
  }
};

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_WALK_STEPS_H_
