// The walker under every whole-tree operation: pre-order, in-order and
// post-order visits of a subtree that keep a bounded record of the way back
// (what a recursion would keep on its stack) and climb through the parent
// links only when that record has run dry. Stack use is fixed at any depth;
// nothing is allocated and nothing throws but the visitor.
//
// Why a record: a walk that climbs through parent links decides at each
// ancestor, from links just loaded from that ancestor, where to go next; on
// a large tree those loads miss the cache and the decision waits for them.
// The record holds the next node ready, as a recursion would.
#ifndef BINARY_TREE_DETAIL_WALKER_H_
#define BINARY_TREE_DETAIL_WALKER_H_

#include <cstddef>
#include <cstdint>

#include "binary_tree/detail/assertions.h"
#include "binary_tree/detail/config.h"
#include "binary_tree/detail/walk_steps.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// The record's size in entries, a power of two. 64 covers the depth of a
// random search tree of 2^24 nodes most of the way down.
inline constexpr int kWayBackSize = 64;

// Up to kSize pending entries of one walk, last in first out. When full, a
// push overwrites the oldest entry (the shallowest, so the one needed last)
// and counts it as dropped; a walk whose record is empty while some are
// dropped finds the next one through the parent links, which always lead to
// the deepest pending entry. So correctness never depends on the size.
// Owns nothing; the entries are the walk's own copies of node pointers.
template <typename Entry, int kSize>
class WayBack {
  static_assert(kSize > 0 && (kSize & (kSize - 1)) == 0, "the record's size is a power of two");

 public:
  void Push(const Entry& entry) noexcept {
    entries_[next_++ & kMask] = entry;
    if (held_ == kSize) {
      ++dropped_;
    } else {
      ++held_;
    }
  }
  bool empty() const noexcept { return held_ == 0; }
  // The entry pushed last; the record must not be empty.
  Entry& Last() noexcept { return entries_[(next_ - 1) & kMask]; }
  Entry Pop() noexcept {
    --held_;
    return entries_[--next_ & kMask];
  }
  // Whether entries were dropped that the walk has not yet found again;
  // Found() says one more was.
  bool dropped() const noexcept { return dropped_ != 0; }
  void Found() noexcept { --dropped_; }

 private:
  static constexpr std::size_t kMask = kSize - 1;
  // Only the `held_` below `next_` are meaningful; zeroed all the same, since
  // a compiler cannot see that a pop always follows its push.
  Entry entries_[kSize]{};
  std::size_t next_ = 0;
  int held_ = 0;
  std::uintmax_t dropped_ = 0;
};

// A hint to start loading `node`'s record; none is allowed.
inline void Prefetch(const void* node) noexcept {
#if defined(__GNUC__)
  __builtin_prefetch(node);
#else
  (void)node;
#endif
}

// The next node of a walk whose record ran dry while entries were dropped,
// through Climb (walk_steps.h): from `node`, whose subtree is done, to the
// right child of the nearest ancestor whose right subtree waits (pre-order)
// or to the nearest ancestor whose left subtree is done (in-order). Such an
// ancestor is known to be pending, so the climb never passes the walk's top.
// `arrived` may also carry something along the way (a depth, a second node).
template <typename N, typename Arrived = RightWaits>
N* ClimbToPendingRight(N* node, Arrived&& arrived = {}) noexcept {
  N* const up = Climb(node, nullptr, arrived);
  Expects(up != nullptr, "walker climbed out of its tree");
  // None only on links broken under the walk (a debug check above): the
  // walk then ends there.
  return up == nullptr ? nullptr : up->right;
}
template <typename N>
N* ClimbToLeftParent(N* node) noexcept {
  N* const up = Climb(node, nullptr, LeftDone{});
  Expects(up != nullptr, "walker climbed out of its tree");
  return up;
}

// Which link led to the node a pre-order walk visits.
enum class Side { kTop, kLeft, kRight };

// The pre-order walk of every whole-tree loop that goes top down: copy,
// compare, height, saving and the plain visits. `at` is the walk's position:
// a node and whatever the walk carries with it (the copy's image, a depth, a
// node of a second tree). Position must have a member `node` (whose links
// choose the way), `Position Child(child_node) const` (the position one
// link down, after `visit` has seen this one) and `Position Climb() const`
// (the next pending position through the parent links, as
// ClimbToPendingRight). `visit(at, side)` sees each position once, may
// update what it carries, and returns false to stop the walk (the result is
// then false). The record holds the right child's position of each
// two-child node whose left subtree is being walked; `visit` may change
// values, not links.
template <int kSize, typename Position, typename Visit>
bool PreOrderWalk(Position at, Visit&& visit) {
  WayBack<Position, kSize> pending;
  Side side = Side::kTop;
  for (;;) {
    auto* const left = at.node->left;
    auto* const right = at.node->right;
    if (!visit(at, side)) return false;
    if (left != nullptr) {
      if (right != nullptr) {
        // Needed again only after the left subtree: its load starts now,
        // as a recursion's would when it reads the node.
        Prefetch(right);
        pending.Push(at.Child(right));
      }
      at = at.Child(left);
      side = Side::kLeft;
      continue;
    }
    side = Side::kRight;
    if (right != nullptr) {
      at = at.Child(right);
    } else if (!pending.empty()) {
      at = pending.Pop();
    } else if (pending.dropped()) {
      at = at.Climb();
      if (at.node == nullptr) return true;
      pending.Found();
    } else {
      return true;
    }
  }
}

// The position of a walk that carries nothing but the node.
template <typename N>
struct AtNode {
  N* node;
  AtNode Child(N* child) const noexcept { return {child}; }
  AtNode Climb() const noexcept { return {ClimbToPendingRight(node)}; }
};

// Calls `visit(node)` on each node below `top` (none: no call) in
// pre-order while it returns true. False when `visit` stopped the walk.
template <int kSize = kWayBackSize, typename N, typename Visit>
bool PreOrderVisit(N* top, Visit&& visit) {
  if (top == nullptr) return true;
  return PreOrderWalk<kSize>(AtNode<N>{top},
                             [&visit](const AtNode<N>& at, Side) { return visit(*at.node); });
}

// In-order, as PreOrderVisit. The record holds each node whose left
// subtree is being walked.
template <int kSize = kWayBackSize, typename N, typename Visit>
bool InOrderVisit(N* top, Visit&& visit) {
  if (top == nullptr) return true;
  WayBack<N*, kSize> pending;
  N* node = top;
  for (;;) {
    while (node->left != nullptr) {
      Prefetch(node->right);
      pending.Push(node);
      node = node->left;
    }
    // Visit up the way back until a node has a right subtree to descend.
    for (;;) {
      N* const right = node->right;
      if (!visit(*node)) return false;
      if (right != nullptr) {
        node = right;
        break;
      }
      if (!pending.empty()) {
        node = pending.Pop();
      } else if (pending.dropped()) {
        node = ClimbToLeftParent(node);
        if (node == nullptr) return true;
        pending.Found();
      } else {
        return true;
      }
    }
  }
}

// The events of a tour (Traverse's, traverse.h): entering a node, between
// its two subtrees, and leaving it.
enum class TourEvent { kEnter, kBetween, kLeave };
// A tour visitor's answer: go on; skip the node's subtrees (read on
// entering only, where the node's leaving comes next; to the other events it
// is going on); end the tour.
enum class TourAnswer { kContinue, kSkipChildren, kStop };

// The Euler tour of the subtree below `top` (none: no call): calls
// `visit(event, node, depth)` on entering each node, between its subtrees
// (after the left one, also when a side is empty) and on leaving it, for the
// events the three flags ask for; `depth` counts the links below `top`.
// False when `visit` stopped the tour. Post-order is the tour that asks for
// leaving alone, and costs what a walk of its own would.
//
// The record is the way back itself: each ancestor of the current node,
// with its right child while that side is still to walk. Climbing reads
// nothing from a parent before visiting it, so the loads of several
// ancestors overlap as a recursion's returns do. When ancestors were
// dropped, the climb reads the parent link and the parent's links to
// choose. With kBetween, an ancestor whose left subtree is being walked and
// that has no right child keeps itself as its right child: the mark that
// its between event is still due.
template <bool kEnter, bool kBetween, bool kLeave, int kSize = kWayBackSize, typename N,
          typename Visit>
bool TourVisit(N* top, Visit&& visit) {
  if (top == nullptr) return true;
  struct Pending {
    N* node;   // an ancestor of the current node
    N* right;  // its right child (or itself, above) while that side is still to walk
  };
  WayBack<Pending, kSize> way_back;
  N* node = top;
  std::size_t depth = 0;  // of `node` below `top`
  for (;;) {
    // Down to the first node below `node` with nothing left to descend.
    for (;;) {
      N* const left = node->left;
      N* const right = node->right;
      if constexpr (kEnter) {
        const TourAnswer answer = visit(TourEvent::kEnter, *node, depth);
        if (answer == TourAnswer::kStop) return false;
        if (answer == TourAnswer::kSkipChildren) break;
      }
      if (left != nullptr) {
        Prefetch(right);
        way_back.Push({node, kBetween && right == nullptr ? node : right});
        node = left;
        ++depth;
        continue;
      }
      if constexpr (kBetween) {
        if (visit(TourEvent::kBetween, *node, depth) == TourAnswer::kStop) return false;
      }
      if (right == nullptr) break;
      way_back.Push({node, nullptr});
      node = right;
      ++depth;
    }
    // Up, leaving, until an ancestor's right side is still to walk.
    for (;;) {
      if constexpr (kLeave) {
        if (visit(TourEvent::kLeave, *node, depth) == TourAnswer::kStop) return false;
      }
      if (!way_back.empty()) {
        Pending& up = way_back.Last();
        if (up.right != nullptr) {
          if constexpr (kBetween) {
            if (visit(TourEvent::kBetween, *up.node, depth - 1) == TourAnswer::kStop) return false;
            if (up.right == up.node) {
              node = up.node;
              way_back.Pop();
              --depth;
              continue;
            }
          }
          node = up.right;
          up.right = nullptr;
          break;
        }
        node = up.node;
        way_back.Pop();
        --depth;
      } else if (way_back.dropped()) {
        N* const up = node->parent;
        Expects(up != nullptr, "walker climbed out of its tree");
        if (up->left == node) {
          if constexpr (kBetween) {
            if (visit(TourEvent::kBetween, *up, depth - 1) == TourAnswer::kStop) return false;
          }
          if (up->right != nullptr) {
            node = up->right;
            break;
          }
        }
        node = up;
        --depth;
        way_back.Found();
      } else {
        return true;
      }
    }
  }
}

// Calls `visit(node)` on each node below `top` in post-order while it
// returns true, as PreOrderVisit: the tour that leaves only.
template <int kSize = kWayBackSize, typename N, typename Visit>
bool PostOrderVisit(N* top, Visit&& visit) {
  return TourVisit<false, false, true, kSize>(top, [&visit](TourEvent, N& node, std::size_t) {
    return visit(node) ? TourAnswer::kContinue : TourAnswer::kStop;
  });
}

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_WALKER_H_
