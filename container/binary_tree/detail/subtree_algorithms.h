// Whole-subtree operations on TreeNode records, built on the walker: release
// through a disposer, copy through a cloner, comparison and the measures.
// They know nothing of allocators or counts: the caller's disposer and
// cloner own the nodes. Constant stack at any depth.
#ifndef BINARY_TREE_DETAIL_SUBTREE_ALGORITHMS_H_
#define BINARY_TREE_DETAIL_SUBTREE_ALGORITHMS_H_

#include <cstdint>
#include <type_traits>

#include "binary_tree/detail/assertions.h"
#include "binary_tree/detail/config.h"
#include "binary_tree/detail/exceptions.h"
#include "binary_tree/detail/walker.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// Hands every node of `top`'s subtree to `dispose(node)`, children before
// parents, left subtree before right: the post-order. Each child's link
// from its parent is cleared before the child's subtree is walked, so a
// node reaches `dispose` with no children and its parent no longer links
// to it; the node's own parent link is left as it was. `top` itself must be
// linked from nothing the caller still reads (unlink it first).
//
// Unlike the other walks this one keeps no record of the way back: freeing
// a node touches it anyway, so the climb's reads of the parent cost little;
// a record measured no faster on the heap, a monotonic or a pool resource,
// and slower on chains from a pool. On the heap and a pool this loop is at
// or below a recursion's time; on a monotonic resource, where freeing costs
// nothing, the re-reads of two-child nodes show (the README's performance
// section has the figures).
template <typename N, typename Disposer>
void DisposeSubtree(N* top, Disposer&& dispose) noexcept {
  if (top == nullptr) return;
  N* node = top;
  for (;;) {
    // Down to the first leaf of `node`'s subtree in post-order.
    for (;;) {
      N* const left = node->left;
      N* const right = node->right;
      if (left != nullptr) {
        // The right child is visited only after the whole left subtree is
        // gone: fetch it ahead.
        Prefetch(right);
        node->left = nullptr;
        node = left;
      } else if (right != nullptr) {
        node->right = nullptr;
        node = right;
      } else {
        break;
      }
    }
    // Up, releasing, until a node still has a right subtree: coming back
    // to a parent, its left link is already clear.
    for (;;) {
      N* const up = node == top ? nullptr : node->parent;
      dispose(node);
      if (up == nullptr) return;
      node = up;
      if (N* const right = node->right) {
        node->right = nullptr;
        node = right;
        break;
      }
    }
  }
}

// What CloneSubtree made: the copy's top and the copy of the marked node
// (none when the mark was not in the subtree).
template <typename N>
struct Clone {
  N* top = nullptr;
  N* image = nullptr;
};

// Copies `top`'s subtree (none: an empty result) node by node in
// pre-order: `make(source)` returns a new node with no links, which is
// linked below the copy of the source's parent before the next is made.
// If `make` throws, the partial copy goes to `dispose` (as DisposeSubtree
// does) and the exception propagates. `mark` may be any node or none.
template <int kSize = kWayBackSize, typename N, typename SourceNode, typename Maker,
          typename Disposer>
Clone<N> CloneSubtree(SourceNode* top, const std::remove_const_t<SourceNode>* mark, Maker&& make,
                      Disposer&& dispose) {
  Clone<N> result;
  if (top == nullptr) return result;
  result.top = make(*top);
  if (top == mark) result.image = result.top;
  struct Pending {
    SourceNode* from;  // a right child still to copy
    N* to;             // the copy of its parent
  };
  WayBack<Pending, kSize> pending;
  SourceNode* from = top;
  N* to = result.top;
  // Without exceptions nothing leaves `make` but a node, so there is
  // nothing to undo.
  return UndoingOnThrow(
      [&]() -> Clone<N> {
        for (;;) {
          SourceNode* const left = from->left;
          SourceNode* const right = from->right;
          N* N::*slot = &N::right;
          if (left != nullptr) {
            if (right != nullptr) {
              Prefetch(right);  // needed again only after the left subtree
              pending.Push({right, to});
            }
            from = left;
            slot = &N::left;
          } else if (right != nullptr) {
            from = right;
          } else if (!pending.empty()) {
            const Pending next = pending.Pop();
            from = next.from;
            to = next.to;
          } else if (pending.dropped()) {
            // Climb both trees in step to the nearest parent whose right side
            // waits; the copy climbs as the source does.
            for (;;) {
              SourceNode* const up = from->parent;
              to = to->parent;
              if (up->left == from && up->right != nullptr) {
                from = up->right;
                break;
              }
              from = up;
            }
            pending.Found();
          } else {
            return result;
          }
          N* const child = make(*from);
          child->parent = to;
          to->*slot = child;
          if (from == mark) result.image = child;
          to = child;
        }
      },
      [&] { DisposeSubtree(result.top, dispose); });
}

// True when the subtrees below `a` and `b` have the same shape and equal
// values (`equal(a_node, b_node)`) at every position; two nones are equal.
// One pre-order walk of both in lockstep.
template <int kSize = kWayBackSize, typename N, typename Equal>
bool SameSubtrees(N* a, N* b, Equal&& equal) {
  if (a == nullptr || b == nullptr) return a == b;
  struct Pending {
    N* a;
    N* b;
  };
  WayBack<Pending, kSize> pending;
  for (;;) {
    N* const a_left = a->left;
    N* const a_right = a->right;
    N* const b_left = b->left;
    N* const b_right = b->right;
    // Both child slots alike keeps the walks in lockstep: each step of one
    // makes the same move as the other.
    const bool same_shape = ((a_left == nullptr) == (b_left == nullptr)) &
                            ((a_right == nullptr) == (b_right == nullptr));
    if (!same_shape) return false;
    if (!equal(*a, *b)) return false;
    if (a_left != nullptr) {
      if (a_right != nullptr) {
        Prefetch(a_right);
        Prefetch(b_right);
        pending.Push({a_right, b_right});
      }
      a = a_left;
      b = b_left;
    } else if (a_right != nullptr) {
      a = a_right;
      b = b_right;
    } else if (!pending.empty()) {
      const Pending next = pending.Pop();
      a = next.a;
      b = next.b;
    } else if (pending.dropped()) {
      a = ClimbToPendingRight(a);
      b = ClimbToPendingRight(b);
      pending.Found();
    } else {
      return true;
    }
  }
}

// The nodes in `top`'s subtree, `top` included; 0 for none.
template <int kSize = kWayBackSize, typename N>
std::int32_t CountNodes(N* top) noexcept {
  std::int32_t size = 0;
  PreOrderVisit<kSize>(top, [&size](N&) {
    ++size;
    return true;
  });
  return size;
}

// The links on the longest downward path from `top`: 0 for a leaf, -1 for
// none. A pre-order walk that keeps the depth of each pending node.
template <int kSize = kWayBackSize, typename N>
std::int32_t SubtreeHeight(N* top) noexcept {
  if (top == nullptr) return -1;
  struct Pending {
    N* node;
    std::int32_t depth;
  };
  WayBack<Pending, kSize> pending;
  std::int32_t height = 0;
  std::int32_t depth = 0;
  N* node = top;
  for (;;) {
    if (depth > height) height = depth;
    N* const left = node->left;
    N* const right = node->right;
    if (left != nullptr) {
      if (right != nullptr) pending.Push({right, depth + 1});
      node = left;
      ++depth;
    } else if (right != nullptr) {
      node = right;
      ++depth;
    } else if (!pending.empty()) {
      const Pending next = pending.Pop();
      node = next.node;
      depth = next.depth;
    } else if (pending.dropped()) {
      int climbed = 0;
      node = ClimbToPendingRight(node, &climbed);
      depth -= climbed - 1;
      pending.Found();
    } else {
      return height;
    }
  }
}

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_SUBTREE_ALGORITHMS_H_
