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
// linked from nothing the caller still reads (unlink it first). Nothing is
// read from a node once it went to `dispose`.
//
// The way back is a record, as in the walker: each ancestor of the current
// node with its right child while that side waits, so the loop never waits
// on a parent's links to choose where to go. One loop for every allocator,
// chosen by measure (bench/: walks, 1M nodes, medians): on a monotonic
// resource, where freeing costs nothing and the walk is all, the climb
// through the parent links cost 2.0x a recursion on a search tree and the
// record runs at 1.04x; on the heap and a pool, where freeing touches every
// node anyway, the record is no slower than the climb (0.83x and 0.96x of
// it) and below a recursion (0.85x, 0.80x). When entries were dropped (a
// path deeper than the record) the parent links lead back, read before the
// node goes to `dispose`.
template <int kSize = kWayBackSize, typename N, typename Disposer>
void DisposeSubtree(N* top, Disposer&& dispose) noexcept {
  if (top == nullptr) return;
  struct Pending {
    N* node;   // an ancestor of the current node
    N* right;  // its right child while that side waits
  };
  WayBack<Pending, kSize> way_back;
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
        way_back.Push({node, right});
        node = left;
      } else if (right != nullptr) {
        node->right = nullptr;
        way_back.Push({node, nullptr});
        node = right;
      } else {
        break;
      }
    }
    // Up, releasing, until an ancestor's right side waits.
    for (;;) {
      if (!way_back.empty()) {
        dispose(node);
        Pending& up = way_back.Last();
        if (up.right != nullptr) {
          node = up.right;
          up.node->right = nullptr;
          up.right = nullptr;
          break;
        }
        node = up.node;
        way_back.Pop();
      } else if (way_back.dropped()) {
        N* const up = node->parent;
        dispose(node);
        Expects(up != nullptr, "release climbed out of its tree");
        if (up == nullptr) return;  // links broken under the release: stop, read no further
        // Left links are cleared on the way down, right ones when taken:
        // a right link still set is the side that waits.
        way_back.Found();
        node = up;
        if (N* const right = up->right) {
          up->right = nullptr;
          node = right;
          way_back.Push({up, nullptr});
          break;
        }
      } else {
        dispose(node);
        return;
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
  // The walk carries the copy of the node's parent, which the visit turns
  // into the node's own copy.
  struct Position {
    SourceNode* node;
    N* to;
    Position Child(SourceNode* child) const noexcept { return {child, to}; }
    Position Climb() const noexcept {
      // The copy climbs as the source does.
      N* image = to;
      SourceNode* const right =
          ClimbToPendingRight(node, [&image](const auto& up, const auto* from) {
            image = image->parent;
            return RightWaits{}(up, from);
          });
      return {right, image};
    }
  };
  // Without exceptions nothing leaves `make` but a node, so there is
  // nothing to undo.
  return UndoingOnThrow(
      [&]() -> Clone<N> {
        PreOrderWalk<kSize>(Position{top, nullptr}, [&](Position& at, Side side) {
          N* const copy = make(*at.node);
          if (side == Side::kTop) {
            result.top = copy;
          } else {
            copy->parent = at.to;
            (side == Side::kLeft ? at.to->left : at.to->right) = copy;
          }
          if (at.node == mark) result.image = copy;
          at.to = copy;
          return true;
        });
        return result;
      },
      [&] { DisposeSubtree(result.top, dispose); });
}

// True when the subtrees below `a` and `b` have the same shape and equal
// values (`equal(a_node, b_node)`) at every position; two nones are equal.
// One pre-order walk of both in lockstep, carrying `b`'s node along `a`'s.
template <int kSize = kWayBackSize, typename N, typename Equal>
bool SameSubtrees(N* a, N* b, Equal&& equal) {
  if (a == nullptr || b == nullptr) return a == b;
  struct Position {
    N* node;
    N* other;
    Position Child(N* child) const noexcept {
      if (child == node->left) return {child, other->left};
      Prefetch(other->right);
      return {child, other->right};
    }
    Position Climb() const noexcept {
      return {ClimbToPendingRight(node), ClimbToPendingRight(other)};
    }
  };
  return PreOrderWalk<kSize>(Position{a, b}, [&equal](const Position& at, Side) {
    // Both child slots alike keeps the walks in lockstep: each step of one
    // makes the same move as the other.
    const bool same_shape = ((at.node->left == nullptr) == (at.other->left == nullptr)) &
                            ((at.node->right == nullptr) == (at.other->right == nullptr));
    return same_shape && equal(*at.node, *at.other);
  });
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
// none. A pre-order walk that carries each node's depth.
template <int kSize = kWayBackSize, typename N>
std::int32_t SubtreeHeight(N* top) noexcept {
  if (top == nullptr) return -1;
  struct Position {
    N* node;
    std::int32_t depth;
    Position Child(N* child) const noexcept { return {child, depth + 1}; }
    Position Climb() const noexcept {
      std::int32_t up_depth = depth;
      N* const right = ClimbToPendingRight(node, [&up_depth](const N& up, const N* from) {
        --up_depth;
        return RightWaits{}(up, from);
      });
      return {right, up_depth + 1};
    }
  };
  std::int32_t height = 0;
  PreOrderWalk<kSize>(Position{top, 0}, [&height](const Position& at, Side) {
    if (at.depth > height) height = at.depth;
    return true;
  });
  return height;
}

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_SUBTREE_ALGORITHMS_H_
