// Operations on linked TreeNode records that know nothing of who owns the
// nodes: the measures (SubtreeSize, Depth, Height), the rotations' relinking
// and the lockstep comparison of two subtrees. BinaryTree adds counting and
// ownership around them. All run with constant stack at any depth.
#ifndef BINARY_TREE_NODE_ALGORITHMS_H_
#define BINARY_TREE_NODE_ALGORITHMS_H_

#include <cstdint>

#include "binary_tree/detail/assertions.h"
#include "binary_tree/detail/walk_steps.h"
#include "binary_tree/tree_node.h"

BINARY_TREE_NAMESPACE_BEGIN

// The nodes in `node`'s subtree, `node` included; 0 for none.
template <typename T>
std::int32_t SubtreeSize(const TreeNode<T>* node) noexcept {
  std::int32_t size = 0;
  for (const TreeNode<T>* at = node; at != nullptr; at = detail::PreOrderSteps::Next(at, node)) {
    ++size;
  }
  return size;
}

// The links from `node` up to the top of its tree: 0 for a root. `node`
// must not be none.
template <typename T>
std::int32_t Depth(const TreeNode<T>* node) noexcept {
  detail::Expects(node != nullptr, "Depth of no node");
  std::int32_t depth = 0;
  for (const TreeNode<T>* up = node->parent; up != nullptr; up = up->parent) ++depth;
  return depth;
}

// The links on the longest downward path from `node`: 0 for a leaf, -1 for
// none.
template <typename T>
std::int32_t Height(const TreeNode<T>* node) noexcept {
  if (node == nullptr) return -1;
  // A pre-order walk that keeps the depth of the node it is on.
  std::int32_t height = 0;
  std::int32_t depth = 0;
  const TreeNode<T>* at = node;
  for (;;) {
    if (at->left != nullptr) {
      at = at->left;
    } else if (at->right != nullptr) {
      at = at->right;
    } else {
      // Climb until a node is the left child of a parent with a right child.
      for (;;) {
        if (at == node) return height;
        const TreeNode<T>* up = at->parent;
        --depth;
        if (up->left == at && up->right != nullptr) {
          at = up->right;
          break;
        }
        at = up;
      }
    }
    if (++depth > height) height = depth;
  }
}

namespace detail {

// True when the subtrees below `a` and `b` have the same shape and equal
// values (T's ==) at every position; two nones are equal.
template <typename T>
bool SameSubtrees(const TreeNode<T>* a, const TreeNode<T>* b) {
  if (a == nullptr || b == nullptr) return a == b;
  const TreeNode<T>* const top_a = a;
  const TreeNode<T>* const top_b = b;
  while (a != nullptr) {
    // Checking both child slots here keeps the two walks in lockstep: each
    // step of one makes the same move as the other.
    if ((a->left == nullptr) != (b->left == nullptr)) return false;
    if ((a->right == nullptr) != (b->right == nullptr)) return false;
    if (!(a->value == b->value)) return false;
    a = PreOrderSteps::Next(a, top_a);
    b = PreOrderSteps::Next(b, top_b);
  }
  return true;
}

// Makes `pivot` (a child of `node` on the side `up` names) take `node`'s
// place below `parent`, or at `*root` when `node` has no parent; `node`
// becomes `pivot`'s child on the other side, and `pivot`'s subtree on that
// side moves under `node`. Every parent link is kept right.
template <typename T>
void Rotate(TreeNode<T>* node, TreeNode<T>* TreeNode<T>::*up, TreeNode<T>* TreeNode<T>::*down,
            TreeNode<T>** root) noexcept {
  TreeNode<T>* const pivot = node->*up;
  TreeNode<T>* const parent = node->parent;
  TreeNode<T>* const moved = pivot->*down;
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

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_NODE_ALGORITHMS_H_
