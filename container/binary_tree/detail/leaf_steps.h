// The steps of the stackless walk over the leaves of a subtree, left to
// right, in the form of the orders of walk_steps.h (First and Next), so that
// TreeWalk and TreeIterator serve it unchanged.
#ifndef BINARY_TREE_DETAIL_LEAF_STEPS_H_
#define BINARY_TREE_DETAIL_LEAF_STEPS_H_

#include "binary_tree/detail/config.h"
#include "binary_tree/detail/walk_steps.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// The leaves come in the order of every depth-first walk; the leftmost
// leaf below a node is the first node of its post-order. `node` is always
// a leaf at or below `top`, so every climb ends at `top` at the latest; a
// node without a parent ends it too.
struct LeafSteps {
  template <typename N>
  static N* First(N* top) noexcept {
    return top == nullptr ? nullptr : PostOrderSteps::FirstBelow(top);
  }
  template <typename N>
  static N* Next(N* node, N* top) noexcept {
    // The next pre-order subtree's first leaf.
    N* const right = PreOrderSteps::SkipSubtree(node, top);
    return right == nullptr ? nullptr : PostOrderSteps::FirstBelow(right);
  }
};

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_LEAF_STEPS_H_
