// The steps of the stackless pre-order, in-order and post-order walks over
// TreeNode parent links, shared by the walks, the measures and the
// container's own whole-tree operations.
#ifndef BINARY_TREE_DETAIL_WALK_STEPS_H_
#define BINARY_TREE_DETAIL_WALK_STEPS_H_

#include <type_traits>

#include "binary_tree/detail/config.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// The one climb of every walk: from `node` up the parent links to the first
// ancestor `up` for which `arrived(up, from)` holds, `from` being the child
// it was reached from; none when the climb reaches `top` or a node without a
// parent first (pass no `top` to climb as far as the links go).
template <typename N, typename Arrived>
N* Climb(N* node, const std::remove_const_t<N>* top, Arrived&& arrived) noexcept {
  while (node != top) {
    N* const up = node->parent;
    if (up == nullptr) return nullptr;
    if (arrived(*up, node)) return up;
    node = up;
  }
  return nullptr;
}

// The ancestors the walks climb to. Pre-order: one whose left subtree was
// just finished and whose right subtree waits.
struct RightWaits {
  template <typename N>
  bool operator()(const N& up, const N* from) const noexcept {
    return up.left == from && up.right != nullptr;
  }
};
// In-order forwards: one whose left subtree was just finished.
struct LeftDone {
  template <typename N>
  bool operator()(const N& up, const N* from) const noexcept {
    return up.left == from;
  }
};
// In-order backwards: one whose right subtree was just walked back.
struct RightDone {
  template <typename N>
  bool operator()(const N& up, const N* from) const noexcept {
    return up.right == from;
  }
};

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
    return SkipSubtree(node, top);
  }
  // The node after `node`'s whole subtree: what comes next once that
  // subtree is gone.
  template <typename N>
  static N* SkipSubtree(N* node, N* top) noexcept {
    N* const up = Climb(node, top, RightWaits{});
    return up == nullptr ? nullptr : up->right;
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
    return SkipSubtree(node, top);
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
    return Climb(node, top, RightDone{});
  }
  template <typename N>
  static N* Rightmost(N* node) noexcept {
    while (node->right != nullptr) node = node->right;
    return node;
  }
  // The node after `node`'s whole subtree (its left subtree comes before
  // `node`, its right subtree after).
  template <typename N>
  static N* SkipSubtree(N* node, N* top) noexcept {
    return Climb(node, top, LeftDone{});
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
