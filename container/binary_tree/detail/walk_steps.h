// The steps of the stackless pre-order, in-order and post-order walks over
// TreeNode parent links, shared by the walks, the measures and the
// container's own whole-tree operations.
#ifndef BINARY_TREE_DETAIL_WALK_STEPS_H_
#define BINARY_TREE_DETAIL_WALK_STEPS_H_

#include <type_traits>

#include "binary_tree/detail/config.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// Each order supplies the first node of the walk below `top` and the node
// after `node`, both staying within the subtree of `top`: every climb ends
// at `top`, or at a node with no parent, where the walk ends (the rule for
// walks whose node was moved out from under their top is stated once, in
// traversal.h). An order that can also walk backwards (in-order) supplies
// Last and Prev too, and says so in kBackwards.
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
  // The node after `node`'s whole subtree: what comes next once that
  // subtree is gone. The climb of Next, also ending at a node without a
  // parent.
  template <typename N>
  static N* SkipSubtree(N* node, N* top) noexcept {
    while (node != top && node->parent != nullptr) {
      N* const up = node->parent;
      if (node == up->left && up->right != nullptr) return up->right;
      node = up;
    }
    return nullptr;
  }
};

struct InOrderSteps {
  static constexpr bool kBackwards = true;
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
  // The walk backwards, mirrored: the last node below `top`, and the node
  // before `node` (none before the first), by the same climbing rule.
  template <typename N>
  static N* Last(N* top) noexcept {
    return top == nullptr ? nullptr : Rightmost(top);
  }
  template <typename N>
  static N* Prev(N* node, N* top) noexcept {
    if (node->left != nullptr) return Rightmost(node->left);
    // Climb until a node is right child: its parent comes before.
    for (; node != top; node = node->parent) {
      N* up = node->parent;
      if (up == nullptr) return nullptr;
      if (up->right == node) return up;
    }
    return nullptr;
  }
  template <typename N>
  static N* Rightmost(N* node) noexcept {
    while (node->right != nullptr) node = node->right;
    return node;
  }
  // The node after `node`'s whole subtree (its left subtree comes before
  // `node`, its right subtree after): the climb of Next, also ending at a
  // node without a parent.
  template <typename N>
  static N* SkipSubtree(N* node, N* top) noexcept {
    while (node != top && node->parent != nullptr) {
      N* const up = node->parent;
      if (node == up->left) return up;
      node = up;
    }
    return nullptr;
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
  // The node after `node`'s whole subtree: `node` comes last in it, so the
  // next step from `node` already leaves it.
  template <typename N>
  static N* SkipSubtree(N* node, N* top) noexcept {
    return Next(node, top);
  }
};

// Whether the order `Steps` walks backwards too (has Last and Prev).
template <typename Steps, typename = void>
inline constexpr bool kBackwards = false;
template <typename Steps>
inline constexpr bool kBackwards<Steps, std::enable_if_t<Steps::kBackwards>> = true;

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_WALK_STEPS_H_
