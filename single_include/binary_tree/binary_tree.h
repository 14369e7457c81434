// binary_tree as one header: every public header of the library but the
// optional ones (fmt.h, gdb_printers.h, json.h), joined by tools/amalgamate.py. Generated:
// edit the headers in container/binary_tree/ and rerun that script, never
// this file. Use it with nothing else on the include path:
//   #include "binary_tree.h"    (or <binary_tree/binary_tree.h> with -I single_include)
// It defines what <binary_tree/binary_tree.h> and the headers beside it do.
// The headers keep their own layout, so clang-format leaves the joined file be.
// clang-format off
#ifndef BINARY_TREE_SINGLE_INCLUDE_H_
#define BINARY_TREE_SINGLE_INCLUDE_H_

// ---- binary_tree/binary_tree.h
/// @file
/// BinaryTree: a tree of TreeNode records linked to their children and their
/// parent, with a working node, a node count and up to three owned auxiliary
/// lists. This is the library's chief header; it brings in the records, the
/// measures (node_algorithms.h), the walks (traversal.h, leaves.h,
/// level_order.h), navigation from a node (navigation.h), the Euler tour
/// (traverse.h), the version macros (version.h) and, where the standard
/// library has `<memory_resource>`, the pmr alias (pmr.h) too.
///
/// Handles: a node handle (TreeNode<T>*) stays valid until the node is
/// released: by Remove of it or of an ancestor, by CreateRoot or EmplaceRoot
/// on a container that held a tree, by the container's destruction or
/// assignment, or by a move out of it into a container whose allocator is
/// unequal and does not propagate (the values then move into new nodes).
/// Insertions, rotations and grafting (Extract, AttachLeft, AttachRight)
/// leave every handle valid; a graft, and a move between equal or
/// propagating allocators, hands the nodes, and the handles to them, to the
/// other container.
///
/// Threads: any number of threads may call const operations (walks of a
/// const tree, Verify, ==, the measures, copying from it, WriteDot) on one
/// container at the same time; every non-const operation needs exclusive access to the
/// container. Distinct containers are independent: the library keeps no
/// shared state of its own. No const operation allocates from the tree's
/// allocator unless the caller passes it (LevelOrder's queue, level_order.h);
/// a copy's nodes come from the copy's allocator, the tree's
/// select_on_container_copy_construction() (for a pmr tree the default
/// resource), so a resource made for one thread serves a pmr tree read from
/// many.
#ifndef BINARY_TREE_BINARY_TREE_H_
#define BINARY_TREE_BINARY_TREE_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>


// ---- binary_tree/detail/assertions.h
// The library's debug checks: cheap preconditions checked inside operations,
// on when BINARY_TREE_ASSERTIONS is defined to non-zero, or, when it is not
// defined, unless NDEBUG is. Whether a node handed to an operation belongs
// to the container's tree is checked by a climb of at most
// kMembershipClimb links, which sees a node of another tree unless it lies
// deeper than that below its root. BINARY_TREE_DEEP_ASSERTIONS, off unless
// defined to non-zero, makes that climb go all the way, which costs the
// node's depth. Translation units of one program may differ in these switches
// (detail/config.h keys the symbols to the mode).
#ifndef BINARY_TREE_DETAIL_ASSERTIONS_H_
#define BINARY_TREE_DETAIL_ASSERTIONS_H_

#include <cstdio>
#include <cstdlib>


// ---- binary_tree/detail/config.h
// The library's build modes (debug checks, exceptions), and the namespace
// that keys to the mode what behaves differently in each.
//
// BINARY_TREE_ASSERTIONS (0 or 1; when undefined, 1 unless NDEBUG is defined)
// turns the debug checks on; BINARY_TREE_DEEP_ASSERTIONS (0 or 1, default 0)
// adds the checks that cost more than the operation they guard; without
// exceptions (-fno-exceptions) a failure the library would throw for ends
// the program. All three are read by inline functions, so translation units
// built in different modes would otherwise define the same symbols
// differently, and the linker would keep one of them for the whole program.
//
// The identity rule: what behaves differently by mode lives in an inline
// namespace named after the mode (binary_tree::checked, unchecked,
// deep_checked, each also _no_exceptions), so each translation unit keeps
// the behaviour it was built with, and a container handed between units of
// different modes is a link error rather than a silent change of
// behaviour. That is every function and every class with code that checks
// or undoes: BinaryTree, the walks and their iterators, LinkedList (whose
// copy frees a half-made chain when an allocation throws, a path only
// builds with exceptions have), the measures. What behaves the same in
// every mode has one identity, directly in namespace binary_tree, so that
// units of different modes share it:
// - the exception types (errors.h: FormatError), or a unit built with
//   NDEBUG would throw what a unit built without it cannot catch; only
//   units with exceptions see them, so their code never differs;
// - the records TreeNode and ListEntry, plain data whose constructors run
//   no check and catch nothing, and need no cleanup (TreeNode's value is
//   its first member), so the same code with exceptions or without; and the
//   uses-allocator helper TreeNode's constructors call (tree_node.h's
//   record_detail), one body for C++17 and C++20 alike.
#ifndef BINARY_TREE_DETAIL_CONFIG_H_
#define BINARY_TREE_DETAIL_CONFIG_H_

#if defined(BINARY_TREE_ASSERTIONS)
#if BINARY_TREE_ASSERTIONS
#define BINARY_TREE_ASSERTIONS_ON 1
#else
#define BINARY_TREE_ASSERTIONS_ON 0
#endif
#elif defined(NDEBUG)
#define BINARY_TREE_ASSERTIONS_ON 0
#else
#define BINARY_TREE_ASSERTIONS_ON 1
#endif

#if BINARY_TREE_ASSERTIONS_ON && defined(BINARY_TREE_DEEP_ASSERTIONS)
#if BINARY_TREE_DEEP_ASSERTIONS
#define BINARY_TREE_DEEP_ASSERTIONS_ON 1
#endif
#endif
#ifndef BINARY_TREE_DEEP_ASSERTIONS_ON
#define BINARY_TREE_DEEP_ASSERTIONS_ON 0
#endif

// Whether the translation unit is built with exceptions (detail/exceptions.h).
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS) || defined(_CPPUNWIND)
#define BINARY_TREE_EXCEPTIONS_ON 1
#else
#define BINARY_TREE_EXCEPTIONS_ON 0
#endif

#if BINARY_TREE_EXCEPTIONS_ON
#if BINARY_TREE_DEEP_ASSERTIONS_ON
#define BINARY_TREE_MODE_NAMESPACE deep_checked
#elif BINARY_TREE_ASSERTIONS_ON
#define BINARY_TREE_MODE_NAMESPACE checked
#else
#define BINARY_TREE_MODE_NAMESPACE unchecked
#endif
#else
#if BINARY_TREE_DEEP_ASSERTIONS_ON
#define BINARY_TREE_MODE_NAMESPACE deep_checked_no_exceptions
#elif BINARY_TREE_ASSERTIONS_ON
#define BINARY_TREE_MODE_NAMESPACE checked_no_exceptions
#else
#define BINARY_TREE_MODE_NAMESPACE unchecked_no_exceptions
#endif
#endif

// Opens and closes namespace binary_tree with its mode namespace inside:
// binary_tree::X names binary_tree::<mode>::X. What has one identity in
// every mode is declared in a plain `namespace binary_tree`.
#define BINARY_TREE_NAMESPACE_BEGIN \
  namespace binary_tree {           \
  inline namespace BINARY_TREE_MODE_NAMESPACE {
#define BINARY_TREE_NAMESPACE_END \
  }                               \
  }

#endif  // BINARY_TREE_DETAIL_CONFIG_H_
// ---- end of binary_tree/detail/config.h

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

inline constexpr bool kAssertions = BINARY_TREE_ASSERTIONS_ON != 0;
inline constexpr bool kDeepAssertions = BINARY_TREE_DEEP_ASSERTIONS_ON != 0;

// The most parent links the membership check climbs without the deep
// checks: a fixed bound, so that it costs O(1) inside O(1) operations.
inline constexpr int kMembershipClimb = 64;

[[noreturn]] inline void AssertionFailed(const char* message) noexcept {
  std::fprintf(stderr, "binary_tree: assertion failed: %s\n", message);
  std::abort();
}

// Aborts with `message` when checks are on and `condition` is false. With
// checks off the result is ignored, and a condition free of side effects
// optimises away; a condition that may cost more belongs inside
// `if constexpr (kAssertions)` at the call.
inline void Expects(bool condition, const char* message) noexcept {
  if constexpr (kAssertions) {
    if (!condition) AssertionFailed(message);
  } else {
    (void)condition;
    (void)message;
  }
}

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_ASSERTIONS_H_
// ---- end of binary_tree/detail/assertions.h

// ---- binary_tree/detail/exceptions.h
// Failure reporting that works with exceptions and without them
// (-fno-exceptions). With exceptions the library throws, and undoes what a
// failed step began, as each operation documents. Without them a failure the
// library would throw for ends the program with a message on stderr, as the
// standard library does in that mode; an allocator that cannot throw there
// ends the program itself.
#ifndef BINARY_TREE_DETAIL_EXCEPTIONS_H_
#define BINARY_TREE_DETAIL_EXCEPTIONS_H_

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>


BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// Runs `step` and returns what it returns; if it throws, runs `undo` and
// lets the exception go on. Without exceptions nothing leaves `step` but its
// result, so `undo` never runs.
template <typename Step, typename Undo>
decltype(auto) UndoingOnThrow(Step&& step, Undo&& undo) {
#if BINARY_TREE_EXCEPTIONS_ON
  try {
    return std::forward<Step>(step)();
  } catch (...) {
    std::forward<Undo>(undo)();
    throw;
  }
#else
  (void)undo;
  return std::forward<Step>(step)();
#endif
}

// Runs `step`; if it throws, runs `handle` inside the handler, where a
// plain `throw;` passes the exception on (for the stream functions that
// throw again only when the stream's exceptions() asks). Without exceptions
// `handle` never runs.
template <typename Step, typename Handle>
void HandlingThrow(Step&& step, Handle&& handle) {
#if BINARY_TREE_EXCEPTIONS_ON
  try {
    std::forward<Step>(step)();
  } catch (...) {
    std::forward<Handle>(handle)();
  }
#else
  (void)handle;
  std::forward<Step>(step)();
#endif
}

// Runs `step` and returns what it returns; an exception of type E that it
// throws is handed to `translate`, which throws another in its place.
// Without exceptions nothing leaves `step` but its result.
template <typename E, typename Step, typename Translate>
decltype(auto) TranslatingThrow(Step&& step, Translate&& translate) {
#if BINARY_TREE_EXCEPTIONS_ON
  try {
    return std::forward<Step>(step)();
  } catch (const E& error) {
    std::forward<Translate>(translate)(error);
    throw;  // for a `translate` that did not throw
  }
#else
  (void)translate;
  return std::forward<Step>(step)();
#endif
}

// Inside a handler of HandlingThrow: throws the exception being handled
// again. Without exceptions no handler runs, so this is never reached.
[[noreturn]] inline void RethrowCurrent() {
#if BINARY_TREE_EXCEPTIONS_ON
  throw;
#else
  std::abort();
#endif
}

// std::length_error with `message`; without exceptions, the message and
// std::abort.
[[noreturn]] inline void ThrowLengthError(const char* message) {
#if BINARY_TREE_EXCEPTIONS_ON
  throw std::length_error(message);
#else
  std::fprintf(stderr, "%s\n", message);
  std::abort();
#endif
}

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_EXCEPTIONS_H_
// ---- end of binary_tree/detail/exceptions.h

// ---- binary_tree/detail/links.h
// The O(1) link changes on TreeNode records: linking a child, unlinking a
// subtree and rotating. They know nothing of who owns the nodes; BinaryTree
// adds its refusals, counting and `current` around them.
#ifndef BINARY_TREE_DETAIL_LINKS_H_
#define BINARY_TREE_DETAIL_LINKS_H_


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

// Makes `pivot` (a child of `node` on the side `up` names) take `node`'s
// place below `parent`, or at `*root` when `node` has no parent; `node`
// becomes `pivot`'s child on the other side, and `pivot`'s subtree on that
// side moves under `node`. Every parent link is kept right, and so is the
// in-order sequence.
template <typename N>
void Rotate(N* node, N* N::*up, N* N::*down, N** root) noexcept {
  N* const pivot = node->*up;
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

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_LINKS_H_
// ---- end of binary_tree/detail/links.h

// ---- binary_tree/detail/subtree_algorithms.h
// Whole-subtree operations on TreeNode records, built on the walker: release
// through a disposer, copy through a cloner, comparison and the measures.
// They know nothing of allocators or counts: the caller's disposer and
// cloner own the nodes. Constant stack at any depth.
#ifndef BINARY_TREE_DETAIL_SUBTREE_ALGORITHMS_H_
#define BINARY_TREE_DETAIL_SUBTREE_ALGORITHMS_H_

#include <cstdint>
#include <type_traits>


// ---- binary_tree/detail/walker.h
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


// ---- binary_tree/detail/walk_steps.h
// The steps of the stackless pre-order, in-order and post-order walks over
// TreeNode parent links, shared by the walks, the measures and the
// container's own whole-tree operations.
#ifndef BINARY_TREE_DETAIL_WALK_STEPS_H_
#define BINARY_TREE_DETAIL_WALK_STEPS_H_

#include <type_traits>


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
// ---- end of binary_tree/detail/walk_steps.h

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
// A tour visitor's answer: go on; skip the node's subtrees (to entering
// only: its leaving comes next); end the tour.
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
// ---- end of binary_tree/detail/walker.h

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
// ---- end of binary_tree/detail/subtree_algorithms.h

// ---- binary_tree/leaves.h
/// @file
/// Leaves: the walk over the leaves of a BinaryTree or of one of its
/// subtrees, left to right. It is a walk like PreOrder, InOrder and PostOrder
/// (traversal.h), with the same iterators and the same rules for a walk held
/// while the tree changes: a forward range, in C++20 a view and a borrowed
/// range, constant stack at any depth, no allocation, nothing that throws.
///
/// @code
///   for (auto& leaf : Leaves(tree)) leaf.value = 0;
///   for (const auto& leaf : Leaves(tree.LeftChild(tree.root))) use(leaf);
/// @endcode
///
/// A leaf is a node with no children; a one-node tree is its own leaf.
#ifndef BINARY_TREE_LEAVES_H_
#define BINARY_TREE_LEAVES_H_


// ---- binary_tree/detail/leaf_steps.h
// The steps of the stackless walk over the leaves of a subtree, left to
// right, in the form of the orders of walk_steps.h (First and Next), so that
// TreeWalk and TreeIterator serve it unchanged.
#ifndef BINARY_TREE_DETAIL_LEAF_STEPS_H_
#define BINARY_TREE_DETAIL_LEAF_STEPS_H_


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
// ---- end of binary_tree/detail/leaf_steps.h

// ---- binary_tree/summary.h
/// @file
/// Per-subtree summaries: the node of a tree with a summary policy
/// (SummaryNode), the ready policy OrderStatistics with Select and Rank, and
/// the link-free algorithms that recompute summaries.
///
/// A policy S names `S::summary_type` and
/// @code
///   static summary_type S::Summarize(const T& value, const summary_type* left,
///                                    const summary_type* right) noexcept;
/// @endcode
/// (a pointer is none for a missing child). BinaryTree<T, A, S> keeps every
/// node's `summary` equal to Summarize of its value and its children's
/// summaries through every operation that changes links. Hazards:
/// - After changing `node->value` in place, call tree.Refresh(node): nothing
///   else notices, and Select, Rank or the user's own queries read the stale
///   summary. Verify finds it.
/// - Summarize must be noexcept and summary_type nothrow movable (checked at
///   compile time): summaries are updated after the links have changed,
///   inside operations that cannot fail (rotations, grafts, removal), where
///   a throw would leave a tree whose summaries disagree with its shape, and
///   undoing it would need the old summaries kept somewhere, an allocation
///   those operations do not make.
/// - Nodes linked by hand (NewNode and direct links) get a leaf's summary
///   when made; call Refresh on each node linked, the lowest first.
#ifndef BINARY_TREE_SUMMARY_H_
#define BINARY_TREE_SUMMARY_H_

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>


// ---- binary_tree/tree_node.h
/// @file
/// TreeNode: one element of a BinaryTree, linked to its two children and its
/// parent. A node is a plain record: it owns nothing, not even its children.
/// It runs no debug check and catches nothing, so it is the same type in
/// every build mode (binary_tree::TreeNode, outside the mode namespace of
/// detail/config.h), and so are the helpers its constructors call.
#ifndef BINARY_TREE_TREE_NODE_H_
#define BINARY_TREE_TREE_NODE_H_

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace binary_tree {
/// Not `detail`: that name belongs to the mode namespace's helpers.
namespace record_detail {

///@{
/// Uses-allocator construction ([allocator.uses.construction]) of a T from
/// `args`: `allocator` is added the way T takes it (leading with
/// std::allocator_arg, or trailing) when T uses such an allocator, and handed
/// on to both members of a std::pair (nested pairs too), which take none
/// themselves: what C++20's std::make_obj_using_allocator does, written out
/// so that one body serves C++17 and C++20 alike (one name, one definition,
/// whichever standard each translation unit is built with).
template <typename T>
struct IsPair : std::false_type {};
template <typename A, typename B>
struct IsPair<std::pair<A, B> > : std::true_type {};
///@}

/// The arguments to construct a T with, `allocator` added, as a tuple that
/// refers to `args` (std::uses_allocator_construction_args in C++20).
template <typename T, typename Alloc, typename... Args>
auto UsesAllocatorArgs(const Alloc& allocator, Args&&... args);

///@{
/// A pair is built piecewise from each member's own arguments.
template <typename Pair, typename Alloc, typename First, typename Second>
auto PairArgs(const Alloc& allocator, std::piecewise_construct_t, First&& first, Second&& second) {
  return std::make_tuple(std::piecewise_construct,
                         std::apply(
                             [&allocator](auto&&... of_first) {
                               return UsesAllocatorArgs<typename Pair::first_type>(
                                   allocator, std::forward<decltype(of_first)>(of_first)...);
                             },
                             std::forward<First>(first)),
                         std::apply(
                             [&allocator](auto&&... of_second) {
                               return UsesAllocatorArgs<typename Pair::second_type>(
                                   allocator, std::forward<decltype(of_second)>(of_second)...);
                             },
                             std::forward<Second>(second)));
}
template <typename Pair, typename Alloc>
auto PairArgs(const Alloc& allocator) {
  return PairArgs<Pair>(allocator, std::piecewise_construct, std::tuple<>(), std::tuple<>());
}
template <typename Pair, typename Alloc, typename U, typename V>
auto PairArgs(const Alloc& allocator, U&& first, V&& second) {
  return PairArgs<Pair>(allocator, std::piecewise_construct,
                        std::forward_as_tuple(std::forward<U>(first)),
                        std::forward_as_tuple(std::forward<V>(second)));
}
template <typename Pair, typename Alloc, typename U, typename V>
auto PairArgs(const Alloc& allocator, std::pair<U, V>& other) {
  return PairArgs<Pair>(allocator, std::piecewise_construct, std::forward_as_tuple(other.first),
                        std::forward_as_tuple(other.second));
}
template <typename Pair, typename Alloc, typename U, typename V>
auto PairArgs(const Alloc& allocator, const std::pair<U, V>& other) {
  return PairArgs<Pair>(allocator, std::piecewise_construct, std::forward_as_tuple(other.first),
                        std::forward_as_tuple(other.second));
}
template <typename Pair, typename Alloc, typename U, typename V>
auto PairArgs(const Alloc& allocator, std::pair<U, V>&& other) {
  return PairArgs<Pair>(allocator, std::piecewise_construct,
                        std::forward_as_tuple(std::forward<U>(other.first)),
                        std::forward_as_tuple(std::forward<V>(other.second)));
}
///@}

template <typename T, typename Alloc, typename... Args>
auto UsesAllocatorArgs(const Alloc& allocator, Args&&... args) {
  using Value = std::remove_cv_t<T>;
  if constexpr (IsPair<Value>::value) {
    return PairArgs<Value>(allocator, std::forward<Args>(args)...);
  } else if constexpr (!std::uses_allocator_v<Value, Alloc>) {
    (void)allocator;
    return std::forward_as_tuple(std::forward<Args>(args)...);
  } else if constexpr (std::is_constructible_v<T, std::allocator_arg_t, const Alloc&, Args...>) {
    return std::tuple<std::allocator_arg_t, const Alloc&, Args&&...>(std::allocator_arg, allocator,
                                                                     std::forward<Args>(args)...);
  } else {
    static_assert(std::is_constructible_v<T, Args..., const Alloc&>,
                  "a value that uses the allocator must take it, leading or trailing");
    return std::tuple<Args&&..., const Alloc&>(std::forward<Args>(args)..., allocator);
  }
}

template <typename T, typename Alloc, typename... Args>
T MakeUsingAllocator(const Alloc& allocator, Args&&... args) {
  return std::make_from_tuple<T>(UsesAllocatorArgs<T>(allocator, std::forward<Args>(args)...));
}

}  // namespace record_detail

/// One element of a BinaryTree: a value linked to its two children and its parent. A plain record:
/// it owns nothing, not even its children.
template <typename T>
class TreeNode {
 public:
  ///@{
  /// Value-initialises `value` (zero for a scalar T); the creator writes it
  /// next. Needs a default-constructible T.
  TreeNode() = default;
  explicit TreeNode(const T& initial) : value(initial) {}
  explicit TreeNode(T&& initial) : value(std::move(initial)) {}
  ///@}
  /// Constructs `value` in place from `args`.
  template <typename... Args>
  explicit TreeNode(std::in_place_t, Args&&... args) : value(std::forward<Args>(args)...) {}
  ///@{
  /// The same by uses-allocator construction: `allocator` is handed on to
  /// `value` when T takes one, and to the members of a std::pair. An
  /// allocator whose construct passes itself on
  /// (std::pmr::polymorphic_allocator) calls these, so the values of a pmr
  /// tree allocate from the tree's resource too. Each constructor above has
  /// such a twin.
  template <typename Alloc, typename... Args>
  TreeNode(std::allocator_arg_t, const Alloc& allocator, std::in_place_t, Args&&... args)
      : value(record_detail::MakeUsingAllocator<T>(allocator, std::forward<Args>(args)...)) {}
  template <typename Alloc>
  TreeNode(std::allocator_arg_t, const Alloc& allocator)
      : value(record_detail::MakeUsingAllocator<T>(allocator)) {}
  template <typename Alloc>
  TreeNode(std::allocator_arg_t, const Alloc& allocator, const T& initial)
      : value(record_detail::MakeUsingAllocator<T>(allocator, initial)) {}
  template <typename Alloc>
  TreeNode(std::allocator_arg_t, const Alloc& allocator, T&& initial)
      : value(record_detail::MakeUsingAllocator<T>(allocator, std::move(initial))) {}
  ///@}

  ///@{
  /// A node's links describe its place in one tree; a copy would claim the
  /// same children and parent without either of them knowing.
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;
  ///@}

  /// Releases nothing but the node itself, whatever its links hold: the
  /// container's removal walk releases the children.
  ~TreeNode() = default;

  ///@{
  /// First, so that a value whose construction throws leaves nothing else
  /// made: the constructors need no cleanup, with exceptions or without.
  T value{};
  TreeNode* left = nullptr;    ///< not owned
  TreeNode* right = nullptr;   ///< not owned
  TreeNode* parent = nullptr;  ///< not owned; none for the root
  ///@}
};

}  // namespace binary_tree

/// Every node takes an allocator, to hand on to its value: a value that does
/// not use one is made as it would be without (uses-allocator construction
/// leaves it alone), while a std::pair, which uses none itself, passes it to
/// its members.
template <typename T, typename Alloc>
struct std::uses_allocator<binary_tree::TreeNode<T>, Alloc> : std::true_type {};

#endif  // BINARY_TREE_TREE_NODE_H_
// ---- end of binary_tree/tree_node.h

BINARY_TREE_NAMESPACE_BEGIN

/// The default policy of BinaryTree: no summary; its nodes are TreeNode<T>.
struct NoSummary {};

template <typename T, typename Allocator, typename Summary>
class BinaryTree;

/// One element of a BinaryTree with a summary policy: TreeNode's value and
/// links, and `summary` next to the value. A plain record like TreeNode: it
/// owns nothing. A new node has no children, so it starts with a leaf's
/// summary, Summarize(value, none, none).
template <typename T, typename Summary>
class SummaryNode {
 public:
  /// The summary's type, the policy's.
  using summary_type = typename Summary::summary_type;

  ///@{
  /// A node holding a default, copied, moved or in-place made value, with a leaf's summary.
  SummaryNode() : summary(Leaf(value)) {}
  explicit SummaryNode(const T& initial) : value(initial), summary(Leaf(value)) {}
  explicit SummaryNode(T&& initial) : value(std::move(initial)), summary(Leaf(value)) {}
  template <typename... Args>
  explicit SummaryNode(std::in_place_t, Args&&... args)
      : value(std::forward<Args>(args)...), summary(Leaf(value)) {}
  ///@}
  ///@{
  /// The uses-allocator twins, as TreeNode's.
  template <typename Alloc, typename... Args>
  SummaryNode(std::allocator_arg_t, const Alloc& allocator, std::in_place_t, Args&&... args)
      : value(record_detail::MakeUsingAllocator<T>(allocator, std::forward<Args>(args)...)),
        summary(Leaf(value)) {}
  template <typename Alloc>
  SummaryNode(std::allocator_arg_t, const Alloc& allocator)
      : value(record_detail::MakeUsingAllocator<T>(allocator)), summary(Leaf(value)) {}
  template <typename Alloc>
  SummaryNode(std::allocator_arg_t, const Alloc& allocator, const T& initial)
      : value(record_detail::MakeUsingAllocator<T>(allocator, initial)), summary(Leaf(value)) {}
  template <typename Alloc>
  SummaryNode(std::allocator_arg_t, const Alloc& allocator, T&& initial)
      : value(record_detail::MakeUsingAllocator<T>(allocator, std::move(initial))),
        summary(Leaf(value)) {}
  ///@}

  ///@{
  /// As TreeNode: a copy would claim links that do not know it.
  SummaryNode(const SummaryNode&) = delete;
  SummaryNode& operator=(const SummaryNode&) = delete;
  ~SummaryNode() = default;
  ///@}

  /// The value.
  T value{};
  /// Summarize of this node over its children's summaries; kept by the container.
  summary_type summary;
  SummaryNode* left = nullptr;    ///< not owned
  SummaryNode* right = nullptr;   ///< not owned
  SummaryNode* parent = nullptr;  ///< not owned; none for the root

 private:
  static summary_type Leaf(const T& value) noexcept {
    return Summary::Summarize(value, nullptr, nullptr);
  }
};

/// The ready policy: each node's summary is the number of nodes in its
/// subtree. It gives Select and Rank in O(depth), and lets Extract take the
/// subtree's size from the summary instead of walking it.
struct OrderStatistics {
  /// A subtree's node count.
  using summary_type = std::int32_t;
  template <typename T>
  /// 1 plus the children's counts.
  static summary_type Summarize(const T& /*value*/, const summary_type* left,
                                const summary_type* right) noexcept {
    return 1 + (left != nullptr ? *left : 0) + (right != nullptr ? *right : 0);
  }
  /// The nodes of a subtree, read from its top's summary.
  static std::int32_t SubtreeCount(summary_type summary) noexcept { return summary; }
};

namespace detail {

///@{
/// Whether N (const or not) is a node record of the library: TreeNode or
/// SummaryNode. The walks and measures that take a node take either.
template <typename N>
struct IsNode : std::false_type {};
template <typename T>
struct IsNode<TreeNode<T> > : std::true_type {};
template <typename T, typename Summary>
struct IsNode<SummaryNode<T, Summary> > : std::true_type {};
template <typename N>
using IfNode = std::enable_if_t<IsNode<std::remove_const_t<N> >::value, int>;
///@}
/// The value type of a node record.
template <typename N>
using ValueOf = std::remove_const_t<decltype(std::declval<N&>().value)>;

template <typename T, typename Summary>
struct NodeFor {
  using type = SummaryNode<T, Summary>;
};
template <typename T>
struct NodeFor<T, NoSummary> {
  using type = TreeNode<T>;
};

///@{
/// Whether a policy's summary tells the subtree's node count (it has
/// SubtreeCount(summary)).
template <typename Summary, typename = void>
struct CountsNodes : std::false_type {};
template <typename Summary>
struct CountsNodes<Summary, std::void_t<decltype(Summary::SubtreeCount(
                                std::declval<const typename Summary::summary_type&>()))> >
    : std::true_type {};
///@}

/// Summarize of `node` from its value and its children's stored summaries.
template <typename Summary, typename N>
typename Summary::summary_type SummaryOf(const N& node) noexcept {
  return Summary::Summarize(node.value, node.left != nullptr ? &node.left->summary : nullptr,
                            node.right != nullptr ? &node.right->summary : nullptr);
}

/// Recomputes `node`'s summary from its children's.
template <typename Summary, typename N>
void Resummarize(N* node) noexcept {
  node->summary = SummaryOf<Summary>(*node);
}

/// Recomputes the summaries of `node` (none: nothing) and of every ancestor,
/// the lowest first: after a change below `node`. O(depth).
template <typename Summary, typename N>
void ResummarizeUp(N* node) noexcept {
  for (; node != nullptr; node = node->parent) Resummarize<Summary>(node);
}

/// Recomputes every summary of `top`'s subtree, children before parents:
/// for a subtree whose summaries cannot be trusted. Constant stack.
template <typename Summary, typename N>
void ResummarizeSubtree(N* top) noexcept {
  PostOrderVisit(top, [](N& node) noexcept {
    Resummarize<Summary>(&node);
    return true;
  });
}

template <typename Summary, typename T>
constexpr bool CheckPolicy() {
  using S = typename Summary::summary_type;
  static_assert(
      noexcept(Summary::Summarize(std::declval<const T&>(), static_cast<const S*>(nullptr),
                                  static_cast<const S*>(nullptr))),
      "Summary::Summarize must be noexcept: summaries are updated inside operations "
      "that cannot fail (see summary.h)");
  static_assert(std::is_same_v<decltype(Summary::Summarize(std::declval<const T&>(),
                                                           static_cast<const S*>(nullptr),
                                                           static_cast<const S*>(nullptr))),
                               S>,
                "Summary::Summarize must return Summary::summary_type");
  static_assert(std::is_nothrow_move_assignable_v<S> && std::is_nothrow_destructible_v<S>,
                "Summary::summary_type must be nothrow move-assignable and destructible");
  return true;
}

/// The in-order position of `node` within `top`'s subtree, from the counts
/// OrderStatistics keeps. O(depth of node below top).
template <typename N>
std::int32_t RankBelow(const N* node, const N* top) noexcept {
  std::int32_t rank = node->left != nullptr ? node->left->summary : 0;
  for (const N* up = node; up != top; up = up->parent) {
    const N* const parent = up->parent;
    Expects(parent != nullptr, "Rank of a node outside the tree");
    if (parent == nullptr) break;
    if (parent->right == up) rank += 1 + (parent->left != nullptr ? parent->left->summary : 0);
  }
  return rank;
}

/// The node at in-order position `k` (below top's count) of `top`'s
/// subtree. O(depth).
template <typename N>
N* SelectBelow(N* top, std::int32_t k) noexcept {
  N* node = top;
  for (;;) {
    const std::int32_t left = node->left != nullptr ? node->left->summary : 0;
    if (k < left) {
      node = node->left;
    } else if (k == left) {
      return node;
    } else {
      k -= left + 1;
      node = node->right;
    }
  }
}

}  // namespace detail

///@{
/// The node at in-order position `k` (0 for the first) of an
/// order-statistic tree, or none when `k` is not below its count. O(depth),
/// no allocation.
template <typename T, typename A, typename K>
SummaryNode<T, OrderStatistics>* Select(BinaryTree<T, A, OrderStatistics>& tree, K k) noexcept {
  static_assert(std::is_integral_v<K>, "Select takes an integral position");
  if (tree.root == nullptr) return nullptr;
  if constexpr (std::is_signed_v<K>) {
    if (k < 0) return nullptr;
  }
  if (static_cast<std::uint64_t>(k) >= static_cast<std::uint64_t>(tree.root->summary)) {
    return nullptr;
  }
  return detail::SelectBelow(tree.root, static_cast<std::int32_t>(k));
}
template <typename T, typename A, typename K>
const SummaryNode<T, OrderStatistics>* Select(const BinaryTree<T, A, OrderStatistics>& tree,
                                              K k) noexcept {
  return Select(const_cast<BinaryTree<T, A, OrderStatistics>&>(tree), k);
}
///@}

/// The in-order position of `node` (0 for the first) in an order-statistic
/// tree; `node` must be one of the tree's nodes (not none). O(depth), no
/// allocation.
template <typename T, typename A>
std::int32_t Rank(const BinaryTree<T, A, OrderStatistics>& tree,
                  const SummaryNode<T, OrderStatistics>* node) noexcept {
  detail::Expects(node != nullptr, "Rank of no node");
  detail::Expects(tree.root != nullptr, "Rank in an empty tree");
  return detail::RankBelow(node, static_cast<const SummaryNode<T, OrderStatistics>*>(tree.root));
}

BINARY_TREE_NAMESPACE_END

template <typename T, typename Summary, typename Alloc>
struct std::uses_allocator<binary_tree::SummaryNode<T, Summary>, Alloc> : std::true_type {};

#endif  // BINARY_TREE_SUMMARY_H_
// ---- end of binary_tree/summary.h

// ---- binary_tree/traversal.h
/// @file
/// Pre-order, in-order and post-order walks of a BinaryTree or of one of its
/// subtrees, as iterator ranges for a range-based `for`, built on the parent
/// links: constant stack at any depth, no allocation, nothing that throws.
///
/// @code
///   for (auto& node : PreOrder(tree)) node.value += 1;      // TreeNode<T>&
///   for (const auto& node : InOrder(std::as_const(tree)))   // const TreeNode<T>&
///   for (auto& node : PostOrder(tree.LeftChild(tree.root)))  // that subtree only
/// @endcode
///
/// A walk yields the nodes themselves, not only their values: `node.value` is
/// the value and `&node` is the handle that InsertLeft, InsertRight and Remove
/// take. Walking a const tree (or from a const node) yields const nodes.
///
/// To visit every node of a walk, ForEach is faster than a range-based `for`:
/// @code
///   ForEach(InOrder(tree), [](auto& node) { node.value += 1; });
/// @endcode
/// It keeps a bounded record of the way back, as a recursion would, where an
/// iterator (as cheap to copy as a pointer pair) climbs through the parent
/// links after each subtree.
///
/// A walk of a subtree visits its top node and its descendants only; it never
/// climbs above the top. A walk from a null node handle is empty. Walks never
/// change `current` or `count`.
///
/// In-order iterators are bidirectional: `--it` steps back, and from a walk's
/// end() onto its last node, as std::set's do (so std::prev(walk.end()) and
/// std::make_reverse_iterator work); pre- and post-order ones are forward.
/// `walk.iterator_to(node)` is the iterator of any walk standing on a node
/// of its subtree, O(1): `tree.erase(PreOrder(tree).iterator_to(node))`.
/// Navigation from a node without a walk (Next, Prev, Ancestors,
/// LowestCommonAncestor) is in navigation.h, the Euler tour in traverse.h.
///
/// Compiled as C++20, every walk is a std::ranges::view and a borrowed range
/// (its iterators refer to nodes, never to the range object), so it composes
/// with std::views and the range algorithms:
/// @code
///   auto it = std::ranges::find_if(PreOrder(tree), [](auto& n) { return n.value > 2; });
/// @endcode
///
/// Iterators and ranges held while the container changes:
/// - An iterator refers to one node and to the top of its walk, not to the
///   container. Each step reads the links as they are at that moment, so a
///   walk stays valid across changes that keep its node and top alive.
/// - CreateRoot on a container that holds a tree releases every node: all
///   iterators on them, and ranges over their subtrees, become invalid. On an
///   empty container there is nothing to invalidate.
/// - InsertLeft, InsertRight: every iterator stays valid. Inserting a leaf
///   keeps the relative order of the other nodes in all three orders, so a
///   walk in progress still visits each earlier node once, and visits the new
///   node exactly when it comes after the iterator's position (in pre-order,
///   a left child inserted under the node just reached is visited next, a
///   right child after that node's left subtree).
/// - Remove(node): iterators on the removed nodes become invalid (only
///   assignment and destruction remain allowed); all others stay valid and
///   continue in the pruned tree. To remove nodes during a walk, walk in
///   post-order and step past a node before removing it: the next node in
///   post-order never lies in the removed subtree.
/// @code
///       for (auto it = begin(walk); it != end(walk);) {
///         auto& node = *it++;
///         if (Unwanted(node)) tree.Remove(&node);
///       }
/// @endcode
///   In any order, tree.erase(it) removes the node the iterator is on (with
///   its subtree) and returns the iterator on the next node outside it.
/// - Move construction and move assignment hand the nodes to the other
///   container: iterators on them stay valid and now walk that container's
///   tree. Move assignment then releases the nodes the destination held
///   (after taking the source's, which may live inside them), invalidating
///   iterators on those. Between unequal allocators that do not
///   propagate, the values move into new nodes instead and the source's
///   nodes are released: iterators on them become invalid.
/// - Destruction releases every node: all iterators on them become invalid.
/// - RotateLeft, RotateRight, Extract: every iterator stays valid, and a
///   walk in progress follows the links as they now are, by this rule: a
///   step climbs no higher than the walk's top, and a step that would climb
///   from a node with no parent ends the walk instead. So a walk whose node
///   a rotation has moved out from under its top goes on until its climb
///   reaches the top of the tree and ends there; a walk on a node that
///   Extract cut out (or below it) goes on in the cut subtree and ends at its
///   top. Such a walk may skip or repeat nodes, but never leaves the trees
///   its nodes are in. The README's "Walks held while the tree changes"
///   gives the same rule; the step functions (detail/walk_steps.h) point
///   here.
/// - AttachLeft/AttachRight move nodes between containers: iterators on
///   them stay valid and walk the tree the nodes are now in (a walk whose
///   top was the attached root never climbs above it).
/// - Parent, LeftChild, RightChild, Verify, == and the measures only read.
/// - A range over a whole tree refers to the container and reads `root` each
///   time begin() is called, so it stays usable as long as the container
///   lives, whatever the operations in between; a range over a subtree holds
///   its top node and is usable while that node lives.
/// - Links edited by hand during a walk: the walk follows whatever links it
///   finds, and may then skip or repeat nodes. A walk over links that form a
///   cycle does not end; Verify() detects such trees.
#ifndef BINARY_TREE_TRAVERSAL_H_
#define BINARY_TREE_TRAVERSAL_H_

#include <cstddef>
#include <iterator>
#include <type_traits>


#if __cplusplus >= 202002L
#include <ranges>
#endif

BINARY_TREE_NAMESPACE_BEGIN

template <typename T, typename Allocator, typename Summary>
class BinaryTree;

/// An iterator over the nodes of one walk: bidirectional for an order that
/// walks backwards (in-order), forward for the others. Holds, without owning,
/// the node it is on (none at the end) and the top of the walk, which is how
/// `--` on the end finds the last node. `NodeT` is TreeNode<T> or const
/// TreeNode<T> (or any node record with left, right and parent links);
/// `Steps` is one of the orders of walk_steps.h.
template <typename NodeT, typename Steps>
class TreeIterator {
  using Category = std::conditional_t<detail::kBackwards<Steps>, std::bidirectional_iterator_tag,
                                      std::forward_iterator_tag>;

 public:
  ///@{
  /// The standard iterator types (std::iterator_traits).
  using iterator_category = Category;
  using iterator_concept = Category;
  using value_type = std::remove_const_t<NodeT>;
  using difference_type = std::ptrdiff_t;
  using pointer = NodeT*;
  using reference = NodeT&;
  ///@}

  /// The end of every walk of this order (equal to any walk's end; `--` on
  /// it is not allowed, as it knows no walk).
  TreeIterator() noexcept = default;

  /// The walk below `top` (none: an empty walk), on its first node.
  static TreeIterator Begin(NodeT* top) noexcept { return TreeIterator(Steps::First(top), top); }

  /// A walk over mutable nodes converts, implicitly as a pointer would, to the
  /// same walk over const nodes.
  template <typename Other, typename = std::enable_if_t<std::is_same_v<const Other, NodeT> &&
                                                        !std::is_same_v<Other, NodeT>>>
  TreeIterator(const TreeIterator<Other, Steps>& other) noexcept
      : node_(other.node_), top_(other.top_) {}

  /// The node the iterator stands on.
  reference operator*() const noexcept {
    detail::Expects(node_ != nullptr, "dereference of a walk's end");
    return *node_;
  }
  /// The node the iterator stands on, as a pointer.
  pointer operator->() const noexcept {
    detail::Expects(node_ != nullptr, "dereference of a walk's end");
    return node_;
  }

  /// Steps onto the next node.
  TreeIterator& operator++() noexcept {
    detail::Expects(node_ != nullptr, "increment past a walk's end");
    node_ = Steps::Next(node_, top_);
    return *this;
  }
  /// Steps onto the next node; returns the iterator as it was.
  TreeIterator operator++(int) noexcept {
    TreeIterator before = *this;
    ++*this;
    return before;
  }

  ///@{
  /// Backwards, in an order that walks backwards: from the end onto the
  /// last node (as std::set's iterators do), from any other node onto the
  /// one before it. O(height) worst, O(1) amortised over a whole walk.
  /// Before the first node is a debug check, as is the end of an empty walk
  /// or of a default-constructed iterator.
  template <typename S = Steps, typename = std::enable_if_t<detail::kBackwards<S>>>
  TreeIterator& operator--() noexcept {
    if (node_ == nullptr) {
      detail::Expects(top_ != nullptr, "decrement of an empty walk's end");
      node_ = S::Last(top_);
    } else {
      node_ = S::Prev(node_, top_);
      detail::Expects(node_ != nullptr, "decrement before a walk's first node");
    }
    return *this;
  }
  template <typename S = Steps, typename = std::enable_if_t<detail::kBackwards<S>>>
  TreeIterator operator--(int) noexcept {
    TreeIterator before = *this;
    --*this;
    return before;
  }
  ///@}

  /// Whether both stand on the same node (ends compare equal).
  friend bool operator==(const TreeIterator& a, const TreeIterator& b) noexcept {
    return a.node_ == b.node_;
  }
  /// The negation of ==.
  friend bool operator!=(const TreeIterator& a, const TreeIterator& b) noexcept {
    return a.node_ != b.node_;
  }

 private:
  template <typename, typename>
  friend class TreeIterator;
  ///@{
  /// erase reads and makes iterators of its own walks.
  template <typename, typename, typename>
  friend class BinaryTree;
  template <typename, typename>
  friend class TreeWalk;
  ///@}

  TreeIterator(NodeT* node, NodeT* top) noexcept : node_(node), top_(top) {}

  NodeT* node_ = nullptr;  ///< not owned; none at the end
  NodeT* top_ = nullptr;   ///< not owned; the walk never climbs above it
};

/// One walk, as a range: either of a whole tree, through a pointer to the
/// container's `root` that begin() reads, or of the subtree below a fixed
/// top node. Owns nothing; a default-constructed walk is empty.
template <typename NodeT, typename Steps>
class TreeWalk;

template <typename NodeT, typename Steps, typename F>
F ForEach(TreeWalk<NodeT, Steps> walk, F f);

template <typename NodeT, typename Steps>
class TreeWalk {
 public:
  /// The iterator over the walk's nodes.
  using iterator = TreeIterator<NodeT, Steps>;
  /// The iterator over the same nodes as const.
  using const_iterator = TreeIterator<const NodeT, Steps>;

  TreeWalk() noexcept = default;

  /// The walk of the tree whose root pointer `root` refers to.
  static TreeWalk OfTree(NodeT* const* root) noexcept { return TreeWalk(root, nullptr); }
  /// The walk of the subtree below `top` (none: an empty walk).
  static TreeWalk OfSubtree(NodeT* top) noexcept { return TreeWalk(nullptr, top); }

  /// A walk over mutable nodes converts to the same walk over const nodes.
  template <typename Other, typename = std::enable_if_t<std::is_same_v<const Other, NodeT> &&
                                                        !std::is_same_v<Other, NodeT>>>
  TreeWalk(const TreeWalk<Other, Steps>& other) noexcept : root_(other.root_), top_(other.top_) {}

  /// The iterator on the first node (the end when empty).
  iterator begin() const noexcept { return iterator::Begin(Top()); }
  ///@{
  /// Knows the walk's top, for `--` onto the last node; equal to every other
  /// end of this order.
  iterator end() const noexcept { return iterator(nullptr, Top()); }
  /// begin(), over const nodes.
  const_iterator cbegin() const noexcept { return begin(); }
  /// end(), over const nodes.
  const_iterator cend() const noexcept { return end(); }
  /// Whether there is no node to visit.
  bool empty() const noexcept { return Top() == nullptr; }
  ///@}

  /// The iterator of this walk standing on `node`, which must lie in the
  /// walk's subtree (the whole tree, or the subtree below the walk's top):
  /// stepping it goes on as if the walk had reached `node` from begin().
  /// O(1). Debug checks, at O(1): `node` is not none, the walk is not empty,
  /// and `node` is the walk's top or has a parent. Not checked (it costs
  /// O(depth)): that `node` lies below the top; an iterator on a node
  /// outside walks on until a climb finds no parent, as a walk whose node was
  /// moved out from under its top does (see the top of this header).
  iterator iterator_to(NodeT* node) const noexcept {
    NodeT* const top = Top();
    detail::Expects(node != nullptr, "iterator_to of no node");
    detail::Expects(top != nullptr, "iterator_to on an empty walk");
    detail::Expects(node == top || node->parent != nullptr,
                    "iterator_to of a node outside the walk's subtree");
    return iterator(node, top);
  }

 private:
  template <typename, typename>
  friend class TreeWalk;
  template <typename N, typename S, typename F>
  friend F ForEach(TreeWalk<N, S> walk, F f);

  TreeWalk(NodeT* const* root, NodeT* top) noexcept : root_(root), top_(top) {}
  NodeT* Top() const noexcept { return root_ != nullptr ? *root_ : top_; }

  NodeT* const* root_ = nullptr;  ///< not owned; a container's `root`, or none
  NodeT* top_ = nullptr;          ///< not owned; used when `root_` is none
};

///@{
/// The walks of a tree of T by order, over mutable and over const nodes.
template <typename T>
using PreOrderWalk = TreeWalk<TreeNode<T>, detail::PreOrderSteps>;
template <typename T>
using InOrderWalk = TreeWalk<TreeNode<T>, detail::InOrderSteps>;
template <typename T>
using PostOrderWalk = TreeWalk<TreeNode<T>, detail::PostOrderSteps>;
template <typename T>
using ConstPreOrderWalk = TreeWalk<const TreeNode<T>, detail::PreOrderSteps>;
template <typename T>
using ConstInOrderWalk = TreeWalk<const TreeNode<T>, detail::InOrderSteps>;
template <typename T>
using ConstPostOrderWalk = TreeWalk<const TreeNode<T>, detail::PostOrderSteps>;
///@}

///@{
/// Node before its subtrees, left subtree before right.
template <typename T, typename A, typename S>
TreeWalk<typename BinaryTree<T, A, S>::Node, detail::PreOrderSteps> PreOrder(
    BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<typename BinaryTree<T, A, S>::Node, detail::PreOrderSteps>::OfTree(&tree.root);
}
template <typename T, typename A, typename S>
TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::PreOrderSteps> PreOrder(
    const BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::PreOrderSteps>::OfTree(
      &tree.root);
}
///@}
/// `top` is a TreeNode or a SummaryNode, const or not.
template <typename N, detail::IfNode<N> = 0>
TreeWalk<N, detail::PreOrderSteps> PreOrder(N* top) noexcept {
  return TreeWalk<N, detail::PreOrderSteps>::OfSubtree(top);
}

///@{
/// Left subtree, then the node, then the right subtree.
template <typename T, typename A, typename S>
TreeWalk<typename BinaryTree<T, A, S>::Node, detail::InOrderSteps> InOrder(
    BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<typename BinaryTree<T, A, S>::Node, detail::InOrderSteps>::OfTree(&tree.root);
}
template <typename T, typename A, typename S>
TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::InOrderSteps> InOrder(
    const BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::InOrderSteps>::OfTree(
      &tree.root);
}
///@}
/// `top` is a TreeNode or a SummaryNode, const or not.
template <typename N, detail::IfNode<N> = 0>
TreeWalk<N, detail::InOrderSteps> InOrder(N* top) noexcept {
  return TreeWalk<N, detail::InOrderSteps>::OfSubtree(top);
}

///@{
/// Left subtree, then right subtree, then the node: the order Remove
/// releases nodes in.
template <typename T, typename A, typename S>
TreeWalk<typename BinaryTree<T, A, S>::Node, detail::PostOrderSteps> PostOrder(
    BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<typename BinaryTree<T, A, S>::Node, detail::PostOrderSteps>::OfTree(&tree.root);
}
template <typename T, typename A, typename S>
TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::PostOrderSteps> PostOrder(
    const BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::PostOrderSteps>::OfTree(
      &tree.root);
}
///@}
/// `top` is a TreeNode or a SummaryNode, const or not.
template <typename N, detail::IfNode<N> = 0>
TreeWalk<N, detail::PostOrderSteps> PostOrder(N* top) noexcept {
  return TreeWalk<N, detail::PostOrderSteps>::OfSubtree(top);
}

/// Calls `f(node)` on each node of `walk` (a PreOrder, InOrder or PostOrder
/// walk of a tree or subtree, const or not) in that walk's order, and
/// returns `f`, as std::for_each does. The same nodes in the same order as a
/// range-based `for` over `walk`, faster (see the top of this header);
/// constant stack at any depth, no allocation. `f` may change the values,
/// not the links, and throws through ForEach.
template <typename NodeT, typename Steps, typename F>
F ForEach(TreeWalk<NodeT, Steps> walk, F f) {
  NodeT* const top = walk.Top();
  const auto visit = [&f](NodeT& node) {
    f(node);
    return true;
  };
  if constexpr (std::is_same_v<Steps, detail::PreOrderSteps>) {
    detail::PreOrderVisit(top, visit);
  } else if constexpr (std::is_same_v<Steps, detail::InOrderSteps>) {
    detail::InOrderVisit(top, visit);
  } else if constexpr (std::is_same_v<Steps, detail::PostOrderSteps>) {
    detail::PostOrderVisit(top, visit);
  } else {
    for (NodeT& node : walk) f(node);
  }
  return f;
}

///@{
/// A walk of a temporary container would outlive its nodes.
template <typename T, typename A, typename S>
void PreOrder(const BinaryTree<T, A, S>&&) = delete;
template <typename T, typename A, typename S>
void InOrder(const BinaryTree<T, A, S>&&) = delete;
template <typename T, typename A, typename S>
void PostOrder(const BinaryTree<T, A, S>&&) = delete;
///@}

BINARY_TREE_NAMESPACE_END

#if __cplusplus >= 202002L && defined(__cpp_lib_ranges)
///@{
/// A walk is a cheap handle on nodes it does not own, and its iterators never
/// refer back to it.
template <typename NodeT, typename Steps>
inline constexpr bool std::ranges::enable_view<binary_tree::TreeWalk<NodeT, Steps>> = true;
template <typename NodeT, typename Steps>
inline constexpr bool std::ranges::enable_borrowed_range<binary_tree::TreeWalk<NodeT, Steps>> =
    true;
///@}
#endif

#endif  // BINARY_TREE_TRAVERSAL_H_
// ---- end of binary_tree/traversal.h

BINARY_TREE_NAMESPACE_BEGIN

///@{
/// The leaf walk of a tree of T, over mutable and over const nodes.
template <typename T>
using LeavesWalk = TreeWalk<TreeNode<T>, detail::LeafSteps>;
template <typename T>
using ConstLeavesWalk = TreeWalk<const TreeNode<T>, detail::LeafSteps>;
///@}

///@{
/// The leaves of the tree, or of the subtree below `top`, left to right.
template <typename T, typename A, typename S>
TreeWalk<typename BinaryTree<T, A, S>::Node, detail::LeafSteps> Leaves(
    BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<typename BinaryTree<T, A, S>::Node, detail::LeafSteps>::OfTree(&tree.root);
}
template <typename T, typename A, typename S>
TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::LeafSteps> Leaves(
    const BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::LeafSteps>::OfTree(&tree.root);
}
///@}
/// `top` is a TreeNode or a SummaryNode, const or not.
template <typename N, detail::IfNode<N> = 0>
TreeWalk<N, detail::LeafSteps> Leaves(N* top) noexcept {
  return TreeWalk<N, detail::LeafSteps>::OfSubtree(top);
}

/// A walk of a temporary container would outlive its nodes.
template <typename T, typename A, typename S>
void Leaves(const BinaryTree<T, A, S>&&) = delete;

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_LEAVES_H_
// ---- end of binary_tree/leaves.h

// ---- binary_tree/level_order.h
/// @file
/// LevelOrder: the breadth-first walk of a BinaryTree or of one of its
/// subtrees, each level left to right, top level first.
///
/// @code
///   for (auto& node : LevelOrder(tree)) node.value += 1;
///   for (const auto& node : LevelOrder(std::as_const(tree))) use(node);
/// @endcode
///
/// Unlike the depth-first walks (traversal.h), it keeps a queue: the nodes of
/// the level it is on that are still to come, and the children of the nodes
/// of that level already visited. So it is an input range whose iterators
/// refer to the walk object, which must outlive them and is move-only; and
/// stepping it can throw.
///
/// Memory and errors: the queue is two std::vectors of node pointers, together
/// at most the two widest adjacent levels, so O(widest level); the walk
/// takes O(n) time. They come from the allocator passed as the walk's second
/// argument (rebound to pointers), std::allocator when none is: never from
/// the tree's own allocator unless the caller passes it,
/// LevelOrder(tree, tree.get_allocator()). So a walk of a const tree leaves
/// the tree's allocator alone, as every const operation does: walks from
/// many threads at once are safe with a memory resource made for one thread
/// (std::pmr::unsynchronized_pool_resource), and no walk grows a resource
/// that never gives memory back (std::pmr::monotonic_buffer_resource). A
/// walk of a mutable tree does the same: the two walks of one tree differ in
/// the constness of their nodes only, not in where their memory comes from.
/// begin()
/// allocates nothing; each step may grow a vector, and throws what the
/// allocator throws (std::bad_alloc) with the iterator still on the node it
/// was on and nothing lost, so the step can be tried again (without
/// exceptions, a failed allocation ends the program). A one-node tree and a
/// chain allocate at most one small block per vector.
///
/// While the tree changes: the queue holds nodes found but not yet visited,
/// so removing or moving nodes during the walk leaves it holding stale
/// handles. Change values only, or restart the walk (begin() again) after a
/// change of links.
#ifndef BINARY_TREE_LEVEL_ORDER_H_
#define BINARY_TREE_LEVEL_ORDER_H_

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>


BINARY_TREE_NAMESPACE_BEGIN

template <typename T, typename Allocator, typename Summary>
class BinaryTree;

/// One breadth-first walk: the whole tree whose root pointer it refers to
/// (read by begin()), or the subtree below a fixed top node. Owns its queue;
/// holds the nodes without owning them. `NodeT` is TreeNode<T> or
/// const TreeNode<T>; `Allocator`, the queue's, is rebound to pointers.
template <typename NodeT, typename Allocator>
class LevelOrderWalk {
  using PointerAllocator = typename std::allocator_traits<Allocator>::template rebind_alloc<NodeT*>;
  using Queue = std::vector<NodeT*, PointerAllocator>;

 public:
  /// The walk's input iterator: it refers to the walk, which holds the queue.
  class iterator {
   public:
    ///@{
    /// The standard iterator types (std::iterator_traits).
    using iterator_category = std::input_iterator_tag;
    using iterator_concept = std::input_iterator_tag;
    using value_type = std::remove_const_t<NodeT>;
    using difference_type = std::ptrdiff_t;
    using pointer = NodeT*;
    using reference = NodeT&;
    ///@}

    /// The end.
    iterator() noexcept = default;

    /// The node the iterator stands on.
    reference operator*() const noexcept {
      detail::Expects(!AtEnd(), "dereference of a walk's end");
      return *walk_->node_;
    }
    /// The node the iterator stands on, as a pointer.
    pointer operator->() const noexcept {
      detail::Expects(!AtEnd(), "dereference of a walk's end");
      return walk_->node_;
    }
    /// Throws what the queue's allocator throws; the iterator then stays on
    /// its node.
    iterator& operator++() {
      detail::Expects(!AtEnd(), "increment past a walk's end");
      walk_->Advance();
      return *this;
    }
    ///@{
    /// An input iterator's post-increment: the result dereferences to the
    /// node the iterator was on.
    class Previous {
     public:
      /// The node the iterator stands on.
      reference operator*() const noexcept { return *node_; }

     private:
      friend class iterator;
      explicit Previous(NodeT* node) noexcept : node_(node) {}
      NodeT* node_;
    };
    /// Steps onto the next node; returns the iterator as it was.
    Previous operator++(int) {
      detail::Expects(!AtEnd(), "increment past a walk's end");
      Previous before(walk_->node_);
      walk_->Advance();
      return before;
    }
    ///@}

    ///@{
    /// Equal when both are at the end, or both on one walk.
    friend bool operator==(const iterator& a, const iterator& b) noexcept {
      return a.AtEnd() ? b.AtEnd() : a.walk_ == b.walk_;
    }
    /// The negation of ==.
    friend bool operator!=(const iterator& a, const iterator& b) noexcept { return !(a == b); }
    ///@}

   private:
    friend class LevelOrderWalk;
    explicit iterator(LevelOrderWalk* walk) noexcept : walk_(walk) {}
    bool AtEnd() const noexcept { return walk_ == nullptr || walk_->node_ == nullptr; }

    LevelOrderWalk* walk_ = nullptr;  ///< not owned; none at the end
  };

  ///@{
  /// The walk of the tree whose root pointer `root` refers to, or of the
  /// subtree below `top` (none: an empty walk); the queue from `allocator`.
  static LevelOrderWalk OfTree(NodeT* const* root, const Allocator& allocator) noexcept {
    return LevelOrderWalk(root, nullptr, allocator);
  }
  static LevelOrderWalk OfSubtree(NodeT* top, const Allocator& allocator) noexcept {
    return LevelOrderWalk(nullptr, top, allocator);
  }
  ///@}

  ///@{
  /// Iterators refer to the walk and its queue: a copy would not be the same
  /// walk, and a move invalidates them.
  LevelOrderWalk(const LevelOrderWalk&) = delete;
  LevelOrderWalk& operator=(const LevelOrderWalk&) = delete;
  LevelOrderWalk(LevelOrderWalk&&) noexcept = default;
  LevelOrderWalk& operator=(LevelOrderWalk&&) noexcept(std::is_nothrow_move_assignable_v<Queue>) =
      default;
  ~LevelOrderWalk() = default;
  ///@}

  ///@{
  /// (Re)starts the walk on its top node; allocates nothing (the queue keeps
  /// the memory it has).
  iterator begin() noexcept {
    level_.clear();
    below_.clear();
    next_ = 0;
    node_ = Top();
    return iterator(this);
  }
  /// The end: past the last node.
  iterator end() noexcept { return iterator(); }
  /// Whether there is no node to visit.
  bool empty() const noexcept { return Top() == nullptr; }
  ///@}

 private:
  LevelOrderWalk(NodeT* const* root, NodeT* top, const Allocator& allocator) noexcept
      : root_(root),
        top_(top),
        level_(PointerAllocator(allocator)),
        below_(level_.get_allocator()) {}
  NodeT* Top() const noexcept { return root_ != nullptr ? *root_ : top_; }

  /// Queues the children of the node the walk is on, then moves to the next
  /// node of its level, or to the first of the level below.
  void Advance() {
    NodeT* const node = node_;
    const std::size_t queued = below_.size();
    detail::UndoingOnThrow(
        [&] {
          if (node->left != nullptr) below_.push_back(node->left);
          if (node->right != nullptr) below_.push_back(node->right);
        },
        [&] {
          if (below_.size() > queued) below_.pop_back();
        });
    if (next_ == level_.size()) {
      level_.swap(below_);
      below_.clear();
      next_ = 0;
    }
    node_ = next_ < level_.size() ? level_[next_++] : nullptr;
  }

  NodeT* const* root_ = nullptr;  ///< not owned; a container's `root`, or none
  NodeT* top_ = nullptr;          ///< not owned; used when `root_` is none
  NodeT* node_ = nullptr;         ///< not owned; the node the walk is on, none at the end
  Queue level_;                   ///< the current level; those from `next_` on are to come
  Queue below_;                   ///< the children of the current level's visited nodes
  std::size_t next_ = 0;
};

///@{
/// Top level first, each level left to right; the queue from `allocator`
/// (std::allocator unless one is passed), whether the walk is of a tree or
/// below a node handle.
template <typename T, typename A, typename S, typename QueueAllocator = std::allocator<T>>
LevelOrderWalk<typename BinaryTree<T, A, S>::Node, QueueAllocator> LevelOrder(
    BinaryTree<T, A, S>& tree, const QueueAllocator& allocator = QueueAllocator()) noexcept {
  return LevelOrderWalk<typename BinaryTree<T, A, S>::Node, QueueAllocator>::OfTree(&tree.root,
                                                                                    allocator);
}
template <typename T, typename A, typename S, typename QueueAllocator = std::allocator<T>>
LevelOrderWalk<const typename BinaryTree<T, A, S>::Node, QueueAllocator> LevelOrder(
    const BinaryTree<T, A, S>& tree, const QueueAllocator& allocator = QueueAllocator()) noexcept {
  return LevelOrderWalk<const typename BinaryTree<T, A, S>::Node, QueueAllocator>::OfTree(
      &tree.root, allocator);
}
///@}
/// `top` is a TreeNode or a SummaryNode, const or not.
template <typename N, typename QueueAllocator = std::allocator<detail::ValueOf<N>>,
          detail::IfNode<N> = 0>
LevelOrderWalk<N, QueueAllocator> LevelOrder(
    N* top, const QueueAllocator& allocator = QueueAllocator()) noexcept {
  return LevelOrderWalk<N, QueueAllocator>::OfSubtree(top, allocator);
}

/// A walk of a temporary container would outlive its nodes.
template <typename T, typename A, typename S, typename QueueAllocator = std::allocator<T>>
void LevelOrder(const BinaryTree<T, A, S>&&, const QueueAllocator& = QueueAllocator()) = delete;

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_LEVEL_ORDER_H_
// ---- end of binary_tree/level_order.h

// ---- binary_tree/linked_list.h
/// @file
/// ListEntry and LinkedList: the singly linked auxiliary list that a
/// BinaryTree may own up to three of. A list owns every entry in its chain.
/// ListEntry, a plain record, is one type in every build mode; LinkedList,
/// whose copy undoes itself when an allocation throws, is keyed to the mode
/// (detail/config.h).
#ifndef BINARY_TREE_LINKED_LIST_H_
#define BINARY_TREE_LINKED_LIST_H_

#include <cstdint>
#include <utility>


namespace binary_tree {

/// One entry of a LinkedList. Owns nothing; its list releases it.
class ListEntry {
 public:
  ///@{
  /// An entry holding 0 (or `initial`) and linked to none (or `following`).
  ListEntry() noexcept = default;
  ListEntry(std::int32_t initial, ListEntry* following) noexcept : item(initial), next(following) {}
  ///@}

  ///@{
  /// An entry belongs to exactly one chain.
  ListEntry(const ListEntry&) = delete;
  ListEntry& operator=(const ListEntry&) = delete;
  ~ListEntry() = default;
  ///@}

  /// The entry's value.
  std::int32_t item = 0;
  ListEntry* next = nullptr;  ///< not owned: the list owns the whole chain
};

}  // namespace binary_tree

BINARY_TREE_NAMESPACE_BEGIN

/// Owns every entry reachable from `head` through `next`, each allocated on
/// its own with `new`, and releases them head first when destroyed.
/// `current` is a non-owning cursor into the chain (or none).
class LinkedList {
 public:
  LinkedList() noexcept = default;

  /// A deep copy: the same items in the same order, the same `extra1` and
  /// `extra2`, and `current` on the copy's entry at the position of the
  /// other's (none if that was none, or if it is not in the other's chain).
  /// Throws std::bad_alloc, leaking nothing, when an entry cannot be
  /// allocated (without exceptions, allocation failure ends the program).
  LinkedList(const LinkedList& other) : extra1(other.extra1), extra2(other.extra2) {
    detail::UndoingOnThrow(
        [&] {
          ListEntry** tail = &head;
          for (const ListEntry* entry = other.head; entry != nullptr; entry = entry->next) {
            *tail = new ListEntry(entry->item, nullptr);
            if (entry == other.current) current = *tail;
            tail = &(*tail)->next;
          }
        },
        [this] { Clear(); });
  }

  /// Strong guarantee: on std::bad_alloc this list is unchanged.
  LinkedList& operator=(const LinkedList& other) {
    if (this != &other) {
      LinkedList copy(other);
      swap(copy);
    }
    return *this;
  }

  /// Takes the other list's chain and fields and leaves it empty.
  LinkedList(LinkedList&& other) noexcept { swap(other); }

  /// Releases this list's chain, then takes the other's.
  LinkedList& operator=(LinkedList&& other) noexcept {
    if (this != &other) {
      Clear();
      swap(other);
    }
    return *this;
  }

  ~LinkedList() { Clear(); }

  ///@{
  /// Exchanges the two lists' chains, positions and extras in O(1).
  void swap(LinkedList& other) noexcept {
    std::swap(current, other.current);
    std::swap(head, other.head);
    std::swap(extra1, other.extra1);
    std::swap(extra2, other.extra2);
  }
  friend void swap(LinkedList& a, LinkedList& b) noexcept { a.swap(b); }
  ///@}

  /// Adds an entry holding `item` in front of `head`. Throws std::bad_alloc
  /// with the list unchanged when no entry can be allocated.
  void Prepend(std::int32_t item) { head = new ListEntry(item, head); }

  /// Releases every entry, head first, without recursion, and clears `head`,
  /// `current`, `extra1` and `extra2`.
  void Clear() noexcept {
    while (head != nullptr) {
      current = head;
      head = current->next;
      delete current;
      current = nullptr;
    }
    current = nullptr;
    extra1 = 0;
    extra2 = 0;
  }

  ListEntry* current = nullptr;  ///< not owned
  ListEntry* head = nullptr;     ///< owned, with the chain behind it
  ///@{
  /// Two integers the list carries for its user; Clear() resets them to 0.
  std::int32_t extra1 = 0;
  std::int32_t extra2 = 0;
  ///@}
};

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_LINKED_LIST_H_
// ---- end of binary_tree/linked_list.h

// ---- binary_tree/navigation.h
/// @file
/// Navigation from a node, through the parent links: the in-order successor
/// and predecessor (Next, Prev), the range of a node's ancestors (Ancestors)
/// and the lowest common ancestor of two nodes (LowestCommonAncestor).
///
/// @code
///   for (auto* n = &*InOrder(tree).begin(); n != nullptr; n = Next(n)) use(*n);
///   for (auto& up : Ancestors(node)) up.value += node->value;
///   auto* meet = LowestCommonAncestor(a, b);  // none: a and b in two trees
/// @endcode
///
/// Each takes any node record with `left`, `right` and `parent` links
/// (TreeNode<T>, const or not) and answers with the same constness. Constant
/// stack, no allocation, nothing that throws. They only read links, so they
/// hold what the walks hold (traversal.h): a result is valid as long as its
/// node lives, and links edited by hand are followed as they are found. On
/// links that form a cycle a climb does not end; Verify() detects such trees.
#ifndef BINARY_TREE_NAVIGATION_H_
#define BINARY_TREE_NAVIGATION_H_

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>


#if __cplusplus >= 202002L
#include <ranges>
#endif

BINARY_TREE_NAMESPACE_BEGIN
///@{
/// The node after `node` in in-order in its whole tree (none after the
/// last), and the node before it (none before the first). O(height) worst,
/// O(1) amortised over a whole walk. `node` must not be none (a debug check;
/// a release build answers none).
template <typename N, detail::IfNode<N> = 0>
N* Next(N* node) noexcept {
  detail::Expects(node != nullptr, "Next of no node");
  if (node == nullptr) return nullptr;
  return detail::InOrderSteps::Next(node, static_cast<N*>(nullptr));
}
template <typename N, detail::IfNode<N> = 0>
N* Prev(N* node) noexcept {
  detail::Expects(node != nullptr, "Prev of no node");
  if (node == nullptr) return nullptr;
  return detail::InOrderSteps::Prev(node, static_cast<N*>(nullptr));
}
///@}

/// A forward iterator up a chain of parent links: on a node, then its
/// parent, and so on; the end after the node without a parent. Holds the
/// node it is on, not owned.
template <typename N>
class AncestorIterator {
 public:
  ///@{
  /// The standard iterator types (std::iterator_traits).
  using iterator_category = std::forward_iterator_tag;
  using iterator_concept = std::forward_iterator_tag;
  using value_type = std::remove_const_t<N>;
  using difference_type = std::ptrdiff_t;
  using pointer = N*;
  using reference = N&;
  ///@}

  ///@{
  /// The end.
  AncestorIterator() noexcept = default;
  explicit AncestorIterator(N* node) noexcept : node_(node) {}
  ///@}

  /// The node the iterator stands on.
  reference operator*() const noexcept {
    detail::Expects(node_ != nullptr, "dereference of the ancestors' end");
    return *node_;
  }
  /// The node the iterator stands on, as a pointer.
  pointer operator->() const noexcept {
    detail::Expects(node_ != nullptr, "dereference of the ancestors' end");
    return node_;
  }
  /// Steps onto the next node.
  AncestorIterator& operator++() noexcept {
    detail::Expects(node_ != nullptr, "increment past the ancestors' end");
    node_ = node_->parent;
    return *this;
  }
  /// Steps onto the next node; returns the iterator as it was.
  AncestorIterator operator++(int) noexcept {
    AncestorIterator before = *this;
    ++*this;
    return before;
  }
  /// Whether both stand on the same node (ends compare equal).
  friend bool operator==(const AncestorIterator& a, const AncestorIterator& b) noexcept {
    return a.node_ == b.node_;
  }
  /// The negation of ==.
  friend bool operator!=(const AncestorIterator& a, const AncestorIterator& b) noexcept {
    return a.node_ != b.node_;
  }

 private:
  N* node_ = nullptr;  ///< not owned; none at the end
};

/// The ancestors of one node, nearest first, as a range. Holds the node, not
/// owned; begin() reads its parent link each time, so the range follows the
/// links as they are then. In C++20 a view and a borrowed range.
template <typename N>
class AncestorRange {
 public:
  /// The iterator over the walk's nodes.
  using iterator = AncestorIterator<N>;

  ///@{
  /// The ancestors of `node` (none, or no node: an empty range).
  AncestorRange() noexcept = default;
  explicit AncestorRange(N* node) noexcept : node_(node) {}
  ///@}

  /// The iterator on the first node (the end when empty).
  iterator begin() const noexcept { return iterator(node_ == nullptr ? nullptr : node_->parent); }
  /// The end: past the last node.
  iterator end() const noexcept { return iterator(); }
  /// Whether there is no node to visit.
  bool empty() const noexcept { return node_ == nullptr || node_->parent == nullptr; }

 private:
  N* node_ = nullptr;  ///< not owned; none: an empty range
};

/// `node`'s parent, its parent's parent, ... up to the top of its tree; empty
/// for a root, and for none. `node` itself is not in it. O(1) to make, one
/// parent link per step.
template <typename N, detail::IfNode<N> = 0>
AncestorRange<N> Ancestors(N* node) noexcept {
  return AncestorRange<N>(node);
}

/// The deepest node that has both `a` and `b` in its subtree (a node is in
/// its own subtree, so `a` when `b` lies below `a`); none when they are in
/// different trees or either is none. O(depth a + depth b), no allocation:
/// the deeper node climbs to the other's depth, then both climb together.
template <typename N, detail::IfNode<N> = 0>
N* LowestCommonAncestor(N* a, N* b) noexcept {
  if (a == nullptr || b == nullptr) return nullptr;
  std::size_t depth_a = 0;
  for (N* up = a->parent; up != nullptr; up = up->parent) ++depth_a;
  std::size_t depth_b = 0;
  for (N* up = b->parent; up != nullptr; up = up->parent) ++depth_b;
  for (; depth_a > depth_b; --depth_a) a = a->parent;
  for (; depth_b > depth_a; --depth_b) b = b->parent;
  // Equal depths: they meet at the common ancestor, or both reach none
  // above two different roots.
  while (a != b) {
    a = a->parent;
    b = b->parent;
  }
  return a;
}

BINARY_TREE_NAMESPACE_END

#if __cplusplus >= 202002L && defined(__cpp_lib_ranges)
///@{
/// A range of ancestors is a cheap handle on a node it does not own, and its
/// iterators never refer back to it.
template <typename N>
inline constexpr bool std::ranges::enable_view<binary_tree::AncestorRange<N>> = true;
template <typename N>
inline constexpr bool std::ranges::enable_borrowed_range<binary_tree::AncestorRange<N>> = true;
///@}
#endif

#endif  // BINARY_TREE_NAVIGATION_H_
// ---- end of binary_tree/navigation.h

// ---- binary_tree/node_algorithms.h
/// @file
/// The measures of linked TreeNode records: SubtreeSize, Depth and Height.
/// They know nothing of who owns the nodes; the link algorithms themselves
/// are in detail/links.h and detail/subtree_algorithms.h. All run with
/// constant stack at any depth.
#ifndef BINARY_TREE_NODE_ALGORITHMS_H_
#define BINARY_TREE_NODE_ALGORITHMS_H_

#include <cstdint>


BINARY_TREE_NAMESPACE_BEGIN

/// The nodes in `node`'s subtree, `node` included; 0 for none.
/// Each measure takes a TreeNode or a SummaryNode.
template <typename N, detail::IfNode<N> = 0>
std::int32_t SubtreeSize(const N* node) noexcept {
  return detail::CountNodes(node);
}

/// The links from `node` up to the top of its tree: 0 for a root. `node`
/// must not be none.
template <typename N, detail::IfNode<N> = 0>
std::int32_t Depth(const N* node) noexcept {
  detail::Expects(node != nullptr, "Depth of no node");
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
// ---- end of binary_tree/node_algorithms.h

// ---- binary_tree/traverse.h
/// @file
/// Traverse: the Euler tour of a tree or subtree, for printers and
/// evaluators that need more than one order at once. The visitor is called
/// on entering each node (before its subtrees), between its subtrees (after
/// the left one) and on leaving it (after both), with the node's depth below
/// the tour's top; on entering it may skip the node's subtrees or stop.
///
/// @code
///   Traverse(tree, [&](const auto& node, TraverseEvent event, std::size_t depth) {
///     if (event == TraverseEvent::kEnter) out << std::string(2 * depth, ' ') << node.value <<
///     '\n'; return depth < 3 ? Visit::kContinue : Visit::kSkipChildren;
///   });
/// @endcode
///
/// Every node that is entered is also left, so enter and leave pair up as
/// brackets; every node whose subtrees are not skipped gets its between
/// event, also when one side or both are empty (a leaf gets all three, in a
/// row). Runs on the shared walker (detail/walker.h), at the cost of a
/// ForEach walk: constant stack at any depth, no allocation, nothing that
/// throws but the visitor. The visitor may change values, not links.
#ifndef BINARY_TREE_TRAVERSE_H_
#define BINARY_TREE_TRAVERSE_H_

#include <cstddef>
#include <type_traits>
#include <utility>


BINARY_TREE_NAMESPACE_BEGIN

/// Where the tour is at a node.
enum class TraverseEvent {
  kEnter,    ///< reached from its parent (or the top), before its subtrees
  kBetween,  ///< its left subtree done, its right subtree next
  kLeave,    ///< both subtrees done (or skipped); the tour climbs next
};

/// The visitor's answer, which tells the tour how to go on.
enum class Visit {
  kContinue,      ///< on to the next event
  kSkipChildren,  ///< to kEnter only: neither subtree nor kBetween; kLeave of the node comes next
  kStop,          ///< no more events: Traverse returns false
};

namespace detail {

static_assert(static_cast<int>(TraverseEvent::kEnter) == static_cast<int>(TourEvent::kEnter) &&
                  static_cast<int>(TraverseEvent::kBetween) ==
                      static_cast<int>(TourEvent::kBetween) &&
                  static_cast<int>(TraverseEvent::kLeave) == static_cast<int>(TourEvent::kLeave),
              "the walker's tour events are Traverse's");
static_assert(static_cast<int>(Visit::kContinue) == static_cast<int>(TourAnswer::kContinue) &&
                  static_cast<int>(Visit::kSkipChildren) ==
                      static_cast<int>(TourAnswer::kSkipChildren) &&
                  static_cast<int>(Visit::kStop) == static_cast<int>(TourAnswer::kStop),
              "the walker's tour answers are Traverse's");

}  // namespace detail

/// The tour of the subtree below `top` (none: no call): calls
/// `visitor(node, event, depth)`, `node` a reference to `*top`'s type (const
/// for a const node), `depth` 0 at `top`; the visitor returns a Visit, or
/// nothing (which is kContinue). kSkipChildren answered to kBetween or
/// kLeave is a debug check (a release build goes on). Returns false when the
/// visitor stopped the tour, true otherwise. A throw from the visitor ends
/// the tour and propagates.
template <typename N, typename Visitor, detail::IfNode<N> = 0>
bool Traverse(N* top, Visitor&& visitor) {
  using Answer = decltype(visitor(*top, TraverseEvent::kEnter, std::size_t{0}));
  static_assert(std::is_same_v<Answer, Visit> || std::is_void_v<Answer>,
                "a Traverse visitor returns a binary_tree::Visit, or nothing");
  return detail::TourVisit<true, true, true>(
      top, [&visitor](detail::TourEvent tour_event, N& node, std::size_t depth) {
        const auto event = static_cast<TraverseEvent>(tour_event);
        if constexpr (std::is_void_v<Answer>) {
          visitor(node, event, depth);
          return detail::TourAnswer::kContinue;
        } else {
          const Visit answer = visitor(node, event, depth);
          detail::Expects(answer != Visit::kSkipChildren || event == TraverseEvent::kEnter,
                          "Visit::kSkipChildren answered to an event other than kEnter");
          if (answer == Visit::kSkipChildren && event != TraverseEvent::kEnter) {
            return detail::TourAnswer::kContinue;
          }
          return static_cast<detail::TourAnswer>(answer);
        }
      });
}

/// The tour of a whole tree (a BinaryTree, or any container with a `root`
/// and a `Node` type), as above from its root; nodes are const when the tree
/// is. An empty tree visits nothing.
template <typename Tree, typename Visitor, detail::IfNode<typename Tree::Node> = 0>
bool Traverse(Tree& tree, Visitor&& visitor) {
  using NodeT =
      std::conditional_t<std::is_const_v<Tree>, const typename Tree::Node, typename Tree::Node>;
  return Traverse(static_cast<NodeT*>(tree.root), std::forward<Visitor>(visitor));
}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_TRAVERSE_H_
// ---- end of binary_tree/traverse.h

// ---- binary_tree/version.h
/// @file
/// The library's version, for code that must know which release it is built
/// against: BINARY_TREE_VERSION_MAJOR, _MINOR and _PATCH, and
/// BINARY_TREE_VERSION, one number that orders releases
/// (MAJOR * 10000 + MINOR * 100 + PATCH: 0.1.0 is 100, 1.2.3 is 10203), for
/// `#if BINARY_TREE_VERSION >= 100`. Plain integer literals, so the
/// preprocessor can compare them. A test keeps them equal to the CMake
/// project's version, which the package and the .pc file report; what a
/// release may change is in docs/api-policy.md.
#ifndef BINARY_TREE_VERSION_H_
#define BINARY_TREE_VERSION_H_

///@{
/// The release's major, minor and patch numbers.
#define BINARY_TREE_VERSION_MAJOR 0
#define BINARY_TREE_VERSION_MINOR 1
#define BINARY_TREE_VERSION_PATCH 0
///@}

/// Minor and patch numbers stay below 100, so the number grows with every
/// release.
#define BINARY_TREE_VERSION \
  (BINARY_TREE_VERSION_MAJOR * 10000 + BINARY_TREE_VERSION_MINOR * 100 + BINARY_TREE_VERSION_PATCH)

#endif  // BINARY_TREE_VERSION_H_
// ---- end of binary_tree/version.h

BINARY_TREE_NAMESPACE_BEGIN

/// Owns every node reachable from `root` and each list that `auxList1`,
/// `auxList2` and `auxList3` refer to, and releases all of them when
/// destroyed. Nodes come from the container's allocator (Allocator rebound
/// to TreeNode<T>); lists are allocated with `new LinkedList`. `current` is a
/// non-owning handle into the tree, or none.
///
/// Invariants, as long as the tree changes only through its operations:
/// `root` has no parent; every other node's `parent` is the node whose `left`
/// or `right` refers to it; `count` is the number of nodes reachable from
/// `root`. Callers may also link nodes directly, keeping these true; such
/// nodes must come from this container's allocator (NewNode gives one).
///
/// The fields are public pointers with pointer semantics: a const container
/// still hands out mutable nodes and lists through them. Const operations
/// (walks of a const tree, Verify, ==, CopySubtree) never change the tree.
///
/// With a summary policy (summary.h) the nodes are SummaryNode<T, Summary>,
/// and every operation that changes links also keeps each node's `summary`
/// equal to Summarize of its value and its children's summaries: insertion,
/// removal, Extract and Attach on the path to the root (O(depth)), rotations
/// on the two nodes that move (O(1)); copies copy the summaries, Read
/// recomputes them. Without one (NoSummary, the default) the nodes are
/// TreeNode<T> and nothing of this is compiled in.
template <typename T, typename Allocator = std::allocator<T>, typename Summary = NoSummary>
class BinaryTree {
 public:
  /// The node type: TreeNode<T>, or SummaryNode<T, Summary> with a summary policy.
  using Node = typename detail::NodeFor<T, Summary>::type;
  /// The summary policy (NoSummary: none).
  using summary_policy = Summary;
  ///@{
  /// The standard container types: the value's and the allocator's.
  using value_type = T;
  using allocator_type = Allocator;
  ///@}
  /// As for the standard containers; `count` itself is the record's
  /// std::int32_t, and size() converts it.
  using size_type = std::size_t;

 private:
  static_assert(std::is_same_v<typename std::allocator_traits<Allocator>::value_type, T>,
                "binary_tree::BinaryTree must have the same value_type as its allocator");
  using AllocTraits = std::allocator_traits<Allocator>;
  using NodeAllocator = typename AllocTraits::template rebind_alloc<Node>;
  using NodeTraits = std::allocator_traits<NodeAllocator>;
  static_assert(std::is_same_v<typename NodeTraits::pointer, Node*>,
                "the allocator's pointer type must be a plain pointer");
  static constexpr bool kMoveAssignPropagates =
      NodeTraits::propagate_on_container_move_assignment::value;
  static constexpr bool kCopyAssignPropagates =
      NodeTraits::propagate_on_container_copy_assignment::value;
  static constexpr bool kSwapPropagates = NodeTraits::propagate_on_container_swap::value;
  static constexpr bool kAlwaysEqual = NodeTraits::is_always_equal::value;
  static constexpr bool kSummaries = !std::is_same_v<Summary, NoSummary>;

 public:
  ///@{
  /// An empty tree (no root, no lists), with a default-constructed allocator or the one given.
  BinaryTree() noexcept(std::is_nothrow_default_constructible_v<Allocator>)
      : BinaryTree(Allocator()) {}
  explicit BinaryTree(const Allocator& allocator) noexcept : allocator_(allocator) {}
  ///@}

  /// A deep copy: the same shape, values and `count`; `current` on the
  /// copy's node at the position of the other's `current` (none if that was
  /// none); each list of `auxList1..3` copied (LinkedList's copy). The
  /// allocator is the other's select_on_container_copy_construction().
  /// Throws what allocating or copying a value throws, leaking nothing.
  BinaryTree(const BinaryTree& other)
      : BinaryTree(other,
                   AllocTraits::select_on_container_copy_construction(other.get_allocator())) {}
  /// The same deep copy, with nodes from `allocator`.
  BinaryTree(const BinaryTree& other, const Allocator& allocator) : BinaryTree(allocator) {
    // This delegating constructor has completed, so the destructor releases
    // whatever was copied before a throw.
    CopyTreeFrom(other);
    CopyListsFrom(other);
  }

  /// Takes the other container's tree, lists and allocator and leaves it
  /// empty.
  BinaryTree(BinaryTree&& other) noexcept : allocator_(std::move(other.allocator_)) {
    TakeFrom(other);
  }
  /// Takes the other's tree when `allocator` equals its allocator; otherwise
  /// moves each value into a node from `allocator` (copies it when T's move
  /// may throw and T can be copied) and releases the other's nodes. Either
  /// way the other ends empty and its lists are taken. If a node cannot be
  /// made, the other keeps its tree, though values already moved from are
  /// left as T's move leaves them.
  BinaryTree(BinaryTree&& other, const Allocator& allocator) : BinaryTree(allocator) {
    if constexpr (!kAlwaysEqual) {
      if (allocator_ != other.allocator_) {
        CopyTreeFrom<true>(other);
        other.ReleaseTree();
        TakeListsFrom(other);
        return;
      }
    }
    TakeFrom(other);
  }

  /// Strong guarantee: the copy is made first, then replaces this
  /// container's tree and lists (which are released). The allocator
  /// propagates when propagate_on_container_copy_assignment says so.
  BinaryTree& operator=(const BinaryTree& other) {
    if (this != &other) {
      BinaryTree copy(other, kCopyAssignPropagates ? other.get_allocator() : get_allocator());
      ReleaseAll();
      if constexpr (kCopyAssignPropagates) allocator_ = copy.allocator_;
      TakeFrom(copy);
    }
    return *this;
  }

  /// Takes the other's tree and lists, then releases what this container
  /// held: in that order, so that the other may live inside a value of this
  /// tree (`tree = std::move(tree.root->value.children)`), where releasing
  /// first would destroy the source before it is taken. When the allocators
  /// differ and do not propagate, the other's values are moved into nodes
  /// from this container's allocator first (which may throw, leaving this
  /// container unchanged), then the old nodes and the other's are released.
  /// NOLINTNEXTLINE(performance-noexcept-move-constructor): may move values, as documented
  BinaryTree& operator=(BinaryTree&& other) noexcept(kMoveAssignPropagates || kAlwaysEqual) {
    if (this == &other) return *this;
    if constexpr (!kMoveAssignPropagates && !kAlwaysEqual) {
      if (allocator_ != other.allocator_) {
        BinaryTree moved(std::move(other), get_allocator());
        ReleaseAll();  // may release `other` itself, which `moved` no longer needs
        TakeFrom(moved);
        return *this;
      }
    }
    BinaryTree held(get_allocator());  // releases this container's old contents last
    held.TakeFrom(*this);
    if constexpr (kMoveAssignPropagates) allocator_ = std::move(other.allocator_);
    TakeFrom(other);
    return *this;
  }

  /// Releases the tree, children before parents, then auxList1, auxList2 and
  /// auxList3 in that order. Constant stack at any depth.
  ~BinaryTree() {
    // Checked here rather than at class scope, so that a T may hold a
    // BinaryTree<T> of its own (T is still incomplete there).
    static_assert(
        std::is_nothrow_destructible_v<T>,
        "BinaryTree releases nodes in noexcept operations: T's destructor must not throw");
    if constexpr (kSummaries) static_assert(detail::CheckPolicy<Summary, T>());
    ReleaseAll();
  }

  ///@{
  /// Exchanges everything the two containers hold, lists included. The
  /// allocators are exchanged when propagate_on_container_swap says so;
  /// otherwise they must be equal.
  void swap(BinaryTree& other) noexcept {
    if constexpr (detail::kAssertions && !kSwapPropagates && !kAlwaysEqual) {
      detail::Expects(allocator_ == other.allocator_,
                      "swap of containers with unequal allocators that do not propagate");
    }
    if constexpr (kSwapPropagates) {
      using std::swap;
      swap(allocator_, other.allocator_);
    }
    std::swap(current, other.current);
    std::swap(root, other.root);
    std::swap(count, other.count);
    std::swap(auxList1, other.auxList1);
    std::swap(auxList2, other.auxList2);
    std::swap(auxList3, other.auxList3);
  }
  friend void swap(BinaryTree& a, BinaryTree& b) noexcept { a.swap(b); }
  ///@}

  /// A copy of the allocator the nodes come from.
  Allocator get_allocator() const noexcept { return Allocator(allocator_); }

  ///@{
  /// Makes a one-node tree holding a copy of `value` (or `value` moved, or a
  /// value constructed in place from `args`), which becomes `root` and
  /// `current`, with `count` 1. A tree held before is released after the new
  /// node has been obtained: if allocating it or making the value throws,
  /// the container is unchanged. CreateRoot returns true; EmplaceRoot the
  /// new node.
  [[nodiscard]] bool CreateRoot(const T& value) { return EmplaceRoot(value) != nullptr; }
  [[nodiscard]] bool CreateRoot(T&& value) { return EmplaceRoot(std::move(value)) != nullptr; }
  template <typename... Args>
  [[nodiscard]] Node* EmplaceRoot(Args&&... args) {
    Node* fresh = MakeNode(std::forward<Args>(args)...);
    ReleaseTree();
    root = fresh;
    current = fresh;
    count = 1;
    return fresh;
  }
  ///@}

  ///@{
  /// Adds a new node holding a copy of `value` (or `value` moved) as the
  /// left (right) child of `node`, and makes it `current`; `count` rises by
  /// one. Returns false, changing nothing, when `node` is none or already has
  /// that child. Throws, with the container unchanged, what allocating the
  /// node or making the value throws, and std::length_error when `count`
  /// already holds its type's maximum. `node` must belong to this
  /// container's tree: a debug check climbs a bounded way up from it and
  /// aborts when it reaches another tree's root (ExpectInThisTree).
  [[nodiscard]] bool InsertLeft(Node* node, const T& value) {
    return EmplaceLeft(node, value) != nullptr;
  }
  [[nodiscard]] bool InsertLeft(Node* node, T&& value) {
    return EmplaceLeft(node, std::move(value)) != nullptr;
  }
  [[nodiscard]] bool InsertRight(Node* node, const T& value) {
    return EmplaceRight(node, value) != nullptr;
  }
  [[nodiscard]] bool InsertRight(Node* node, T&& value) {
    return EmplaceRight(node, std::move(value)) != nullptr;
  }
  ///@}
  ///@{
  /// As InsertLeft (InsertRight), with the value constructed in place from
  /// `args`. Returns the new node, or none (constructing nothing) on the
  /// same refusals.
  template <typename... Args>
  [[nodiscard]] Node* EmplaceLeft(Node* node, Args&&... args) {
    return Emplace(node, &Node::left, std::forward<Args>(args)...);
  }
  template <typename... Args>
  [[nodiscard]] Node* EmplaceRight(Node* node, Args&&... args) {
    return Emplace(node, &Node::right, std::forward<Args>(args)...);
  }
  ///@}

  ///@{
  /// Navigation reads; `node` must not be none. A const node gives const
  /// nodes.
  Node* Parent(Node* node) const noexcept {
    detail::Expects(node != nullptr, "Parent of no node");
    return node->parent;
  }
  const Node* Parent(const Node* node) const noexcept {
    detail::Expects(node != nullptr, "Parent of no node");
    return node->parent;
  }
  Node* LeftChild(Node* node) const noexcept {
    detail::Expects(node != nullptr, "LeftChild of no node");
    return node->left;
  }
  const Node* LeftChild(const Node* node) const noexcept {
    detail::Expects(node != nullptr, "LeftChild of no node");
    return node->left;
  }
  Node* RightChild(Node* node) const noexcept {
    detail::Expects(node != nullptr, "RightChild of no node");
    return node->right;
  }
  const Node* RightChild(const Node* node) const noexcept {
    detail::Expects(node != nullptr, "RightChild of no node");
    return node->right;
  }
  ///@}

  /// Releases `node` and its whole subtree: left subtree before right, each
  /// child unlinked from its parent and released after its own subtree.
  /// Clears the one link of the parent that referred to `node`, lowers
  /// `count` by the subtree's size and leaves `current` on the former parent
  /// (none when `node` was the root). Handles into the subtree dangle after.
  /// Returns true; none is removed as a no-op. Returns false, changing
  /// nothing, for a node that is neither `root` nor has a parent. `node` must
  /// belong to this container's tree: a debug check climbs a bounded way up
  /// from it first (as for an insertion), and one after the release aborts
  /// when `count` has fallen below zero, or to zero with a root left (which
  /// also sees some nodes deeper than that climb). To remove the node a walk
  /// stands on, use erase. Constant stack, no allocation.
  [[nodiscard]] bool Remove(Node* node) noexcept {
    if (node == nullptr) return true;
    Node* const parent = node->parent;
    if (parent != nullptr) ExpectInThisTree(node, "Remove or Extract of a node outside this tree");
    if (!detail::UnlinkSubtree(node, &root)) return false;
    SummarizeUp(parent);
    ReleaseSubtree(node);
    ExpectCountLeft(count, "Remove of a node that was not of this tree");
    current = parent;
    return true;
  }

  /// A deep copy of `node`'s subtree as a container of its own: `root` and
  /// `current` the copy of `node`, `count` the subtree's size, no lists, the
  /// allocator this container's select_on_container_copy_construction().
  /// None gives an empty container. Throws what allocating or copying a
  /// value throws, leaking nothing; this container is never changed.
  [[nodiscard]] BinaryTree CopySubtree(const Node* node) const {
    BinaryTree copy(AllocTraits::select_on_container_copy_construction(get_allocator()));
    if (node != nullptr) copy.CopyNodesFrom<false>(node, node);
    return copy;
  }

  /// Cuts `node`'s subtree out and returns it as a container of its own,
  /// with this container's allocator: its `root` and `current` are `node`,
  /// its `count` the subtree's size, and `node` has no parent. This
  /// container's `count` falls by that size, the parent's link to `node` is
  /// cleared and `current` moves to the former parent (none when `node` was
  /// the root). None, or a node that is neither `root` nor has a parent,
  /// gives an empty container and changes nothing. Every handle into the
  /// subtree stays valid and now belongs to the returned container. Costs a
  /// walk of the subtree (its size); with a policy that counts the nodes
  /// (OrderStatistics) the size is read from the summary instead, and the
  /// summaries above are recomputed: O(depth). No allocation. Remove's debug
  /// checks run: the bounded climb before, the count check after that walk.
  [[nodiscard]] BinaryTree Extract(Node* node) noexcept {
    BinaryTree cut(get_allocator());
    if (node == nullptr) return cut;
    Node* const parent = node->parent;
    if (parent != nullptr) ExpectInThisTree(node, "Remove or Extract of a node outside this tree");
    if (!detail::UnlinkSubtree(node, &root)) return cut;
    SummarizeUp(parent);
    const std::int32_t size = SizeOfCut(node);
    ExpectCountLeft(count - size, "Extract of a node that was not of this tree");
    count -= size;
    current = parent;
    cut.root = node;
    cut.current = node;
    cut.count = size;
    return cut;
  }

  ///@{
  /// Makes `other`'s whole tree `node`'s left (right) subtree: `count` rises
  /// by `other.count` and `current` becomes the attached root; `other` is
  /// left with no tree (`root` and `current` none, `count` 0) and keeps its
  /// lists. Handles into the attached tree stay valid and now belong to this
  /// container. Returns false, changing neither container, when `node` is
  /// none or already has that child, `other` holds no tree or is this
  /// container, the allocators are unequal, or the sum would overflow
  /// `count`. O(1), no allocation; with a summary policy O(depth), for the
  /// summaries above `node`. `node` must belong to this container's
  /// tree: a node of `other` would make a cycle, which a debug check finds by
  /// climbing from `node` to its top (O(its depth), the one check that climbs
  /// all the way); that climb aborts on a node of any other tree too.
  [[nodiscard]] bool AttachLeft(Node* node, BinaryTree&& other) noexcept {
    return Attach(node, &Node::left, other);
  }
  [[nodiscard]] bool AttachRight(Node* node, BinaryTree&& other) noexcept {
    return Attach(node, &Node::right, other);
  }
  ///@}

  ///@{
  /// RotateLeft: `node`'s right child takes `node`'s place (in the same slot
  /// of `node`'s parent, or as `root`), `node` becomes its left child, and
  /// its former left subtree becomes `node`'s right subtree. RotateRight is
  /// the mirror image. The in-order sequence, `count`, `current` and every
  /// handle stay as they were. Returns false, changing nothing, when `node`
  /// is none, lacks that child, or is neither `root` nor has a parent. O(1).
  /// `node` must belong to this container's tree (the insertions' debug
  /// check).
  [[nodiscard]] bool RotateLeft(Node* node) noexcept {
    return Rotate(node, &Node::right, &Node::left);
  }
  [[nodiscard]] bool RotateRight(Node* node) noexcept {
    return Rotate(node, &Node::left, &Node::right);
  }
  ///@}

  /// A node from this container's allocator, its value made from `args`, not
  /// linked and not counted: for trees linked by hand. Link it and raise
  /// `count`, or give it back with DeleteNode.
  template <typename... Args>
  Node* NewNode(Args&&... args) {
    return MakeNode(std::forward<Args>(args)...);
  }
  /// Releases one node from NewNode (or of this tree, already unlinked),
  /// ignoring its links. None is allowed.
  void DeleteNode(Node* node) noexcept {
    if (node != nullptr) FreeNode(node);
  }

  /// Checks the invariants above with a walk of the whole tree: `root` has
  /// no parent, each child's parent link names its parent, `count` equals
  /// the nodes reached, `current` is none or one of them; with a summary
  /// policy, each node's summary equals Summarize of it (summary_type's
  /// ==). Meant for tests and fuzzing; the container itself never calls it. Stops as soon as it has
  /// seen more nodes than `count`, so it ends even on a cycle (the count of
  /// nodes seen is compared before it rises, so a `count` at its type's
  /// maximum cannot overflow it).
  bool Verify() const noexcept {
    return CheckInvariants([](const auto&...) noexcept {});
  }
  /// As Verify(), and when it is false, writes to `why` one line naming the
  /// first broken invariant found and the node it was found at, e.g.
  /// "left child 0x... of node 0x... has parent 0x...". Writes nothing when
  /// true. Throws only what writing to `why` throws.
  bool Verify(std::ostream& why) const {
    return CheckInvariants([&why](const auto&... parts) { (why << ... << parts) << '\n'; });
  }

  /// Recomputes the summaries of `node` and of its ancestors, the lowest
  /// first: after `node->value` was changed in place. None is a no-op, and
  /// so is every call on a tree without a summary policy. `node` must belong
  /// to this container's tree. O(depth), no allocation.
  void Refresh(Node* node) noexcept {
    if (node != nullptr) ExpectInThisTree(node, "Refresh of a node outside this tree");
    SummarizeUp(node);
  }

  /// ----- The standard containers' basics -----------------------------------
  /// Whether there is no tree (`root` none); O(1).
  bool empty() const noexcept { return root == nullptr; }
  /// `count`, the nodes of the tree, as a size_type; O(1).
  size_type size() const noexcept { return static_cast<size_type>(count); }
  /// Releases every node as Remove(root) does (children before parents),
  /// leaving `root` and `current` none and `count` 0; the lists stay.
  /// Constant stack, no allocation.
  void clear() noexcept { ReleaseTree(); }

  /// ----- Removal while walking ---------------------------------------------
  /// Removes the node a PreOrder, InOrder or PostOrder iterator over this
  /// tree's nodes is on, with its subtree, exactly as Remove does (`count`,
  /// `current` on the former parent, the release order), and returns the
  /// iterator of the same walk on the next node outside the removed subtree
  /// (the walk's end if there is none). Other iterators into the removed
  /// subtree become invalid. The end is a debug check; a node that is
  /// neither `root` nor has a parent is too, and in a release build is
  /// refused: nothing changes and the end comes back; a node of another
  /// tree is Remove's bounded debug check, with a message of its own.
  /// Finding the next node climbs as the walk's own steps would after the
  /// subtree, so a walk that erases as it goes costs O(1) a node, amortised;
  /// one erase costs up to the node's depth (a deep leaf whose ancestors
  /// have no later subtree), besides the release.
  template <typename Steps>
  [[nodiscard]] TreeIterator<Node, Steps> erase(TreeIterator<Node, Steps> position) noexcept {
    static_assert(std::is_same_v<Steps, detail::PreOrderSteps> ||
                      std::is_same_v<Steps, detail::InOrderSteps> ||
                      std::is_same_v<Steps, detail::PostOrderSteps>,
                  "erase takes an iterator of PreOrder, InOrder or PostOrder");
    Node* const node = position.node_;
    detail::Expects(node != nullptr, "erase of a walk's end");
    if (node == nullptr) return position;
    detail::Expects(node == root || node->parent != nullptr,
                    "erase of a node that is neither root nor has a parent");
    if (node != root && node->parent == nullptr) return TreeIterator<Node, Steps>();
    ExpectInThisTree(node, "erase of a node outside this tree");
    Node* const top = position.top_;
    // Found before the removal: it lies outside the subtree, so it lives on.
    Node* const next = Steps::SkipSubtree(node, top);
    static_cast<void>(Remove(node));  // cannot refuse: `node` is root or has a parent
    return TreeIterator<Node, Steps>(next, top);
  }

  ///@{
  /// `current`, `count` and the lists take no part in == (only the shape
  /// and the values do).
  Node* current = nullptr;  ///< not owned
  Node* root = nullptr;     ///< owned, with every node below it
  std::int32_t count = 0;
  LinkedList* auxList1 = nullptr;  ///< owned
  LinkedList* auxList2 = nullptr;  ///< owned
  LinkedList* auxList3 = nullptr;  ///< owned
                                   ///@}

 private:
  /// The allocator constructs the node; one whose construct passes itself on
  /// (std::pmr::polymorphic_allocator, std::scoped_allocator_adaptor) reaches
  /// the value too, through TreeNode's allocator-extended constructor.
  template <typename... Args>
  Node* MakeNode(Args&&... args) {
    Node* node = NodeTraits::allocate(allocator_, 1);
    detail::UndoingOnThrow(
        [&] {
          NodeTraits::construct(allocator_, node, std::in_place, std::forward<Args>(args)...);
        },
        [&] { NodeTraits::deallocate(allocator_, node, 1); });
    return node;
  }

  void FreeNode(Node* node) noexcept {
    NodeTraits::destroy(allocator_, node);
    NodeTraits::deallocate(allocator_, node, 1);
  }

  template <typename... Args>
  Node* Emplace(Node* node, Node* Node::*slot, Args&&... args) {
    if (node == nullptr || node->*slot != nullptr) return nullptr;
    detail::Expects(node == root || node->parent != nullptr,
                    "insertion below a node that is neither root nor has a parent");
    ExpectInThisTree(node, "insertion below a node outside this tree");
    if (count == std::numeric_limits<std::int32_t>::max()) {
      detail::ThrowLengthError("binary_tree: count would overflow");
    }
    Node* child = MakeNode(std::forward<Args>(args)...);
    detail::LinkChild(node, slot, child);
    ++count;
    current = child;
    SummarizeUp(node);
    return child;
  }

  bool Attach(Node* node, Node* Node::*slot, BinaryTree& other) noexcept {
    if (node == nullptr || node->*slot != nullptr || other.root == nullptr || &other == this) {
      return false;
    }
    if (!(allocator_ == other.allocator_)) return false;
    if (other.count > std::numeric_limits<std::int32_t>::max() - count) return false;
    detail::Expects(node == root || node->parent != nullptr,
                    "Attach below a node that is neither root nor has a parent");
    ExpectGraftable(node, other.root);
    Node* const top = other.root;
    detail::LinkChild(node, slot, top);
    SummarizeUp(node);
    count += other.count;
    current = top;
    other.root = nullptr;
    other.current = nullptr;
    other.count = 0;
    return true;
  }

  /// ----- The debug checks of removal and grafting, and Verify's walk --------
  /// After Remove or Extract has measured what it takes away, `left` is the
  /// count that remains: below zero, or zero with a root still there, means
  /// the node was of some other tree. O(1).
  void ExpectCountLeft(std::int32_t left, const char* message) const noexcept {
    detail::Expects(left >= 0 && (root == nullptr || left > 0), message);
  }

  /// A graft below a node of the tree being grafted would make that tree a
  /// subtree of itself: a cycle. The climb to the top of `node`'s tree costs
  /// its depth; grafting is rare in loops, and a cycle is the worst silent
  /// result, so this one check climbs all the way whenever the checks are on,
  /// and so also sees any node of another tree.
  void ExpectGraftable(const Node* node, const Node* grafted) const noexcept {
    if constexpr (detail::kAssertions) {
      const Node* top = node;
      while (top->parent != nullptr) top = top->parent;
      detail::Expects(top != grafted,
                      "Attach below a node of the tree being attached (that would make a cycle)");
      detail::Expects(top == root, "Attach below a node outside this tree");
    } else {
      (void)node;
      (void)grafted;
    }
  }

  /// Verify's one walk of the whole tree. On the first broken invariant it
  /// calls `report` with the parts of a line describing it (text, numbers,
  /// node addresses as const void*) and returns false. Stops as soon as it
  /// has seen more nodes than `count`, so it ends even on a cycle. The walker
  /// climbs a parent link only from a node already visited, and that link was
  /// checked when the parent was visited, so the walk never trusts a link it
  /// has not checked, and the first break in pre-order is the one reported.
  template <typename Report>
  bool CheckInvariants(Report report) const {
    auto at = [](const Node* node) { return static_cast<const void*>(node); };
    if (root == nullptr) {
      if (count != 0) return report("count is ", count, " but there is no root"), false;
      if (current != nullptr) {
        return report("current ", at(current), " is set but there is no root"), false;
      }
      return true;
    }
    if (root->parent != nullptr) {
      return report("root ", at(root), " has parent ", at(root->parent), " (a root has none)"),
             false;
    }
    if (count <= 0) return report("count is ", count, " but there is a root ", at(root)), false;
    auto child_of = [&](const char* side, const Node* child, const Node* node) {
      if (child->parent == nullptr) {
        report(side, " child ", at(child), " of node ", at(node), " has no parent");
      } else {
        report(side, " child ", at(child), " of node ", at(node), " has parent ",
               at(child->parent));
      }
      return false;
    };
    bool current_seen = current == nullptr;
    bool linked = true;
    std::int32_t seen = 0;
    detail::PreOrderVisit(static_cast<const Node*>(root), [&](const Node& node) {
      // Compared before it rises, so a `count` at its type's maximum cannot
      // overflow `seen`.
      if (seen == count) {
        report("more nodes reachable from root than count ", count, " (node ", at(&node),
               " is one too many)");
        return linked = false;
      }
      ++seen;
      if (&node == current) current_seen = true;
      // The parent links cannot tell a child held in both slots: it names
      // its parent either way.
      if (node.left != nullptr && node.left == node.right) {
        report("node ", at(&node), " has ", at(node.left), " as both its left and right child");
        return linked = false;
      }
      if (node.left != nullptr && node.left->parent != &node) {
        return linked = child_of("left", node.left, &node);
      }
      if (node.right != nullptr && node.right->parent != &node) {
        return linked = child_of("right", node.right, &node);
      }
      if constexpr (kSummaries) {
        if (!bool(node.summary == detail::SummaryOf<Summary>(node))) {
          report("summary of node ", at(&node),
                 " is not Summarize of its value and its children's summaries");
          return linked = false;
        }
      }
      return true;
    });
    if (!linked) return false;
    if (seen != count) {
      return report("count is ", count, " but ", seen, " nodes are reachable from root ", at(root)),
             false;
    }
    if (!current_seen) {
      return report("current ", at(current), " is not a node of the tree"), false;
    }
    return true;
  }

  /// Whether `node` belongs to this container's tree, by a climb towards its
  /// top: reaching a node with no parent that is not `root` aborts with
  /// `message`. The climb stops after detail::kMembershipClimb links, so the
  /// check is O(1) and loops of the operations stay linear; a node deeper
  /// than that below another tree's root passes unseen. With
  /// BINARY_TREE_DEEP_ASSERTIONS it climbs all the way (the node's depth).
  void ExpectInThisTree(const Node* node, const char* message) const noexcept {
    if constexpr (detail::kAssertions) {
      const Node* top = node;
      for (int links = 0; top->parent != nullptr; ++links) {
        if (!detail::kDeepAssertions && links == detail::kMembershipClimb) return;
        top = top->parent;
      }
      detail::Expects(top == root, message);
    } else {
      (void)node;
      (void)message;
    }
  }

  bool Rotate(Node* node, Node* Node::*up, Node* Node::*down) noexcept {
    if (node == nullptr || node->*up == nullptr) return false;
    if (node != root && node->parent == nullptr) return false;
    ExpectInThisTree(node, "rotation of a node outside this tree");
    Node* const pivot = node->*up;
    detail::Rotate(node, up, down, &root);
    SummarizeRotated(node, pivot);
    return true;
  }

  /// ----- Summaries: each a no-op without a policy ---------------------------
  /// After a change of links below `node` (none: nothing): `node` and its
  /// ancestors. O(depth).
  void SummarizeUp(Node* node) noexcept {
    if constexpr (kSummaries) {
      detail::ResummarizeUp<Summary>(node);
    } else {
      (void)node;
    }
  }
  /// After a rotation: `lower` (the node rotated down) first, then `upper`
  /// (its former child, now its parent), whose summary covers it. O(1).
  static void SummarizeRotated(Node* lower, Node* upper) noexcept {
    if constexpr (kSummaries) {
      detail::Resummarize<Summary>(lower);
      detail::Resummarize<Summary>(upper);
    } else {
      (void)lower;
      (void)upper;
    }
  }
  /// A copied node's summary is its source's: the subtree below is the same.
  template <typename SourceNode>
  static void CopySummary(Node* to, const SourceNode& from) noexcept {
    if constexpr (kSummaries) {
      to->summary = from.summary;
    } else {
      (void)to;
      (void)from;
    }
  }
  /// The nodes of a subtree Extract cuts out: read from its summary when the
  /// policy counts them, otherwise walked.
  static std::int32_t SizeOfCut(const Node* top) noexcept {
    if constexpr (detail::CountsNodes<Summary>::value) {
      return static_cast<std::int32_t>(Summary::SubtreeCount(top->summary));
    } else {
      return detail::CountNodes(top);
    }
  }

  /// Releases a subtree already unlinked from its parent, in post-order,
  /// counting each node out.
  void ReleaseSubtree(Node* top) noexcept {
    detail::DisposeSubtree(top, [this](Node* node) {
      FreeNode(node);
      --count;
    });
  }

  /// Copies (or, with kMoveValues, moves the values of) the other's tree
  /// into this empty container, with `current` mapped.
  template <bool kMoveValues = false, typename Source>
  void CopyTreeFrom(Source& other) {
    if (other.root == nullptr) return;
    if constexpr (kMoveValues) {
      CopyNodesFrom<true>(other.root, other.current);
    } else {
      CopyNodesFrom<false>(static_cast<const Node*>(other.root), other.current);
    }
  }

  /// Builds, into this empty container, a copy of the subtree below `top`
  /// and puts `current` on the copy of `mark`. After a throw the partial
  /// copy is already released and this container is still empty.
  template <bool kMoveValues, typename SourceNode>
  void CopyNodesFrom(SourceNode* top, const Node* mark) {
    std::int32_t made = 0;
    const detail::Clone<Node> copy = detail::CloneSubtree<detail::kWayBackSize, Node>(
        top, mark,
        [this, &made](SourceNode& from) {
          Node* node = nullptr;
          if constexpr (kMoveValues) {
            node = MakeNode(std::move_if_noexcept(from.value));
          } else {
            node = MakeNode(from.value);
          }
          CopySummary(node, from);
          ++made;
          return node;
        },
        [this](Node* node) { FreeNode(node); });
    root = copy.top;
    current = copy.image;
    count = made;
  }

  void CopyListsFrom(const BinaryTree& other) {
    auxList1 = CopyList(other.auxList1);
    auxList2 = CopyList(other.auxList2);
    auxList3 = CopyList(other.auxList3);
  }
  static LinkedList* CopyList(const LinkedList* list) {
    return list == nullptr ? nullptr : new LinkedList(*list);
  }

  void ReleaseTree() noexcept {
    if (root != nullptr) {
      Node* const top = root;
      root = nullptr;
      ReleaseSubtree(top);
    }
    current = nullptr;
    count = 0;
  }

  void ReleaseAll() noexcept {
    ReleaseTree();
    ReleaseList(auxList1);
    ReleaseList(auxList2);
    ReleaseList(auxList3);
  }

  static void ReleaseList(LinkedList*& list) noexcept {
    delete list;
    list = nullptr;
  }

  void TakeTreeFrom(BinaryTree& other) noexcept {
    current = std::exchange(other.current, nullptr);
    root = std::exchange(other.root, nullptr);
    count = std::exchange(other.count, 0);
  }
  void TakeListsFrom(BinaryTree& other) noexcept {
    auxList1 = std::exchange(other.auxList1, nullptr);
    auxList2 = std::exchange(other.auxList2, nullptr);
    auxList3 = std::exchange(other.auxList3, nullptr);
  }
  void TakeFrom(BinaryTree& other) noexcept {
    TakeTreeFrom(other);
    TakeListsFrom(other);
  }

  /// An empty allocator takes no space.
  [[no_unique_address]] NodeAllocator allocator_;
};

///@{
/// Equal when both are empty or both have the same shape with equal values
/// (T's ==) at every position; `current`, `count`, the lists and the
/// allocators take no part. One walk of both trees side by side, constant
/// stack.
template <typename T, typename A, typename S>
bool operator==(const BinaryTree<T, A, S>& a, const BinaryTree<T, A, S>& b) {
  using Node = typename BinaryTree<T, A, S>::Node;
  return detail::SameSubtrees(
      static_cast<const Node*>(a.root), static_cast<const Node*>(b.root),
      [](const Node& x, const Node& y) { return bool(x.value == y.value); });
}
template <typename T, typename A, typename S>
bool operator!=(const BinaryTree<T, A, S>& a, const BinaryTree<T, A, S>& b) {
  return !(a == b);
}
///@}

/// Removes every maximal subtree whose top satisfies `pred`, called as
/// pred(const TreeNode<T>&): the nodes are tested in pre-order, and the
/// nodes below a removed top are not tested. Each removal is Remove's (so
/// `current` ends on the former parent of the last top removed, and is
/// unchanged when nothing is). Returns the number of nodes removed, as
/// std::erase_if does for the standard containers (and found, like it, by
/// argument-dependent lookup). Constant stack, no allocation; a throw from
/// `pred` leaves the removals made so far.
template <typename T, typename A, typename S, typename Predicate>
typename BinaryTree<T, A, S>::size_type erase_if(BinaryTree<T, A, S>& tree, Predicate pred) {
  const std::int32_t before = tree.count;
  const auto walk = PreOrder(tree);
  for (auto it = walk.begin(); it != walk.end();) {
    if (pred(std::as_const(*it))) {
      it = tree.erase(it);
    } else {
      ++it;
    }
  }
  return static_cast<typename BinaryTree<T, A, S>::size_type>(before - tree.count);
}

BINARY_TREE_NAMESPACE_END

/// binary_tree::pmr::BinaryTree, where the standard library has
/// `<memory_resource>` (libc++ before 16 has not).
#if __has_include(<memory_resource>)

// ---- binary_tree/pmr.h
/// @file
/// binary_tree::pmr::BinaryTree: a BinaryTree whose nodes, and the values
/// that take an allocator, come from a std::pmr::memory_resource. The chief
/// header includes this one wherever the standard library has
/// `<memory_resource>`.
#ifndef BINARY_TREE_PMR_H_
#define BINARY_TREE_PMR_H_

#include <memory_resource>


BINARY_TREE_NAMESPACE_BEGIN
namespace pmr {

template <typename T>
using BinaryTree = binary_tree::BinaryTree<T, std::pmr::polymorphic_allocator<T>>;

}  // namespace pmr
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_PMR_H_
// ---- end of binary_tree/pmr.h
#endif

#endif  // BINARY_TREE_BINARY_TREE_H_
// ---- end of binary_tree/binary_tree.h

// ---- binary_tree/difference.h
/// @file
/// FirstDifference: where two trees first differ, as a path from the root,
/// for test output and for any caller that wants more than `a == b`.
///
/// @code
///   FirstDifference(a, b)  // "root.left.right: 4 vs 5", "root.right: missing vs 3"
/// @endcode
///
/// The trees are walked side by side in pre-order (a node's value, then its
/// left subtree, then its right); the first node whose value differs (by T's
/// ==) or that one tree has and the other lacks is the difference. A path
/// step is `left` or `right`; a run of more than three equal steps is folded
/// as `left*N`, so the path of a difference ten million levels down stays
/// short. Values are shown as the text forms show them (labels.h), or as
/// `value` for a T without operator<<. Constant stack at any depth; the only
/// allocation is the string returned.
#ifndef BINARY_TREE_DIFFERENCE_H_
#define BINARY_TREE_DIFFERENCE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <locale>
#include <optional>
#include <sstream>
#include <string>


// ---- binary_tree/detail/labels.h
// How the text forms show a value, shared by every writer (text.h,
// level_order_text.h, draw.h, json.h, difference.h, dot.h): the test of
// whether a type has operator<<, UTF-8 validation, the `\xHH` replacement
// of bytes that are not text, the escaped and quoted forms of strings, and
// the default label. Nothing here throws or needs exceptions.
//
// Values in text: without a label function a value is written with the
// classic locale and default flags, whatever the caller's stream holds, so
// the text is the same everywhere; bool as 0 or 1, character types and bytes
// as numbers, floating-point values with max_digits10 significant digits (so
// they read back equal), std::string quoted (below), anything else by its
// operator<<. Arithmetic values go straight to characters (std::to_chars),
// never through a stream.
//
// The quoted form of a string: `"`, the bytes, `"`; `"` and `\` are written
// `\"` and `\\`, newline, tab and carriage return `\n`, `\t`, `\r`, and every
// other control byte (C0, DEL, C1) and every byte that is not part of valid
// UTF-8 (a stray continuation byte, an overlong form, a surrogate, a code
// point past U+10FFFF, a sequence cut short) `\xHH`, upper-case.
#ifndef BINARY_TREE_DETAIL_LABELS_H_
#define BINARY_TREE_DETAIL_LABELS_H_

#include <charconv>
#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>


BINARY_TREE_NAMESPACE_BEGIN
namespace detail {
namespace text {

// Whether `out << value` compiles for a const T.
template <typename T, typename = void>
struct CanStream : std::false_type {};
template <typename T>
struct CanStream<T,
                 std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

// Character types and bytes, which the text forms write as numbers.
template <typename T>
inline constexpr bool kIsByteOrCharacter =
    std::is_same_v<T, char> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char> ||
    std::is_same_v<T, wchar_t> ||
#if defined(__cpp_char8_t)
    std::is_same_v<T, char8_t> ||
#endif
    std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

// Whether the default label can show a T: std::string, an arithmetic type,
// or a type with operator<<.
template <typename T>
inline constexpr bool kHasDefaultLabel =
    std::is_same_v<T, std::string> || std::is_arithmetic_v<T> || CanStream<T>::value;

// Whether std::to_chars formats floating-point values here.
#if defined(__cpp_lib_to_chars) || (defined(_LIBCPP_VERSION) && _LIBCPP_VERSION >= 14000)
inline constexpr bool kFloatToChars = true;
#else
inline constexpr bool kFloatToChars = false;
#endif

// The bytes of the UTF-8 sequence `lead` starts (1 for ASCII, 2 to 4), or
// 0 when it starts none: a continuation byte, an overlong lead (C0, C1) or
// one past U+10FFFF (F5 and up).
inline std::size_t Utf8SequenceLength(unsigned char lead) noexcept {
  if (lead < 0x80U) return 1;
  if (lead >= 0xC2U && lead <= 0xDFU) return 2;
  if (lead >= 0xE0U && lead <= 0xEFU) return 3;
  if (lead >= 0xF0U && lead <= 0xF4U) return 4;
  return 0;
}

// Whether `byte` may stand at `index` (1 to 3) of a sequence led by `lead`.
// The second byte's range shuts out overlong forms (E0, F0), surrogates
// (ED) and code points past U+10FFFF (F4).
inline bool Utf8Continues(unsigned char lead, std::size_t index, unsigned char byte) noexcept {
  unsigned char low = 0x80U;
  unsigned char high = 0xBFU;
  if (index == 1) {
    if (lead == 0xE0U) low = 0xA0U;
    if (lead == 0xEDU) high = 0x9FU;
    if (lead == 0xF0U) low = 0x90U;
    if (lead == 0xF4U) high = 0x8FU;
  }
  return byte >= low && byte <= high;
}

// The length (1 to 4) of the valid UTF-8 sequence that starts `bytes` (of
// `size`), or 0 when none does: a stray continuation byte, an overlong form,
// a surrogate, a code point past U+10FFFF, or a sequence cut short.
inline std::size_t Utf8Length(const unsigned char* bytes, std::size_t size) noexcept {
  const std::size_t length = Utf8SequenceLength(bytes[0]);
  if (length == 0 || size < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!Utf8Continues(bytes[0], i, bytes[i])) return 0;
  }
  return length;
}

// Whether the valid sequence of `length` at `bytes` is a C1 control
// (U+0080 to U+009F: C2 80 to C2 9F), which is shown as `\xHH` bytes.
inline bool IsC1Control(const unsigned char* bytes, std::size_t length) noexcept {
  return length == 2 && bytes[0] == 0xC2U && bytes[1] < 0xA0U;
}

// Whether `text` is valid UTF-8 throughout.
inline bool IsValidUtf8(const std::string& text) noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8Length(bytes + i, text.size() - i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// `byte` as the four characters `\xHH` at `to`.
inline void HexEscape(char* to, unsigned char byte) noexcept {
  to[0] = '\\';
  to[1] = 'x';
  to[2] = "0123456789ABCDEF"[byte >> 4U];
  to[3] = "0123456789ABCDEF"[byte & 0xFU];
}

inline void PutHex(std::string& to, unsigned char byte) {
  char hex[4];
  HexEscape(hex, byte);
  to.append(hex, sizeof hex);
}

// Appends `bytes` with every control byte (C0, DEL, C1) and every byte
// outside valid UTF-8 as `\xHH`, newline, tab and carriage return as `\n`,
// `\t`, `\r`, and, when `quote`, `"` and `\` escaped too.
inline void AppendEscaped(std::string& to, const char* text, std::size_t size, bool quote) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < size;) {
    const unsigned char byte = bytes[i];
    if (byte == '\n' || byte == '\t' || byte == '\r') {
      to += '\\';
      to += byte == '\n' ? 'n' : byte == '\t' ? 't' : 'r';
      ++i;
    } else if (quote && (byte == '"' || byte == '\\')) {
      to += '\\';
      to += static_cast<char>(byte);
      ++i;
    } else if (byte < 0x20U || byte == 0x7FU) {
      PutHex(to, byte);
      ++i;
    } else {
      const std::size_t length = Utf8Length(bytes + i, size - i);
      if (length == 0 || IsC1Control(bytes + i, length)) {
        PutHex(to, byte);
        ++i;
      } else {
        to.append(text + i, length);
        i += length;
      }
    }
  }
}

// Appends `value` in the quoted form (see the top).
inline void AppendQuoted(std::string& to, const std::string& value) {
  to += '"';
  AppendEscaped(to, value.data(), value.size(), true);
  to += '"';
}

// `value` in the quoted form, written to `out`.
inline void WriteQuoted(std::ostream& out, const std::string& value) {
  std::string quoted;
  AppendQuoted(quoted, value);
  out.write(quoted.data(), static_cast<std::streamsize>(quoted.size()));
}

// Room for any arithmetic value as the default label writes it: a sign,
// max_digits10 digits, a point and an exponent, or the digits of the widest
// integer.
inline constexpr std::size_t kNumberChars = 64;

// Whether the default label writes T straight to characters (NumberChars);
// long double keeps the stream, since not every library formats it itself.
template <typename T>
inline constexpr bool kIsNumber = std::is_integral_v<T> ||
                                  ((std::is_same_v<T, float> ||
                                    std::is_same_v<T, double>)&&kFloatToChars);

// Writes arithmetic `value` as the top says into `to` (kNumberChars of
// room); returns the end.
template <typename T>
char* NumberChars(char* to, const T& value) noexcept {
  char* const end = to + kNumberChars;
  if constexpr (std::is_same_v<T, bool>) {
    *to = value ? '1' : '0';
    return to + 1;
  } else if constexpr (kIsByteOrCharacter<T>) {
    using Wide = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
    return std::to_chars(to, end, static_cast<Wide>(value)).ptr;
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_chars(to, end, value).ptr;
  } else {
    return std::to_chars(to, end, value, std::chars_format::general,
                         std::numeric_limits<T>::max_digits10)
        .ptr;
  }
}

// T's value as the top says, for any T with operator<<. A T with none is
// refused where the writer is called (kHasDefaultLabel), with a message
// naming the label function to pass.
struct DefaultLabel {
  template <typename T>
  void operator()(std::ostream& text, const T& value) const {
    if constexpr (std::is_same_v<T, std::string>) {
      WriteQuoted(text, value);
    } else if constexpr (kIsNumber<T>) {
      char digits[kNumberChars];
      text.write(digits, NumberChars(digits, value) - digits);
    } else if constexpr (std::is_floating_point_v<T>) {
      text.precision(std::numeric_limits<T>::max_digits10);
      text << value;
    } else if constexpr (CanStream<T>::value) {
      text << value;
    }
  }
};

}  // namespace text
}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_LABELS_H_
// ---- end of binary_tree/detail/labels.h

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

template <typename T>
std::string ShowValue(const T& value) {
  if constexpr (text::kHasDefaultLabel<T>) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text::DefaultLabel()(text, value);
    return text.str();
  } else {
    return "value";
  }
}
inline std::string ShowMissing() { return "missing"; }

/// The path from the root of `a`'s tree (`top`) to `node`, with `last`
/// appended as a final step when it is not null.
template <typename N>
std::string PathTo(const N* node, const N* top, const char* last) {
  // Climbed from `node` up: each run of steps is appended backwards, and
  // the whole turned around at the end.
  std::string reversed;
  const auto add_run = [&reversed](const char* step, std::uint64_t run) {
    std::string piece = std::string(".") + step;
    if (run > 3) {
      piece += "*" + std::to_string(run);
    } else {
      for (std::uint64_t i = 1; i < run; ++i) piece += std::string(".") + step;
    }
    reversed.append(piece.rbegin(), piece.rend());
  };
  const char* run_step = last;
  std::uint64_t run = last != nullptr ? 1 : 0;
  for (const N* at = node; at != top; at = at->parent) {
    const char* step = at->parent->left == at ? "left" : "right";
    if (run_step != nullptr && std::strcmp(step, run_step) == 0) {
      ++run;
    } else {
      if (run_step != nullptr) add_run(run_step, run);
      run_step = step;
      run = 1;
    }
  }
  if (run_step != nullptr) add_run(run_step, run);
  std::reverse(reversed.begin(), reversed.end());
  return "root" + reversed;
}

}  // namespace detail

/// The first difference between `a` and `b` (see the top), or none when
/// a == b. The trees may differ in allocator and summary policy; summaries
/// are not compared. Throws only what allocating the string throws.
template <typename T, typename A, typename S, typename B, typename R>
std::optional<std::string> FirstDifference(const BinaryTree<T, A, S>& a,
                                           const BinaryTree<T, B, R>& b) {
  using Node = typename BinaryTree<T, A, S>::Node;
  using Other = typename BinaryTree<T, B, R>::Node;
  const Node* x = a.root;
  const Other* y = b.root;
  const auto missing = [](const Node* node, const Other* other) {
    return node != nullptr ? detail::ShowValue(node->value) + " vs " + detail::ShowMissing()
                           : detail::ShowMissing() + " vs " + detail::ShowValue(other->value);
  };
  if (x == nullptr || y == nullptr) {
    if (x == nullptr && y == nullptr) return std::nullopt;
    return "root: " + missing(x, y);
  }
  const Node* const top = x;
  // Whether the children of the pair on one side differ in presence.
  const auto child_missing = [&](const Node* parent_x, const Other* parent_y, bool left,
                                 const char* name) -> std::optional<std::string> {
    const Node* cx = left ? parent_x->left : parent_x->right;
    const Other* cy = left ? parent_y->left : parent_y->right;
    if ((cx == nullptr) == (cy == nullptr)) return std::nullopt;
    return detail::PathTo(parent_x, top, name) + ": " + missing(cx, cy);
  };
  // The tour of `a` leads; `y` follows it in `b`, which has the same shape
  // as far as the tour has come: down the side the last event names, up
  // after a node is left.
  std::optional<std::string> found;
  detail::TourEvent previous = detail::TourEvent::kEnter;
  bool started = false;
  detail::TourVisit<true, true, true>(
      top, [&](detail::TourEvent event, const Node& node, std::size_t) {
        if (previous == detail::TourEvent::kLeave) {
          y = y->parent;
        } else if (event == detail::TourEvent::kEnter && started) {
          y = previous == detail::TourEvent::kEnter ? y->left : y->right;
        }
        started = true;
        previous = event;
        if (event == detail::TourEvent::kEnter) {
          if (!(node.value == y->value)) {
            found = detail::PathTo(&node, top, nullptr) + ": " + detail::ShowValue(node.value) +
                    " vs " + detail::ShowValue(y->value);
          } else {
            found = child_missing(&node, y, true, "left");
          }
        } else if (event == detail::TourEvent::kBetween) {
          found = child_missing(&node, y, false, "right");
        }
        return found ? detail::TourAnswer::kStop : detail::TourAnswer::kContinue;
      });
  return found;
}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DIFFERENCE_H_
// ---- end of binary_tree/difference.h

// ---- binary_tree/dot.h (needs exceptions)
#if BINARY_TREE_EXCEPTIONS_ON
/// @file
/// WriteDot: a BinaryTree, or the subtree below one node, written as one
/// Graphviz `digraph` that `dot` lays out as the tree it is. A header of its
/// own, outside binary_tree.h, because it brings in `<ostream>`.
///
/// @code
///   binary_tree::WriteDot(std::cout, tree);          // labels from T's operator<<
///   binary_tree::WriteDot(file, tree.root->left);    // one subtree
///   binary_tree::WriteDot(file, tree, [](std::ostream& text, const Token& token) {
///     text << token.symbol;                          // a label of the caller's choosing
///   });
/// @endcode
///
/// What `dot` is given:
/// - One node per tree node, labelled with its value. Nodes are named `n`
///   and the node's address in hex. A node therefore keeps its name across
///   writes while it lives, whatever insertions, removals and rotations do
///   around it; and the name costs nothing to find. (A running pre-order
///   number could not be had in one pass with constant stack: naming the
///   right child's parent would need the size of the left subtree.) Names
///   differ from run to run.
/// - `ordering=out`, and each node's edges to its children in the order
///   left child, spacer, right child. The spacer is an invisible narrow node
///   (named `m` and the parent's address) held straight below its parent by
///   a heavy edge: with it, a left child is drawn to the left of its parent
///   and a right child to the right, with or without a sibling. Leaves have
///   none.
/// - The container's `current` drawn filled (`style=filled`); the subtree
///   overload marks nothing.
/// - No shape, font or colour besides, so `dot -Nshape=circle` and the like
///   choose them.
///
/// Labels are text, never DOT: quotes and backslashes are escaped, a newline becomes a
/// line break (`\n`), `&`, `{`, `}`, `|`, `<` and `>` become character
/// entities, and so does every space that a record label would lose (a
/// leading or trailing one, and each but the last of a run), so labels keep
/// their text and their spaces under `-Nshape=record` too; control
/// characters (C0, DEL, C1) and every byte that is not part of valid UTF-8
/// are shown as the four characters `\xHH`. Whatever the value holds, it
/// stays inside its own quoted label. A label that takes more than 4096
/// bytes in the file is written as quoted strings of at most 4096 bytes
/// joined by DOT's `+` ("..." + "..."), split only between two escapes,
/// entities or characters, since dot refuses a longer run of a string.
///
/// Streams: as for a formatted output function. Nothing is written unless
/// `out` is good (its std::ostream::sentry), and writing stops at the first
/// node after the stream buffer refuses output, leaving badbit set. A label
/// that its label function or T's operator<< fails (failbit or badbit on the
/// label stream) stops the writing too, with those bits set on `out`. An
/// exception from the stream buffer, the label function or T's operator<<
/// sets badbit and is thrown again, the same exception, only when
/// out.exceptions() includes badbit; the label stream then has badbit in
/// its own exceptions() too, so that an exception the stream buffer throws
/// in the middle of a label gets through it unchanged.
///
/// A T without operator<< needs a label function: without one WriteDot does
/// not compile, with a message that says so.
///
/// Cost: one pre-order walk of the tree, constant stack at any
/// depth. WriteDot allocates nothing itself: labels are escaped on their way
/// to `out`'s stream buffer through a fixed buffer, so only that stream buffer
/// (and whatever the label function does) may allocate.
#ifndef BINARY_TREE_DOT_H_
#define BINARY_TREE_DOT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <ostream>
#include <streambuf>
#include <type_traits>
#include <utility>


// ---- binary_tree/detail/byte_sink.h
// The byte sink of every writer that hands its output to a stream buffer
// (Write in serialize.h, WriteDot in dot.h): bytes gather in a block of its
// own and go to the buffer a block at a time. Hazard: the buffer sees the
// bytes only at a Flush() or when the block fills.
#ifndef BINARY_TREE_DETAIL_BYTE_SINK_H_
#define BINARY_TREE_DETAIL_BYTE_SINK_H_

#include <cstddef>
#include <cstring>
#include <streambuf>


BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// Owns its block of kBlock bytes, not the stream buffer. Once the buffer
// has taken less than it was offered, or has thrown, the sink has failed
// for good: everything further is dropped and the buffer is offered
// nothing more.
template <std::size_t kBlock>
class ByteSink {
 public:
  explicit ByteSink(std::streambuf* target) noexcept : target_(target) {}
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;
  ~ByteSink() = default;

  void Put(const void* bytes, std::size_t size) {
    const auto* from = static_cast<const char*>(bytes);
    if (size <= kBlock - used_) {  // the common case: room in the block
      std::memcpy(block_ + used_, from, size);
      used_ += size;
      return;
    }
    while (size > 0 && !failed_) {
      if (used_ == kBlock) Flush();
      std::size_t chunk = kBlock - used_;
      if (chunk > size) chunk = size;
      std::memcpy(block_ + used_, from, chunk);
      used_ += chunk;
      from += chunk;
      size -= chunk;
    }
  }
  void Put(const char* text) { Put(text, std::strlen(text)); }
  void PutByte(unsigned char byte) {
    if (used_ == kBlock) Flush();
    if (!failed_) block_[used_++] = static_cast<char>(byte);
  }

  // Hands what is gathered to the buffer; false once it has refused any.
  // A buffer that throws counts as refusing: the caller may swallow the
  // exception, and the buffer must then be offered nothing more.
  bool Flush() {
    if (!failed_ && used_ > 0) {
      const auto size = static_cast<std::streamsize>(used_);
      failed_ = true;
      failed_ = target_->sputn(block_, size) != size;
    }
    used_ = 0;
    return !failed_;
  }

  bool failed() const noexcept { return failed_; }

 private:
  std::streambuf* target_;  // not owned
  char block_[kBlock];
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_BYTE_SINK_H_
// ---- end of binary_tree/detail/byte_sink.h

#if !BINARY_TREE_EXCEPTIONS_ON
#error "dot.h sets badbit and rethrows when a write throws, as streams do: it needs exceptions"
#endif

BINARY_TREE_NAMESPACE_BEGIN

namespace detail {

// The sink of one WriteDot call (byte_sink.h).
using DotSink = ByteSink<512>;

// `prefix` and `address` in hex: a node's name.
inline void PutName(DotSink& sink, char prefix, const void* address) {
  char name[1 + 2 * sizeof(std::uintptr_t)];
  std::size_t size = sizeof name;
  auto bits = reinterpret_cast<std::uintptr_t>(address);
  do {
    name[--size] = "0123456789abcdef"[bits & 0xFU];
    bits >>= 4U;
  } while (bits != 0);
  name[--size] = prefix;
  sink.Put(name + size, sizeof name - size);
}

/// The stream buffer under the label stream: it escapes every byte written to
/// it (see the rules at the top) into a DotSink. It has a put area of its
/// own, so a label is escaped a run of bytes at a time. A UTF-8 sequence may
/// arrive split across writes; its bytes wait until it is complete or has
/// broken off.
class DotLabelBuf : public std::streambuf {
 public:
  explicit DotLabelBuf(DotSink& sink) noexcept : sink_(sink) { setp(area_, area_ + sizeof area_); }
  DotLabelBuf(const DotLabelBuf&) = delete;
  DotLabelBuf& operator=(const DotLabelBuf&) = delete;
  ~DotLabelBuf() override = default;

  /// Ends one label: a UTF-8 sequence still unfinished is not text, and a
  /// space held back is a trailing one.
  void EndLabel() {
    Drain();
    EscapePending();
    if (space_held_) Out(kSpaceEntity);
    space_held_ = false;
    label_started_ = false;
    piece_ = 0;
  }

 protected:
  int_type overflow(int_type c) override {
    Drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      Escape(static_cast<unsigned char>(traits_type::to_char_type(c)));
    }
    return sink_.failed() ? traits_type::eof() : traits_type::not_eof(c);
  }
  int sync() override {
    Drain();
    return sink_.failed() ? -1 : 0;
  }

 private:
  void Drain() {
    for (const char* at = pbase(); at != pptr(); ++at) Escape(static_cast<unsigned char>(*at));
    setp(area_, area_ + sizeof area_);
  }

  void Escape(unsigned char byte) {
    if (pending_size_ > 0) {
      if (Continues(byte)) {
        pending_[pending_size_++] = byte;
        if (pending_size_ == needed_) EndSequence();
        return;
      }
      // The sequence broke off; this byte starts afresh.
      EscapePending();
    }
    if (byte < 0x80U) {
      EscapeAscii(byte);
      return;
    }
    needed_ = SequenceLength(byte);
    if (needed_ == 0) {
      Hex(byte);
    } else {
      pending_[0] = byte;
      pending_size_ = 1;
    }
  }

  /// A record label drops leading and trailing spaces and all but one of a
  /// run; an entity it keeps (entities are read after the record's fields).
  /// A space is held back until the next byte shows whether it ends a run
  /// or the label: one space between text goes out as it is.
  static constexpr const char* kSpaceEntity = "&#32;";

  void Space() {
    if (!label_started_ || space_held_) {
      Out(kSpaceEntity);
      label_started_ = true;
      return;
    }
    space_held_ = true;
  }

  /// Called before any byte but a space goes out.
  void Text() {
    if (space_held_) Out(" ");
    space_held_ = false;
    label_started_ = true;
  }

  void EscapeAscii(unsigned char byte) {
    if (byte == ' ') {
      Space();
      return;
    }
    Text();
    switch (byte) {
      case '"':
        Out("\\\"");
        return;
      case '\\':
        Out("\\\\");
        return;
      case '\n':
        Out("\\n");
        return;
      // Graphviz reads character entities in every label.
      case '&':
        Out("&amp;");
        return;
      // Field syntax in record labels.
      case '{':
        Out("&#123;");
        return;
      case '}':
        Out("&#125;");
        return;
      case '|':
        Out("&#124;");
        return;
      case '<':
        Out("&lt;");
        return;
      case '>':
        Out("&gt;");
        return;
      default:
        if (byte < 0x20U || byte == 0x7FU) {
          Hex(byte);
        } else {
          const char plain = static_cast<char>(byte);
          Out(&plain, 1);
        }
    }
  }

  /// The bytes a sequence starting with `lead` has (2 to 4), or 0 when
  /// `lead` starts none (labels.h).
  static int SequenceLength(unsigned char lead) noexcept {
    return static_cast<int>(text::Utf8SequenceLength(lead));
  }

  /// Whether `byte` may come next in the pending sequence (labels.h).
  bool Continues(unsigned char byte) const noexcept {
    return text::Utf8Continues(pending_[0], static_cast<std::size_t>(pending_size_), byte);
  }

  /// A complete sequence goes out as it is, unless it is a C1 control
  /// (U+0080 to U+009F).
  void EndSequence() {
    if (text::IsC1Control(pending_, static_cast<std::size_t>(pending_size_))) {
      EscapePending();
      return;
    }
    // Emptied before anything is written: a stream buffer that throws
    // below must not leave a full sequence pending, which the next byte
    // would overrun.
    // (Bounded for the compiler, which cannot see that a sequence holds at
    // most four bytes.)
    const std::size_t size = std::min(static_cast<std::size_t>(pending_size_), sizeof pending_);
    pending_size_ = 0;
    Text();
    char character[sizeof pending_];
    std::memcpy(character, pending_, size);
    Out(character, size);
  }

  void EscapePending() {
    const int size = pending_size_;
    pending_size_ = 0;
    for (int i = 0; i < size; ++i) Hex(pending_[i]);
  }

  /// `\\xHH` in the file, shown as `\xHH`.
  void Hex(unsigned char byte) {
    Text();
    const char text[] = {'\\', '\\', 'x', "0123456789ABCDEF"[byte >> 4U],
                         "0123456789ABCDEF"[byte & 0xFU]};
    Out(text, sizeof text);
  }

  /// Every byte of a label goes out here, an escape, an entity or a whole
  /// character at a time, so that a label longer than kPieceBytes is split
  /// between two of them into quoted strings that DOT joins with `+`: dot's
  /// lexer refuses a string with a run of more than 16 381 bytes free of
  /// `\` and `"`.
  static constexpr std::size_t kPieceBytes = 4096;

  void Out(const char* text, std::size_t size) {
    if (piece_ + size > kPieceBytes) {
      sink_.Put("\" + \"");
      piece_ = 0;
    }
    piece_ += size;
    sink_.Put(text, size);
  }
  void Out(const char* text) { Out(text, std::strlen(text)); }

  DotSink& sink_;
  char area_[64];
  unsigned char pending_[4] = {};
  int pending_size_ = 0;
  int needed_ = 0;
  bool label_started_ = false;  ///< a byte of this label has gone out
  bool space_held_ = false;     ///< a space not yet written
  std::size_t piece_ = 0;       ///< bytes in the label's current quoted string
};

/// Writes the digraph of the subtree below `top`, marking `mark`, with the
/// labels `label` writes. Returns the state bits to set on `out`; sets none
/// itself, so that WriteDot decides what is thrown.
template <typename Node, typename Label>
std::ios_base::iostate WriteDotOf(std::ostream& out, const Node* top, const Node* mark,
                                  Label& label) {
  DotSink sink(out.rdbuf());
  DotLabelBuf label_buf(sink);
  // The label stream formats as `out` does; copyfmt() would also copy
  // `out`'s callbacks and storage, which allocates. Not unitbuf: a sentry
  // destructor would sync with exceptions shut out. It throws what `out`
  // asks to see thrown, so an exception from the stream buffer passes the
  // label's own operator<< unchanged.
  std::ostream text(&label_buf);
  text.exceptions(out.exceptions() & std::ios_base::badbit);
  text.flags(out.flags() & ~std::ios_base::unitbuf);
  text.precision(out.precision());
  text.fill(out.fill());
  text.imbue(out.getloc());

  sink.Put("digraph BinaryTree {\n  ordering=out;\n");
  std::ios_base::iostate stopped = std::ios_base::goodbit;
  const bool written = PreOrderVisit(top, [&](const Node& at) {
    const Node* const node = &at;
    const auto edge = [&](const Node* child) {
      sink.Put("  ");
      PutName(sink, 'n', node);
      sink.Put(" -> ");
      PutName(sink, 'n', child);
      sink.Put(";\n");
    };
    const auto spacer = [&] {
      sink.Put("  ");
      PutName(sink, 'm', node);
      sink.Put(" [style=invis, label=\"\", width=0.1, height=0.1];\n  ");
      PutName(sink, 'n', node);
      sink.Put(" -> ");
      PutName(sink, 'm', node);
      sink.Put(" [style=invis, weight=100];\n");
    };

    sink.Put("  ");
    PutName(sink, 'n', node);
    sink.Put(" [label=\"");
    label(text, node->value);
    label_buf.EndLabel();
    if (!text) {
      // A refusal of the stream buffer already shows in the sink.
      stopped = sink.failed() ? std::ios_base::badbit
                              : text.rdstate() & (std::ios_base::failbit | std::ios_base::badbit);
      return false;
    }
    sink.Put(node == mark ? "\", style=filled];\n" : "\"];\n");
    if (node->left != nullptr || node->right != nullptr) {
      if (node->left != nullptr) edge(node->left);
      spacer();
      if (node->right != nullptr) edge(node->right);
    }
    if (sink.failed()) {
      stopped = std::ios_base::badbit;
      return false;
    }
    return true;
  });
  if (!written) return stopped;
  sink.Put("}\n");
  return sink.Flush() ? std::ios_base::goodbit : std::ios_base::badbit;
}

template <typename Node, typename Label>
std::ostream& WriteDot(std::ostream& out, const Node* top, const Node* mark, Label& label) {
  const std::ostream::sentry ready(out);
  if (!ready) return out;
  std::ios_base::iostate state = std::ios_base::goodbit;
  try {
    state = WriteDotOf(out, top, mark, label);
  } catch (...) {
    // As the standard's output functions do: badbit, and the exception
    // again only when the stream asks for exceptions on badbit.
    try {
      out.setstate(std::ios_base::badbit);
    } catch (...) {  // NOLINT(bugprone-empty-catch): the first exception is the one to report
    }
    if ((out.exceptions() & std::ios_base::badbit) != 0) throw;
    return out;
  }
  if (state != std::ios_base::goodbit) out.setstate(state);
  return out;
}

template <typename T>
using HasStreamOutput = text::CanStream<T>;

/// T's operator<<.
struct StreamValue {
  template <typename T>
  void operator()(std::ostream& text, const T& value) const {
    // Only the caller's static_assert reports a T without one.
    if constexpr (HasStreamOutput<T>::value) text << value;
  }
};

}  // namespace detail

///@{
/// The whole tree, `current` marked. `label(text, value)` writes the label
/// of a node holding `value` to `text`, a stream that escapes it on its way
/// to `out` and formats as `out` does (flags, precision, fill, locale); what
/// it returns is ignored. Without one, a label is `text << value`.
template <typename T, typename A, typename S, typename Label>
std::ostream& WriteDot(std::ostream& out, const BinaryTree<T, A, S>& tree, Label label) {
  using Node = typename BinaryTree<T, A, S>::Node;
  const Node* const top = tree.root;
  return detail::WriteDot(out, top, static_cast<const Node*>(tree.current), label);
}
template <typename T, typename A, typename S>
std::ostream& WriteDot(std::ostream& out, const BinaryTree<T, A, S>& tree) {
  static_assert(detail::HasStreamOutput<T>::value,
                "WriteDot: T has no operator<<; pass a label function, "
                "WriteDot(out, tree, [](std::ostream& text, const T& value) { text << ...; })");
  return WriteDot(out, tree, detail::StreamValue());
}
///@}

///@{
/// The subtree below `top` (none: an empty digraph), nothing marked; `top`
/// is a TreeNode or a SummaryNode.
template <typename N, typename Label, detail::IfNode<N> = 0>
std::ostream& WriteDot(std::ostream& out, const N* top, Label label) {
  return detail::WriteDot(out, top, static_cast<const N*>(nullptr), label);
}
template <typename N, detail::IfNode<N> = 0>
std::ostream& WriteDot(std::ostream& out, const N* top) {
  using T = detail::ValueOf<N>;
  static_assert(detail::HasStreamOutput<T>::value,
                "WriteDot: T has no operator<<; pass a label function, "
                "WriteDot(out, node, [](std::ostream& text, const T& value) { text << ...; })");
  return WriteDot(out, top, detail::StreamValue());
}
///@}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DOT_H_
#endif  // BINARY_TREE_EXCEPTIONS_ON (binary_tree/dot.h)
// ---- end of binary_tree/dot.h

// ---- binary_tree/draw.h
/// @file
/// Draw: a tree as lines of text for a terminal or a log, one node a line,
/// each child below its parent, left before right.
///
/// @code
///   binary_tree::Draw(std::cout, tree);              1
///                                                    ├──L 2
///                                                    │    └──R 4
///                                                    └──R 3
/// @endcode
///
/// - Box-drawing characters by default; DrawOptions::ascii draws with `|`,
///   `+--` and `` `-- `` instead. Each child is marked `L` or `R`, so a lone
///   child's side shows. The container's `current` ends its line with
///   `  <- current`; the subtree overload marks nothing.
/// - Labels: `label(text, value)` (by default as labels.h shows values)
///   writes each; what it writes is escaped so no label breaks the picture:
///   newline, tab and carriage return as `\n`, `\t`, `\r`, every other
///   control byte and every byte outside valid UTF-8 as `\xHH`.
/// - Cut-off: max_depth leaves out the nodes deeper than it (the root is at
///   depth 0), max_nodes draws at most that many; when any node was left
///   out, a last line says how many (`... 12 nodes left out`).
/// - Depth: indentation grows 5 columns a level down to fold_depth levels;
///   a deeper node is drawn at the indentation of depth fold_depth, its line
///   starting `[depth N]` after it, so a line of a ten-million-deep chain
///   stays short. fold_depth = SIZE_MAX never folds. The walk is the
///   walker's tour: constant stack at any depth, and memory for one flag a
///   level down to the fold (or the tree's depth) and one label at a time.
/// - The empty tree draws as the one line `(empty)`.
/// - A tree of any summary policy, or a SummaryNode, draws as a plain one.
///
/// Streams as for WriteText (text.h): a formatted output function.
#ifndef BINARY_TREE_DRAW_H_
#define BINARY_TREE_DRAW_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>


// ---- binary_tree/detail/text_sink.h
// The emitter under every text writer (text.h, level_order_text.h, draw.h,
// json.h): the block sink their text goes through, each value's label, and
// the rules of a formatted output function. Writing needs no exceptions: with
// them, a stream buffer or label that throws sets badbit; without them
// nothing is caught.
#ifndef BINARY_TREE_DETAIL_TEXT_SINK_H_
#define BINARY_TREE_DETAIL_TEXT_SINK_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <limits>
#include <locale>
#include <ostream>
#include <streambuf>
#include <string>
#include <type_traits>


BINARY_TREE_NAMESPACE_BEGIN
namespace detail {
namespace text {

// Bytes on their way to a stream buffer through the one byte sink
// (byte_sink.h), up to a limit: once `limit` bytes have been offered, the
// rest is dropped and cut() turns true. failed() turns true for good once
// the buffer takes less than it was given, or throws.
class TextSink {
 public:
  explicit TextSink(std::streambuf* to,
                    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max()) noexcept
      : bytes_(to), room_(limit) {}
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;
  ~TextSink() = default;

  void Write(const char* text, std::size_t size) {
    if (size > room_) {
      size = static_cast<std::size_t>(room_);
      cut_ = true;
    }
    room_ -= size;
    bytes_.Put(text, size);
  }
  void Write(const char* text) { Write(text, std::strlen(text)); }
  void Write(const std::string& text) { Write(text.data(), text.size()); }
  void Put(char c) {
    if (room_ == 0) {
      cut_ = true;
      return;
    }
    --room_;
    bytes_.PutByte(static_cast<unsigned char>(c));
  }

  // Whatever the limit says, `text` goes out (the `...` after a cut).
  void WriteBeyondLimit(const char* text) {
    room_ = std::strlen(text);
    Write(text);
  }

  bool Flush() { return bytes_.Flush(); }
  bool failed() const noexcept { return bytes_.failed(); }
  bool cut() const noexcept { return cut_; }
  // Whether writing on is of no use.
  bool stopped() const noexcept { return failed() || cut_; }

 private:
  ByteSink<1024> bytes_;
  std::uint64_t room_;
  bool cut_ = false;
};

// A stream buffer that gathers what is written to it in a string, so one
// label at a time can be measured or escaped. Owns the string.
class LabelBuffer : public std::streambuf {
 public:
  std::string& text() noexcept { return text_; }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) text_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    text_.append(text, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::string text_;
};

// Each value's text, written by `label` on a stream of its own (classic
// locale, default flags, precision and fill, restored for every value). The default label's
// numbers and strings skip the stream. Owns the stream and its buffer;
// holds the label function.
template <typename Label>
class Labels {
  static constexpr bool kDefault = std::is_same_v<Label, DefaultLabel>;

 public:
  explicit Labels(Label& label) : label_(label), stream_(&buffer_) {
    stream_.imbue(std::locale::classic());
    defaults_.copyfmt(stream_);
  }

  // The text of `value`, or none when the label function failed the stream.
  template <typename T>
  const std::string* Of(const T& value) {
    std::string& text = buffer_.text();
    text.clear();
    if constexpr (kDefault && kIsNumber<T>) {
      char digits[kNumberChars];
      text.append(digits, NumberChars(digits, value));
      return &text;
    } else if constexpr (kDefault && std::is_same_v<T, std::string>) {
      AppendQuoted(text, value);
      return &text;
    } else {
      stream_.clear();
      stream_.flags(defaults_.flags());
      stream_.precision(defaults_.precision());
      stream_.fill(defaults_.fill());
      stream_.width(0);
      label_(static_cast<std::ostream&>(stream_), value);
      if (!stream_) return nullptr;
      return &text;
    }
  }

  // Writes the text of `value` to `sink`; false when the label function
  // failed the stream.
  template <typename T>
  bool Put(TextSink& sink, const T& value) {
    if constexpr (kDefault && kIsNumber<T>) {
      char digits[kNumberChars];
      sink.Write(digits, static_cast<std::size_t>(NumberChars(digits, value) - digits));
      return true;
    } else {
      const std::string* const text = Of(value);
      if (text == nullptr) return false;
      sink.Write(*text);
      return true;
    }
  }

 private:
  Label& label_;  // not owned
  LabelBuffer buffer_;
  std::ostream stream_;
  std::ios defaults_{nullptr};
};

// Refuses, where a writer is called without a label function, a T that the
// default label cannot show.
template <typename T>
constexpr void RequireDefaultLabel() {
  static_assert(kHasDefaultLabel<T>,
                "the text forms show a value by its operator<<, and T has none: pass a label "
                "function, label(std::ostream& text, const T& value) { text << ...; }");
}

// Sets `state` on `out` without the exception its exceptions() mask may ask
// for: the error on its way out is the one to report.
inline void SetStateQuietly(std::ostream& out, std::ios::iostate state) noexcept {
  HandlingThrow([&] { out.setstate(state); }, [] {});
}

// Runs `write(sink)` for `out` as a formatted output function does: nothing
// unless `out` is good, then failbit when a label failed (write returns
// false) and badbit when the stream buffer refused output. An exception from
// the stream buffer or a label sets badbit and is thrown again only when
// out.exceptions() includes badbit. Like the standard inserters, it ends
// with out.width(0); a width set before it pads the whole form (to the left
// unless std::left is set), which is then written at once.
template <typename Write>
std::ostream& WriteTextForm(std::ostream& out, std::uint64_t limit, Write&& write) {
  const std::ostream::sentry ready(out);
  if (!ready) return out;
  const std::streamsize width = out.width();
  out.width(0);
  std::ios::iostate state = std::ios::goodbit;
  // The form, and `...` after it when the limit cut it; false when a label
  // failed.
  const auto form = [&](TextSink& sink) {
    const bool labels_ok = write(sink);
    if (labels_ok && sink.cut()) sink.WriteBeyondLimit("...");
    return labels_ok;
  };
  HandlingThrow(
      [&] {
        if (width > 0) {
          // Gathered first, since the padding goes before it.
          LabelBuffer gathered;
          TextSink sink(&gathered, limit);
          const bool labels_ok = form(sink);
          sink.Flush();
          if (!labels_ok) {
            state |= std::ios::failbit;
            return;
          }
          const std::string& text = gathered.text();
          const auto size = static_cast<std::streamsize>(text.size());
          const std::string padding(size < width ? static_cast<std::size_t>(width - size) : 0,
                                    out.fill());
          const bool left = (out.flags() & std::ios::adjustfield) == std::ios::left;
          TextSink to(out.rdbuf());
          if (!left) to.Write(padding);
          to.Write(text);
          if (left) to.Write(padding);
          if (!to.Flush()) state |= std::ios::badbit;
          return;
        }
        TextSink sink(out.rdbuf(), limit);
        const bool labels_ok = form(sink);
        if (!sink.Flush()) state |= std::ios::badbit;
        if (!labels_ok) state |= std::ios::failbit;
      },
      [&] {
        SetStateQuietly(out, std::ios::badbit);
        if ((out.exceptions() & std::ios::badbit) != 0) RethrowCurrent();
      });
  if (state != std::ios::goodbit) out.setstate(state);
  return out;
}

}  // namespace text
}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_TEXT_SINK_H_
// ---- end of binary_tree/detail/text_sink.h

BINARY_TREE_NAMESPACE_BEGIN

/// How Draw lays a tree out: the characters, and where it cuts and folds.
struct DrawOptions {
  bool ascii = false;  ///< `|`, `+--`, `` `-- `` instead of box-drawing characters
  std::size_t max_depth = std::numeric_limits<std::size_t>::max();  ///< deeper nodes left out
  std::size_t max_nodes = std::numeric_limits<std::size_t>::max();  ///< nodes drawn at most
  std::size_t fold_depth = 32;  ///< indentation stops growing here (at least 1)
};

namespace detail {
namespace text {

template <typename Node, typename Label>
bool DrawTree(TextSink& sink, const Node* top, const Node* mark, Label& label,
              const DrawOptions& options) {
  if (top == nullptr) {
    sink.Write("(empty)\n");
    return true;
  }
  const char* const middle = options.ascii ? "+--" : "\u251c\u2500\u2500";
  const char* const last = options.ascii ? "`--" : "\u2514\u2500\u2500";
  const char* const through = options.ascii ? "|    " : "\u2502    ";
  const char* const current = options.ascii ? "  <- current" : "  \u2190 current";
  const std::size_t fold = options.fold_depth > 0 ? options.fold_depth : 1;
  // below[d]: whether a later sibling of the ancestor at depth d is still
  // to come, so its column carries a line through; depths 1 to fold - 1,
  // grown as the walk goes down (fold may be SIZE_MAX: never fold).
  std::vector<bool> below;
  Labels<Label> labels(label);
  std::string line;
  std::uint64_t drawn = 0;
  std::uint64_t left_out = 0;
  bool labels_ok = true;
  TourVisit<true, false, false>(top, [&](TourEvent, const Node& node, std::size_t depth) {
    if (depth > options.max_depth || drawn >= options.max_nodes) {
      ++left_out;
      return TourAnswer::kContinue;
    }
    const std::string* const value = labels.Of(node.value);
    if (value == nullptr) {
      labels_ok = false;
      return TourAnswer::kStop;
    }
    line.clear();
    if (depth > 0) {
      const Node* const up = node.parent;
      const bool is_last = up->right == &node || up->right == nullptr;
      for (std::size_t d = 1; d < depth && d < fold; ++d) line += below[d] ? through : "     ";
      if (depth > fold) line += "[depth " + std::to_string(depth) + "] ";
      if (depth < fold) {
        if (below.size() <= depth) below.resize(depth + 1);
        below[depth] = !is_last;
      }
      line += is_last ? last : middle;
      line += up->left == &node ? "L " : "R ";
    }
    AppendEscaped(line, value->data(), value->size(), false);
    if (&node == mark) line += current;
    line += '\n';
    sink.Write(line);
    ++drawn;
    return sink.stopped() ? TourAnswer::kStop : TourAnswer::kContinue;
  });
  if (labels_ok && !sink.stopped() && left_out > 0) {
    sink.Write("... " + std::to_string(left_out) + (left_out == 1 ? " node" : " nodes") +
               " left out\n");
  }
  return labels_ok;
}

template <typename Node, typename Label>
std::ostream& Draw(std::ostream& out, const Node* top, const Node* mark, Label& label,
                   const DrawOptions& options) {
  return WriteTextForm(out, std::numeric_limits<std::uint64_t>::max(),
                       [&](TextSink& sink) { return DrawTree(sink, top, mark, label, options); });
}

template <typename Label>
inline constexpr bool kIsLabel = !std::is_same_v<std::decay_t<Label>, DrawOptions>;

}  // namespace text
}  // namespace detail

///@{
/// The whole tree, `current` marked.
template <typename T, typename A, typename S, typename Label,
          typename = std::enable_if_t<detail::text::kIsLabel<Label>>>
std::ostream& Draw(std::ostream& out, const BinaryTree<T, A, S>& tree, Label label,
                   const DrawOptions& options = DrawOptions()) {
  using Node = typename BinaryTree<T, A, S>::Node;
  const Node* const top = tree.root;
  return detail::text::Draw(out, top, static_cast<const Node*>(tree.current), label, options);
}
template <typename T, typename A, typename S>
std::ostream& Draw(std::ostream& out, const BinaryTree<T, A, S>& tree,
                   const DrawOptions& options = DrawOptions()) {
  detail::text::RequireDefaultLabel<T>();
  return Draw(out, tree, detail::text::DefaultLabel(), options);
}
///@}

///@{
/// The subtree below `top` (none: the empty tree), nothing marked; `top` is
/// a TreeNode or a SummaryNode.
template <typename N, typename Label, typename = std::enable_if_t<detail::text::kIsLabel<Label>>,
          detail::IfNode<N> = 0>
std::ostream& Draw(std::ostream& out, const N* top, Label label,
                   const DrawOptions& options = DrawOptions()) {
  return detail::text::Draw(out, top, static_cast<const N*>(nullptr), label, options);
}
template <typename N, detail::IfNode<N> = 0>
std::ostream& Draw(std::ostream& out, const N* top, const DrawOptions& options = DrawOptions()) {
  detail::text::RequireDefaultLabel<detail::ValueOf<N>>();
  return Draw(out, top, detail::text::DefaultLabel(), options);
}
///@}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DRAW_H_
// ---- end of binary_tree/draw.h

// ---- binary_tree/errors.h (needs exceptions)
#if BINARY_TREE_EXCEPTIONS_ON
/// @file
/// The library's exception types: FormatError, which Read throws
/// (serialize.h). They are outside the mode namespace of detail/config.h, so
/// each is one type in every build mode: a unit built with NDEBUG throws what
/// a unit built without it catches. Only units with exceptions can throw or
/// catch them, so this header needs exceptions, and their inline code is the
/// same in every unit that has it.
#ifndef BINARY_TREE_ERRORS_H_
#define BINARY_TREE_ERRORS_H_

#include <cstdint>
#include <stdexcept>
#include <string>


#if !BINARY_TREE_EXCEPTIONS_ON
#error "errors.h holds the exceptions the library throws: it needs exceptions"
#endif

namespace binary_tree {

/// What Read found wrong with its input, and where: offset() counts bytes from
/// where Read began reading. what() names the fault and repeats the offset.
class FormatError : public std::runtime_error {
 public:
  /// The fault, named in what(), found at byte `offset` of the input.
  FormatError(const std::string& fault, std::uint64_t offset)
      : std::runtime_error("binary_tree: " + fault + " (at byte " + std::to_string(offset) + ")"),
        offset_(offset) {}

  /// The offset of the fault, in bytes from where Read began.
  std::uint64_t offset() const noexcept { return offset_; }

 private:
  std::uint64_t offset_;
};

}  // namespace binary_tree

#endif  // BINARY_TREE_ERRORS_H_
#endif  // BINARY_TREE_EXCEPTIONS_ON (binary_tree/errors.h)
// ---- end of binary_tree/errors.h

// ---- binary_tree/level_order_text.h
/// @file
/// The level-order list of a tree, as puzzle sites write trees:
/// `[1,2,3,null,4]` for the tree with root 1, children 2 and 3, and 4 as 2's
/// right child. Breadth-first, each level left to right: the root's value,
/// then for each node in that order its left and its right child, a value
/// or `null` for a missing one; nulls at the end are dropped; the empty tree
/// is `[]`.
///
/// @code
///   WriteLevelOrder(std::cout, tree);         // [1,2,3,null,4]
///   auto tree = ReadLevelOrder<int>(in);
///   ReadLevelOrder(in, policy_tree);          // into a tree of any summary policy
/// @endcode
///
/// Values as labels.h writes them and text_io.h reads them, or by the label and parse functions
/// given; a value must not begin with `n` or contain `,` or `]` unquoted, or the list does not read
/// back.
///
/// Reading takes exactly one list from the stream, byte by byte, and leaves
/// what follows. White space (space, tab, newline, carriage return) is
/// allowed after `[`, around commas and before `]`, and trailing nulls are
/// accepted; the writer writes neither. Refused: a null root (`[null]`; the
/// empty tree is `[]`), more items than the nodes read so far have child
/// slots, and anything malformed, with TextFormatError (text_io.h): byte
/// offset, line and column, the stream left failed and nothing allocated.
///
/// Memory: both directions keep the nodes of two adjacent levels, O(widest
/// level), in std::vector; reading grows it only with nodes read, so a list
/// of two billion commas after a lone root fails at the second item past the
/// root's slots without allocating. Constant stack at any depth.
#ifndef BINARY_TREE_LEVEL_ORDER_TEXT_H_
#define BINARY_TREE_LEVEL_ORDER_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#if BINARY_TREE_EXCEPTIONS_ON

// ---- binary_tree/detail/text_io.h (needs exceptions)
#if BINARY_TREE_EXCEPTIONS_ON
// What the readers of the text forms share (text.h, level_order_text.h,
// json.h): TextFormatError, the counting source they read through, and the
// default way a value is parsed. How values are shown, and the quoted form
// of strings, are in labels.h; the writers' sink in text_sink.h.
//
// Without a parse function a value is read as labels.h writes it: integers
// as an optional `-` and decimal digits, range-checked; floating-point
// values by `>>` (so NaN and infinities, written `nan` and `inf`, do not
// read back); std::string quoted. Read back, a raw control byte or invalid
// UTF-8 in a quoted string is refused; `\xHH` gives any byte, so every
// std::string round-trips.
#ifndef BINARY_TREE_DETAIL_TEXT_IO_H_
#define BINARY_TREE_DETAIL_TEXT_IO_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <istream>
#include <limits>
#include <locale>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <type_traits>
#include <utility>


// ---- binary_tree/serialize.h (needs exceptions)
#if BINARY_TREE_EXCEPTIONS_ON
/// @file
/// Saving a BinaryTree (or one subtree) to a byte stream and loading it back:
/// Write and Read, and the byte encodings they share (Read's FormatError is
/// in errors.h). The format is one byte string per tree, the same on every
/// platform; README.md ("Saving and loading a tree") gives it byte by byte.
///
/// Read trusts nothing it reads: malformed bytes throw FormatError with the
/// offset where the fault was found, and the stream is left failed; memory
/// grows only as bytes arrive (a header that claims two billion nodes costs
/// nothing until the bytes are there); the call stack stays constant at any
/// depth. Read takes exactly the tree's bytes, never reading ahead, so a file
/// may hold more after a tree.
#ifndef BINARY_TREE_SERIALIZE_H_
#define BINARY_TREE_SERIALIZE_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <istream>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>


#if !BINARY_TREE_EXCEPTIONS_ON
#error "serialize.h reports malformed input by throwing FormatError: it needs exceptions"
#endif

BINARY_TREE_NAMESPACE_BEGIN

namespace detail {
namespace format {

inline constexpr unsigned char kMagic[4] = {'B', 'T', 'R', 'E'};
inline constexpr unsigned char kVersion = 1;
/// A pre-order index or item index that names no node or entry.
inline constexpr std::uint32_t kNone = 0xFFFFFFFF;

/// How the values are encoded (header byte 5); byte 6 is their width.
enum Kind : unsigned char {
  kWritten = 0,    ///< whatever a writer wrote; width 0
  kBool = 1,       ///< one byte, 0 or 1
  kUnsigned = 2,   ///< two's complement bits, little-endian
  kSigned = 3,     ///< the same, of a signed type
  kCharacter = 4,  ///< the bits of a character type, little-endian
  kFloating = 5,   ///< IEEE 754 binary32 or binary64 bits, little-endian
};

inline const char* KindName(unsigned kind) {
  switch (kind) {
    case kWritten:
      return "values written by a writer";
    case kBool:
      return "bools";
    case kUnsigned:
      return "unsigned integers";
    case kSigned:
      return "signed integers";
    case kCharacter:
      return "characters";
    case kFloating:
      return "IEEE 754 floating-point numbers";
    default:
      return "an unknown kind of values";
  }
}

/// Whether values of a known `kind` may be `width` bytes wide: a writer's
/// have no width, the others that of a type of theirs.
inline bool WidthFits(unsigned kind, unsigned width) noexcept {
  switch (kind) {
    case kWritten:
      return width == 0;
    case kBool:
      return width == 1;
    case kCharacter:
      return width == 1 || width == 2 || width == 4;
    case kFloating:
      return width == 4 || width == 8;
    default:
      return width == 1 || width == 2 || width == 4 || width == 8;
  }
}

/// "signed integers of 4 bytes", or "values written by a writer".
inline std::string Describe(unsigned kind, unsigned width) {
  if (kind == kWritten && width == 0) return KindName(kind);
  return std::string(KindName(kind)) + " of " + std::to_string(width) +
         (width == 1 ? " byte" : " bytes");
}

template <typename T>
inline constexpr bool kIsCharacter = std::is_same_v<T, char> || std::is_same_v<T, wchar_t> ||
#if defined(__cpp_char8_t)
                                     std::is_same_v<T, char8_t> ||
#endif
                                     std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

/// The kind an arithmetic T is saved as. long double is refused: its width
/// and layout differ between platforms (8, 12 or 16 bytes), so no fixed
/// encoding would read back the same everywhere; save it with a writer.
template <typename T>
constexpr Kind KindOf() {
  static_assert(std::is_arithmetic_v<T>,
                "Write and Read without a writer or reader take arithmetic values only");
  static_assert(!std::is_same_v<T, long double>,
                "long double has no width common to every platform: save it with a writer");
  if constexpr (std::is_same_v<T, bool>) {
    return kBool;
  } else if constexpr (kIsCharacter<T>) {
    return kCharacter;
  } else if constexpr (std::is_floating_point_v<T>) {
    static_assert(std::numeric_limits<T>::is_iec559 && (sizeof(T) == 4 || sizeof(T) == 8),
                  "floating-point values are saved as IEEE 754 binary32 or binary64");
    return kFloating;
  } else if constexpr (std::is_signed_v<T>) {
    return kSigned;
  } else {
    return kUnsigned;
  }
}

template <std::size_t kBytes>
using BitsOfWidth = std::conditional_t<
    kBytes == 1, std::uint8_t,
    std::conditional_t<kBytes == 2, std::uint16_t,
                       std::conditional_t<kBytes == 4, std::uint32_t, std::uint64_t>>>;

// Whether the host stores the lowest byte first, as the format does: then
// a value's bits are its bytes as they stand.
#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__)
inline constexpr bool kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
#else
inline constexpr bool kLittleEndianHost = false;
#endif

// `value`'s bits, lowest byte first, whatever the host's byte order.
template <typename T>
void Store(unsigned char* to, T value) noexcept {
  using Bits = BitsOfWidth<sizeof(T)>;
  static_assert(sizeof(Bits) == sizeof(T), "arithmetic values of 1, 2, 4 or 8 bytes");
  Bits bits = 0;
  if constexpr (std::is_same_v<T, bool>) {
    bits = value ? 1 : 0;
  } else {
    std::memcpy(&bits, &value, sizeof bits);
  }
  if constexpr (kLittleEndianHost) {
    std::memcpy(to, &bits, sizeof bits);  // one store of the whole value
  } else {
    for (std::size_t i = 0; i < sizeof bits; ++i) {
      to[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
  }
}

/// The value whose bits Store wrote; for bool, `from[0]` must be 0 or 1.
template <typename T>
T Load(const unsigned char* from) noexcept {
  using Bits = BitsOfWidth<sizeof(T)>;
  Bits bits = 0;
  if constexpr (kLittleEndianHost) {
    std::memcpy(&bits, from, sizeof bits);  // one load of the whole value
  } else {
    for (std::size_t i = 0; i < sizeof bits; ++i) {
      bits = static_cast<Bits>(bits | static_cast<Bits>(static_cast<Bits>(from[i]) << (8 * i)));
    }
  }
  if constexpr (std::is_same_v<T, bool>) {
    return bits != 0;
  } else {
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
}

inline void StoreU32(unsigned char* to, std::uint32_t value) noexcept { Store(to, value); }
inline std::uint32_t LoadU32(const unsigned char* from) noexcept {
  return Load<std::uint32_t>(from);
}

// The sink of one Write call (byte_sink.h), and the fields it puts.
using Sink = ByteSink<4096>;

inline void PutU32(Sink& sink, std::uint32_t value) {
  unsigned char bytes[4];
  StoreU32(bytes, value);
  sink.Put(bytes, 4);
}

/// The stream buffer Read takes its bytes through: it passes on exactly what
/// is asked of the stream's own buffer, reads nothing ahead, and counts the
/// bytes taken, which gives every FormatError its offset. A reader's values
/// come through it too, on a stream of its own. Owns nothing. What the
/// stream's buffer throws passes through unchanged, and buffer_threw() says
/// that it came from there.
class CountingSource : public std::streambuf {
 public:
  explicit CountingSource(std::streambuf* from) noexcept : from_(from) {}

  std::uint64_t offset() const noexcept { return offset_; }

  /// Exactly `n` bytes, or a FormatError naming `section` at the offset
  /// where the input ended.
  void Take(unsigned char* to, std::size_t n, const char* section) {
    if (TakeSome(to, n) != n) Ended(section);
  }
  ///@{
  /// Up to `n` bytes: fewer only where the input ends.
  std::size_t TakeSome(unsigned char* to, std::size_t n) {
    const std::streamsize got = Ask(
        [&] { return from_->sgetn(reinterpret_cast<char*>(to), static_cast<std::streamsize>(n)); });
    offset_ += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
  }
  [[noreturn]] void Ended(const std::string& section) {
    ended_ = true;
    throw FormatError("the input ends inside " + section, offset_);
  }
  unsigned char TakeByte(const char* section) {
    unsigned char byte = 0;
    Take(&byte, 1, section);
    return byte;
  }
  std::uint32_t TakeU32(const char* section) {
    unsigned char bytes[4];
    Take(bytes, 4, section);
    return LoadU32(bytes);
  }
  ///@}
  /// Whether the input ran out (as opposed to holding wrong bytes).
  bool ended() const noexcept { return ended_; }
  /// Whether the last call into the stream's buffer threw.
  bool buffer_threw() const noexcept { return in_buffer_; }

 protected:
  int_type underflow() override {
    return Ask([&] { return from_->sgetc(); });
  }
  int_type uflow() override {
    const int_type c = Ask([&] { return from_->sbumpc(); });
    if (!traits_type::eq_int_type(c, traits_type::eof())) ++offset_;
    return c;
  }
  std::streamsize xsgetn(char* to, std::streamsize n) override {
    const std::streamsize got = Ask([&] { return from_->sgetn(to, n); });
    offset_ += static_cast<std::uint64_t>(got);
    return got;
  }
  std::streamsize showmanyc() override {
    return Ask([&] { return from_->in_avail(); });
  }
  int_type pbackfail(int_type c) override {
    const int_type back = Ask([&] {
      return traits_type::eq_int_type(c, traits_type::eof())
                 ? from_->sungetc()
                 : from_->sputbackc(traits_type::to_char_type(c));
    });
    if (!traits_type::eq_int_type(back, traits_type::eof())) --offset_;
    return back;
  }

 private:
  /// `call` into the stream's buffer; a throw leaves in_buffer_ set.
  template <typename Call>
  auto Ask(Call call) -> decltype(call()) {
    in_buffer_ = true;
    const auto result = call();
    in_buffer_ = false;
    return result;
  }

  std::streambuf* from_;  ///< not owned
  std::uint64_t offset_ = 0;
  bool ended_ = false;
  bool in_buffer_ = false;
};

/// Sets `state` on `stream` without the exception its exceptions() mask may
/// ask for: the error on its way out is the one to report.
inline void SetStateQuietly(std::ios& stream, std::ios::iostate state) noexcept {
  try {
    stream.setstate(state);
  } catch (const std::ios_base::failure&) {  // NOLINT(bugprone-empty-catch): reported by the caller
  }
}

// ---- Writing ---------------------------------------------------------------

/// What one walk of a subtree gathers before anything is written, since the
/// shape must precede the values: the shape bits (two a node in pre-order,
/// bit 0 has left and bit 1 has right, four nodes a byte from the low bits
/// up), the node count, the pre-order index of the marked node (kNone when
/// not in the subtree) and, for arithmetic values, their bytes. Owns its two
/// buffers.
class Shape {
 public:
  std::uint32_t count = 0;
  std::uint32_t mark = kNone;

  const unsigned char* bits() const noexcept { return bits_.get(); }
  std::size_t bit_bytes() const noexcept { return (static_cast<std::size_t>(count) + 3) / 4; }
  const unsigned char* values() const noexcept { return values_.get(); }

  template <bool kGatherValues, typename Node>
  bool Measure(const Node* top, const Node* mark_node, std::size_t expected) {
    using T = ValueOf<Node>;
    // Sized for `expected` nodes up front (the tree's count; a subtree's
    // size is not known), grown by doubling past it.
    constexpr std::size_t kWidth = kGatherValues ? sizeof(T) : 0;
    std::size_t capacity = expected > 0 ? expected : 64;
    bits_ = std::make_unique<unsigned char[]>(capacity / 4 + 1);
    if constexpr (kGatherValues) values_.reset(new unsigned char[capacity * kWidth]);
    std::uint32_t n = 0;
    unsigned pairs = 0;  // the shape byte being filled, from the low bits up
    // One walk, with a record of the way back (walker.h); each shape byte
    // is stored whole once its four nodes are in.
    const bool fits = PreOrderVisit(top, [&](const Node& node) {
      // A hand-linked tree may hold more nodes than any count can.
      if (n == static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return false;
      if (n == capacity) {
        Grow(bits_, capacity / 4 + 1, 2 * capacity / 4 + 1);
        if constexpr (kGatherValues) Grow(values_, capacity * kWidth, 2 * capacity * kWidth);
        capacity *= 2;
      }
      const unsigned pair = (node.left != nullptr ? 1U : 0U) | (node.right != nullptr ? 2U : 0U);
      pairs |= pair << (2 * (n % 4));
      if (n % 4 == 3) {
        bits_[n / 4] = static_cast<unsigned char>(pairs);
        pairs = 0;
      }
      if constexpr (kGatherValues) Store<T>(values_.get() + n * kWidth, node.value);
      if (&node == mark_node) mark = n;
      ++n;
      return true;
    });
    if (!fits) return false;
    if (n % 4 != 0) bits_[n / 4] = static_cast<unsigned char>(pairs);
    count = n;
    return true;
  }

 private:
  /// Fresh bytes past the first `had` are zero.
  static void Grow(std::unique_ptr<unsigned char[]>& bytes, std::size_t had, std::size_t size) {
    auto grown = std::make_unique<unsigned char[]>(size);
    std::memcpy(grown.get(), bytes.get(), had);
    bytes = std::move(grown);
  }

  std::unique_ptr<unsigned char[]> bits_;
  std::unique_ptr<unsigned char[]> values_;
};

/// One list: present or not; extra1, extra2, the item count, the items and
/// the index of `current` in the chain.
inline void PutList(Sink& sink, const LinkedList* list) {
  sink.PutByte(list != nullptr ? 1 : 0);
  if (list == nullptr) return;
  std::uint32_t items = 0;
  std::uint32_t mark = kNone;
  for (const ListEntry* entry = list->head; entry != nullptr; entry = entry->next) {
    if (entry == list->current) mark = items;
    ++items;
  }
  PutU32(sink, static_cast<std::uint32_t>(list->extra1));
  PutU32(sink, static_cast<std::uint32_t>(list->extra2));
  PutU32(sink, items);
  for (const ListEntry* entry = list->head; entry != nullptr; entry = entry->next) {
    PutU32(sink, static_cast<std::uint32_t>(entry->item));
  }
  PutU32(sink, mark);
}

/// Writes the whole format for the subtree below `top` (none: an empty tree),
/// with `current` at `mark` and the three `lists`. Arithmetic values are
/// gathered by the shape's walk; otherwise writer(out, value) writes each
/// one in a second walk. Failure shows in the stream's state, as for a
/// formatted output operation: badbit, and an exception rethrown only when
/// out.exceptions() asks for badbit.
template <typename T, typename Writer, typename Node>
std::ostream& WriteFormat(std::ostream& out, const Node* top, const Node* mark,
                          std::size_t expected, const LinkedList* const (&lists)[3],
                          Writer* writer) {
  const std::ostream::sentry sentry(out);
  if (!sentry) return out;
  try {
    constexpr bool kArithmetic = std::is_same_v<Writer, void>;
    Shape shape;
    if (!shape.Measure<kArithmetic>(top, mark, expected)) {
      out.setstate(std::ios::badbit);
      return out;
    }
    Sink sink(out.rdbuf());
    sink.Put(kMagic, sizeof kMagic);
    sink.PutByte(kVersion);
    if constexpr (kArithmetic) {
      sink.PutByte(KindOf<T>());
      sink.PutByte(sizeof(T));
    } else {
      sink.PutByte(kWritten);
      sink.PutByte(0);
    }
    PutU32(sink, shape.count);
    sink.Put(shape.bits(), shape.bit_bytes());
    if constexpr (kArithmetic) {
      sink.Put(shape.values(), static_cast<std::size_t>(shape.count) * sizeof(T));
    } else {
      // A writer's values go to the stream itself, after the bytes held so
      // far.
      bool written = true;
      PreOrderVisit(top, [&](const Node& node) {
        sink.Flush();
        if (sink.failed()) return false;
        (*writer)(out, node.value);
        written = out.good();
        return written;
      });
      if (!written) return out;
    }
    PutU32(sink, shape.mark);
    for (const LinkedList* list : lists) PutList(sink, list);
    sink.Flush();
    if (sink.failed()) out.setstate(std::ios::badbit);
  } catch (...) {
    SetStateQuietly(out, std::ios::badbit);
    if ((out.exceptions() & std::ios::badbit) != 0) throw;
  }
  return out;
}

// ---- Reading ---------------------------------------------------------------

// What one shape byte (four nodes) does to the count of open child slots:
// its change, and the lowest the count falls to after any of its nodes,
// both relative to the count before it.
struct ShapeByte {
  signed char change;
  signed char lowest;
};
constexpr std::array<ShapeByte, 256> ShapeBytes() {
  std::array<ShapeByte, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    int open = 0;
    int lowest = 0;
    for (unsigned k = 0; k < 4; ++k) {
      const unsigned pair = (byte >> (2 * k)) & 3U;
      open += -1 + static_cast<int>(pair & 1U) + static_cast<int>(pair >> 1);
      if (k == 0 || open < lowest) lowest = open;
    }
    table[byte] = {static_cast<signed char>(open), static_cast<signed char>(lowest)};
  }
  return table;
}
inline constexpr std::array<ShapeByte, 256> kShapeBytes = ShapeBytes();

// The shape bits of `count` nodes, taken in blocks that grow only as the
// input delivers them, each checked as it arrives: they must describe one
// tree of exactly `count` nodes, with the bits after the last node zero.
inline std::vector<unsigned char> TakeShape(CountingSource& source, std::uint32_t count) {
  const std::size_t total = (static_cast<std::size_t>(count) + 3) / 4;
  const std::uint64_t start = source.offset();
  std::vector<unsigned char> bits;
  // Open child slots: one for the root of a tree that has nodes, then each
  // node fills one and opens one per child it has.
  std::uint64_t open = count == 0 ? 0 : 1;
  std::uint32_t node = 0;
  while (bits.size() < total) {
    const std::size_t had = bits.size();
    const std::size_t take = std::min(std::max<std::size_t>(had, 256), total - had);
    bits.resize(had + take);
    const std::size_t got = source.TakeSome(bits.data() + had, take);
    for (const std::uint32_t end = std::min<std::uint64_t>(count, 4 * (had + got)); node < end;
         ++node) {
      // A whole byte at a time while no slot count can reach zero in it
      // (and the last node is not in it); node by node otherwise, to name
      // the node where the tree ends.
      if (node % 4 == 0 && node + 4 <= end && node + 4 < count) {
        const ShapeByte step = kShapeBytes[bits[node / 4]];
        if (static_cast<std::int64_t>(open) + step.lowest > 0) {
          open = static_cast<std::uint64_t>(static_cast<std::int64_t>(open) + step.change);
          node += 3;  // and the loop's step
          continue;
        }
      }
      const unsigned pair = (bits[node / 4] >> (2 * (node % 4))) & 3U;
      open = open - 1 + (pair & 1U) + (pair >> 1);
      if (open == 0 && node + 1 < count) {
        throw FormatError("the shape bits end the tree at node " + std::to_string(node + 1) +
                              ", but the node count is " + std::to_string(count),
                          start + node / 4);
      }
    }
    if (got != take) source.Ended("the shape bits");
  }
  if (open != 0) {
    throw FormatError("the shape bits leave " + std::to_string(open) +
                          " child slots open after the " + std::to_string(count) +
                          " nodes of the node count",
                      start + total - 1);
  }
  if (count % 4 != 0 && (bits[total - 1] >> (2 * (count % 4))) != 0) {
    throw FormatError("the shape bits after the last node are not zero", start + total - 1);
  }
  return bits;
}

// The values of arithmetic T, taken in blocks that grow only as the input
// delivers them (as the shape bits are), and the current position's index
// just after them: so the tree is built from memory, and `current` is known
// as its node is made. Only the tree's own bytes are ever taken. A bool's
// byte is checked as its node is made, unless the input ends first in a
// later block (the order in which faults are reported).
template <typename T>
class ArithmeticValues {
 public:
  static constexpr bool kMarkAhead = true;

  ArithmeticValues(CountingSource& source, std::uint32_t count)
      : source_(source), start_(source.offset()) {
    const std::size_t total = static_cast<std::size_t>(count) * sizeof(T);
    while (bytes_.size() < total) {
      const std::size_t had = bytes_.size();
      const std::size_t take = std::min(std::max<std::size_t>(had, 4096), total - had);
      bytes_.resize(had + take);
      const std::size_t got = source.TakeSome(bytes_.data() + had, take);
      if (got != take) {
        if constexpr (std::is_same_v<T, bool>) {
          for (std::uint32_t i = 0; i < had + got - (had + got) % 4096; ++i) Check(i);
        }
        source.Ended("the node values");
      }
    }
    mark_bytes_ = source.TakeSome(mark_, sizeof mark_);
  }

  T Next(std::uint32_t index) {
    if constexpr (std::is_same_v<T, bool>) Check(index);
    return Load<T>(bytes_.data() + static_cast<std::size_t>(index) * sizeof(T));
  }

  // The current position's index when all its bytes are there (kNone
  // otherwise, or when it names none): which node to make `current`.
  std::uint32_t mark_if_whole() const noexcept {
    return mark_bytes_ == sizeof mark_ ? LoadU32(mark_) : kNone;
  }
  // The index itself, once the tree is built: the input may end inside it.
  std::uint32_t TakeMark() {
    if (mark_bytes_ != sizeof mark_) source_.Ended("the current position");
    return LoadU32(mark_);
  }

 private:
  void Check(std::uint32_t index) const {
    const unsigned char byte = bytes_[index];
    if (byte > 1) {
      throw FormatError("value " + std::to_string(index) + " (a bool) is " + std::to_string(byte) +
                            ", neither 0 nor 1",
                        start_ + index);
    }
  }

  CountingSource& source_;  // not owned
  std::uint64_t start_;     // the offset of the first value
  std::vector<unsigned char> bytes_;
  unsigned char mark_[4] = {};
  std::size_t mark_bytes_ = 0;
};

/// Values from a reader, each on a stream over the same counted bytes, with
/// `in`'s flags and locale. The stream throws on badbit, so that what the
/// stream buffer throws inside the reader passes out of Read unchanged, as
/// it does outside the reader, whatever `in`'s exception mask: swallowed
/// there, it would turn into a refusal at the value's first byte.
template <typename T, typename Reader>
class ReaderValues {
 public:
  static constexpr bool kMarkAhead = false;

  ReaderValues(CountingSource& source, const std::istream& in, Reader& reader)
      : source_(source), stream_(&source), reader_(reader) {
    stream_.flags(in.flags());
    stream_.imbue(in.getloc());
    stream_.exceptions(std::ios::badbit);
  }

  T Next(std::uint32_t index) {
    const std::uint64_t start = source_.offset();
    std::optional<T> value = reader_(stream_);
    if (value.has_value() && !stream_.fail()) return std::move(*value);
    // A reader that ran into the end wanted more: the input is cut short.
    if (stream_.eof()) source_.Ended("value " + std::to_string(index));
    throw FormatError("the reader refused value " + std::to_string(index), start);
  }

 private:
  CountingSource& source_;  ///< not owned
  std::istream stream_;
  Reader& reader_;  ///< not owned
};

/// The node at pre-order index `index` (below the count) of the subtree below
/// `top`.
template <typename Node>
Node* NodeAt(Node* top, std::uint32_t index) noexcept {
  Node* found = nullptr;
  std::uint32_t i = 0;
  PreOrderVisit(top, [&](Node& node) {
    if (i++ != index) return true;
    found = &node;
    return false;
  });
  return found;
}

/// Links a tree of `count` nodes from `bits` into the empty `tree`, each node
/// made from the next value and linked before the next is made: after a throw
/// `tree` holds an ordinary partial tree, which its destructor releases.
/// `pending` holds the nodes whose right child comes after their left
/// subtree; it lives on the heap, so the call stack stays constant.
template <typename Tree, typename Values>
void BuildTree(Tree& tree, const std::vector<unsigned char>& bits, std::uint32_t count,
               Values& values, std::uint32_t mark) {
  using Node = typename Tree::Node;
  std::vector<Node*> pending;
  Node* parent = nullptr;
  Node* Node::*slot = &Node::left;
  for (std::uint32_t i = 0; i < count; ++i) {
    Node* node = tree.NewNode(values.Next(i));
    if (parent == nullptr) {
      tree.root = node;
    } else {
      node->parent = parent;
      parent->*slot = node;
    }
    ++tree.count;
    if (i == mark) tree.current = node;
    const unsigned pair = (bits[i / 4] >> (2 * (i % 4))) & 3U;
    if ((pair & 1U) != 0) {
      if ((pair & 2U) != 0) pending.push_back(node);
      parent = node;
      slot = &Node::left;
    } else if ((pair & 2U) != 0) {
      parent = node;
      slot = &Node::right;
    } else if (!pending.empty()) {
      parent = pending.back();
      pending.pop_back();
      slot = &Node::right;
    }
  }
}

// `index`, taken at `at`, names one of `size` items or none.
inline void CheckIndex(std::uint32_t index, std::uint32_t size, const char* what,
                       std::uint64_t at) {
  if (index != kNone && index >= size) {
    throw FormatError(std::string(what) + " " + std::to_string(index) + " is out of range for " +
                          std::to_string(size),
                      at);
  }
}
inline std::uint32_t TakeIndex(CountingSource& source, std::uint32_t size, const char* what,
                               const char* section) {
  const std::uint64_t at = source.offset();
  const std::uint32_t index = source.TakeU32(section);
  CheckIndex(index, size, what, at);
  return index;
}

/// One list as PutList wrote it, or none when it was absent; `index` is 0,
/// 1 or 2.
inline std::unique_ptr<LinkedList> TakeList(CountingSource& source, int index) {
  static constexpr const char* kFields[] = {"the fields of list 1", "the fields of list 2",
                                            "the fields of list 3"};
  static constexpr const char* kItems[] = {"the items of list 1", "the items of list 2",
                                           "the items of list 3"};
  static constexpr const char* kCursor[] = {"list 1: current position", "list 2: current position",
                                            "list 3: current position"};
  const std::uint64_t at = source.offset();
  const unsigned char present = source.TakeByte(kFields[index]);
  if (present > 1) {
    throw FormatError("list " + std::to_string(index + 1) + ": its presence byte is " +
                          std::to_string(present) + ", neither 0 nor 1",
                      at);
  }
  if (present == 0) return nullptr;
  auto list = std::make_unique<LinkedList>();
  list->extra1 = static_cast<std::int32_t>(source.TakeU32(kFields[index]));
  list->extra2 = static_cast<std::int32_t>(source.TakeU32(kFields[index]));
  const std::uint32_t items = source.TakeU32(kFields[index]);
  // Entries are made as their items arrive, so a count the input does not
  // hold costs nothing.
  ListEntry** tail = &list->head;
  for (std::uint32_t i = 0; i < items; ++i) {
    const auto item = static_cast<std::int32_t>(source.TakeU32(kItems[index]));
    *tail = new ListEntry(item, nullptr);
    tail = &(*tail)->next;
  }
  const std::uint32_t mark = TakeIndex(source, items, kCursor[index], kFields[index]);
  if (mark != kNone) {
    list->current = list->head;
    for (std::uint32_t i = 0; i < mark; ++i) list->current = list->current->next;
  }
  return list;
}

/// Reads the whole format into a tree with `allocator`. MakeValues(source, count)
/// gives the object whose Next(index) makes each value. On any throw the
/// stream is left failed (with eofbit too when the input ran out) and
/// nothing read so far is kept. A tree with a summary policy has its
/// summaries computed from the values read (the format holds none).
template <typename Tree, typename MakeValues>
Tree ReadFormat(std::istream& in, const typename Tree::allocator_type& allocator,
                unsigned char kind, unsigned char width, MakeValues make_values) {
  const std::istream::sentry sentry(in, true);
  if (!sentry) throw FormatError("the stream is not ready to read from", 0);
  CountingSource source(in.rdbuf());
  try {
    for (std::size_t i = 0; i < sizeof kMagic; ++i) {
      if (source.TakeByte("the magic bytes") != kMagic[i]) {
        throw FormatError("bad magic bytes: the input is not a saved binary tree", i);
      }
    }
    const unsigned char version = source.TakeByte("the header");
    if (version != kVersion) {
      throw FormatError("unknown format version " + std::to_string(version), 4);
    }
    const unsigned char saved_kind = source.TakeByte("the header");
    const unsigned char saved_width = source.TakeByte("the header");
    if (saved_kind > kFloating) {
      throw FormatError("unknown value kind " + std::to_string(saved_kind), 5);
    }
    if (!WidthFits(saved_kind, saved_width)) {
      throw FormatError("the width byte is " + std::to_string(saved_width) + ", which " +
                            KindName(saved_kind) + " never have",
                        6);
    }
    if (saved_kind != kind || saved_width != width) {
      std::string fault = "the file holds " + Describe(saved_kind, saved_width);
      if (saved_kind == kWritten) {
        fault += ", which only a Read with a reader takes; this Read takes ";
      } else if (kind == kWritten) {
        fault += ", which Read takes without a reader; this Read has a reader, which takes ";
      } else {
        fault += "; this tree's type reads ";
      }
      throw FormatError(fault + Describe(kind, width), saved_kind != kind ? 5 : 6);
    }
    const std::uint32_t count = source.TakeU32("the node count");
    constexpr auto kMaximum = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    if (count > kMaximum) {
      throw FormatError("node count " + std::to_string(count) + " is above the maximum " +
                            std::to_string(kMaximum),
                        7);
    }
    const std::vector<unsigned char> bits = TakeShape(source, count);

    Tree tree(allocator);
    {
      auto values = make_values(source, count);
      if constexpr (decltype(values)::kMarkAhead) {
        BuildTree(tree, bits, count, values, values.mark_if_whole());
        CheckIndex(values.TakeMark(), count, "current position", source.offset() - 4);
      } else {
        // A reader's values end where it stops, so the index comes after
        // the tree is built, and its node is found by a walk.
        BuildTree(tree, bits, count, values, kNone);
        const std::uint32_t mark =
            TakeIndex(source, count, "current position", "the current position");
        if (mark != kNone) tree.current = NodeAt(tree.root, mark);
      }
    }
    using Summary = typename Tree::summary_policy;
    if constexpr (!std::is_same_v<Summary, NoSummary>) ResummarizeSubtree<Summary>(tree.root);

    std::unique_ptr<LinkedList> lists[3];
    for (int i = 0; i < 3; ++i) lists[i] = TakeList(source, i);
    tree.auxList1 = lists[0].release();
    tree.auxList2 = lists[1].release();
    tree.auxList3 = lists[2].release();
    return tree;
  } catch (...) {
    // As an input function does: eofbit where the input ran out, badbit
    // where its stream buffer threw.
    SetStateQuietly(in, std::ios::failbit |
                            (source.ended() ? std::ios::eofbit : std::ios::goodbit) |
                            (source.buffer_threw() ? std::ios::badbit : std::ios::goodbit));
    throw;
  }
}

template <typename Tree>
Tree ReadArithmetic(std::istream& in, const typename Tree::allocator_type& allocator) {
  using T = typename Tree::value_type;
  return ReadFormat<Tree>(in, allocator, KindOf<T>(), sizeof(T),
                          [](CountingSource& source, std::uint32_t count) {
                            return ArithmeticValues<T>(source, count);
                          });
}

}  // namespace format
}  // namespace detail

/// Writes `tree`: its shape, values, `current` and lists, in the format of
/// README.md ("Saving and loading a tree"). Values of arithmetic T only (for
/// other types pass a writer). Failure shows in the stream's state, as for
/// operator<<. Constant stack; one walk gathers the shape and the values
/// first (the shape comes before the values), which costs a quarter byte
/// and sizeof(T) bytes per node while it writes.
template <typename T, typename A, typename S>
std::ostream& Write(std::ostream& out, const BinaryTree<T, A, S>& tree) {
  namespace f = detail::format;
  const LinkedList* const lists[3] = {tree.auxList1, tree.auxList2, tree.auxList3};
  return f::WriteFormat<T, void>(out, tree.root, tree.current, static_cast<std::size_t>(tree.count),
                                 lists, nullptr);
}

/// Writes the subtree below `top` (none: an empty tree) as a tree of its own,
/// with no `current` and no lists; `top` is a TreeNode or a SummaryNode.
template <typename N, detail::IfNode<N> = 0>
std::ostream& Write(std::ostream& out, const N* top) {
  namespace f = detail::format;
  const LinkedList* const lists[3] = {nullptr, nullptr, nullptr};
  return f::WriteFormat<detail::ValueOf<N>, void>(out, top, static_cast<const N*>(nullptr), 0,
                                                  lists, nullptr);
}

///@{
/// The same for any T: writer(out, value) writes each value in pre-order
/// and signals failure through the stream's state; whatever it writes is the
/// value's bytes, which the reader given to Read must take back exactly.
template <typename T, typename A, typename S, typename Writer>
std::ostream& Write(std::ostream& out, const BinaryTree<T, A, S>& tree, Writer&& writer) {
  namespace f = detail::format;
  using Node = typename BinaryTree<T, A, S>::Node;
  const LinkedList* const lists[3] = {tree.auxList1, tree.auxList2, tree.auxList3};
  return f::WriteFormat<T>(out, static_cast<const Node*>(tree.root),
                           static_cast<const Node*>(tree.current),
                           static_cast<std::size_t>(tree.count), lists, &writer);
}
template <typename N, typename Writer, detail::IfNode<N> = 0>
std::ostream& Write(std::ostream& out, const N* top, Writer&& writer) {
  namespace f = detail::format;
  const LinkedList* const lists[3] = {nullptr, nullptr, nullptr};
  return f::WriteFormat<detail::ValueOf<N>>(out, top, static_cast<const N*>(nullptr), 0, lists,
                                            &writer);
}
///@}

///@{
/// Reads one tree that Write wrote, of arithmetic T, with nodes from
/// `allocator`, and leaves the stream just after its bytes. The values'
/// bytes are held while the nodes are made (sizeof(T) a node, as they
/// arrive), so that `current` is known as its node is made. Throws
/// FormatError on malformed input, leaving the stream failed and nothing
/// allocated; what allocating or making a value throws passes out as it is,
/// and so does what the stream's buffer throws, with badbit set on the
/// stream, whatever its exceptions() mask.
template <typename T, typename A,
          typename = std::enable_if_t<!std::is_invocable_v<const A&, std::istream&>>>
[[nodiscard]] BinaryTree<T, A> Read(std::istream& in, const A& allocator) {
  return detail::format::ReadArithmetic<BinaryTree<T, A>>(in, allocator);
}
template <typename T>
[[nodiscard]] BinaryTree<T> Read(std::istream& in) {
  return detail::format::ReadArithmetic<BinaryTree<T>>(in, std::allocator<T>());
}
///@}

///@{
/// The same for any T: reader(stream) -> std::optional<T> takes one value's
/// bytes from `stream` (a stream over the same input that counts what is
/// taken; it has `in`'s flags and locale, and badbit in its exceptions(), so
/// that what the stream's buffer throws passes out as it is) and returns
/// none, or sets failbit, for bytes it refuses, which Read reports as a
/// FormatError at the value's first byte; one that runs into the end of the
/// input (eofbit) gets "the input ends inside value N", at the end.
template <typename T, typename A, typename Reader>
[[nodiscard]] BinaryTree<T, A> Read(std::istream& in, const A& allocator, Reader&& reader) {
  namespace f = detail::format;
  return f::ReadFormat<BinaryTree<T, A>>(
      in, allocator, f::kWritten, 0, [&](f::CountingSource& source, std::uint32_t /*count*/) {
        return f::ReaderValues<T, std::remove_reference_t<Reader>>(source, in, reader);
      });
}
template <typename T, typename Reader,
          typename = std::enable_if_t<std::is_invocable_v<Reader&, std::istream&>>>
[[nodiscard]] BinaryTree<T> Read(std::istream& in, Reader&& reader) {
  return Read<T>(in, std::allocator<T>(), std::forward<Reader>(reader));
}
///@}

///@{
/// Reads one tree as Read does into `tree`, of any summary policy, with
/// nodes from its allocator: on success `tree` holds the tree, `current` and
/// lists read, and what it held before is released; on a throw `tree` is
/// unchanged. A policy's summaries are computed from the values read (the
/// format holds none, whatever policy wrote it). The second form takes a
/// reader, as above.
template <typename T, typename A, typename S>
void Read(std::istream& in, BinaryTree<T, A, S>& tree) {
  BinaryTree<T, A, S> read =
      detail::format::ReadArithmetic<BinaryTree<T, A, S>>(in, tree.get_allocator());
  tree.swap(read);
}
template <typename T, typename A, typename S, typename Reader>
void Read(std::istream& in, BinaryTree<T, A, S>& tree, Reader&& reader) {
  namespace f = detail::format;
  BinaryTree<T, A, S> read = f::ReadFormat<BinaryTree<T, A, S>>(
      in, tree.get_allocator(), f::kWritten, 0,
      [&](f::CountingSource& source, std::uint32_t /*count*/) {
        return f::ReaderValues<T, std::remove_reference_t<Reader>>(source, in, reader);
      });
  tree.swap(read);
}
///@}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_SERIALIZE_H_
#endif  // BINARY_TREE_EXCEPTIONS_ON (binary_tree/serialize.h)
// ---- end of binary_tree/serialize.h

#if !BINARY_TREE_EXCEPTIONS_ON
#error "the text forms report malformed input by throwing FormatError: they need exceptions"
#endif

BINARY_TREE_NAMESPACE_BEGIN

// A FormatError of a text form: offset() counts bytes from where the reader
// began, line() and column() count from 1 (a column in bytes). what() names
// the fault, the line and column, and the byte offset.
class TextFormatError : public FormatError {
 public:
  TextFormatError(const std::string& fault, std::uint64_t offset, std::uint64_t line,
                  std::uint64_t column)
      : FormatError(
            fault + " at line " + std::to_string(line) + ", column " + std::to_string(column),
            offset),
        line_(line),
        column_(column) {}

  std::uint64_t line() const noexcept { return line_; }
  std::uint64_t column() const noexcept { return column_; }

 private:
  std::uint64_t line_;
  std::uint64_t column_;
};

namespace detail {
namespace text {

// A string in the quoted form from `in`'s stream buffer, taking exactly its
// bytes; none (with failbit on `in`) for anything else.
inline std::optional<std::string> ReadQuoted(std::istream& in) {
  using Traits = std::char_traits<char>;
  std::streambuf* const from = in.rdbuf();
  const auto refuse = [&] {
    in.setstate(std::ios::failbit);
    return std::optional<std::string>();
  };
  const auto next = [&]() -> int {
    const Traits::int_type c = from->sbumpc();
    return Traits::eq_int_type(c, Traits::eof()) ? -1 : static_cast<unsigned char>(c);
  };
  const auto hex = [](int c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (Traits::eq_int_type(from->sgetc(), Traits::eof()) || from->sgetc() != '"') return refuse();
  from->sbumpc();
  std::string value;
  for (;;) {
    const int c = next();
    if (c < 0) return refuse();
    if (c == '"') return value;
    if (c == '\\') {
      const int escape = next();
      switch (escape) {
        case '"':
        case '\\':
          value += static_cast<char>(escape);
          break;
        case 'n':
          value += '\n';
          break;
        case 't':
          value += '\t';
          break;
        case 'r':
          value += '\r';
          break;
        case 'x': {
          const int high = hex(next());
          if (high < 0) return refuse();
          const int low = hex(next());
          if (low < 0) return refuse();
          value += static_cast<char>(high * 16 + low);
          break;
        }
        default:
          return refuse();
      }
    } else if (c < 0x20 || c == 0x7F) {
      return refuse();
    } else if (c < 0x80) {
      value += static_cast<char>(c);
    } else {
      // A raw multibyte sequence must be valid UTF-8, C1 controls aside.
      unsigned char sequence[4] = {static_cast<unsigned char>(c)};
      std::size_t have = 1;
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      while (have < length) {
        const Traits::int_type more = from->sgetc();
        if (Traits::eq_int_type(more, Traits::eof())) return refuse();
        const auto byte = static_cast<unsigned char>(Traits::to_char_type(more));
        if (byte < 0x80U || byte > 0xBFU) break;
        sequence[have++] = byte;
        from->sbumpc();
      }
      if (have != length || Utf8Length(sequence, have) != length || IsC1Control(sequence, length)) {
        return refuse();
      }
      value.append(reinterpret_cast<const char*>(sequence), have);
    }
  }
}

// A decimal integer: an optional `-` (for signed T) and digits, without
// leading zeros, that fits T; taken from `in`'s stream buffer up to the
// first byte that is no digit, which stays unread.
template <typename T>
std::optional<T> ReadInteger(std::istream& in) {
  using Traits = std::char_traits<char>;
  using Wide = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
  std::streambuf* const from = in.rdbuf();
  const auto refuse = [&] {
    in.setstate(std::ios::failbit);
    return std::optional<T>();
  };
  const auto peek = [&]() -> int {
    const Traits::int_type c = from->sgetc();
    return Traits::eq_int_type(c, Traits::eof()) ? -1 : static_cast<unsigned char>(c);
  };
  bool negative = false;
  if constexpr (std::is_signed_v<T>) {
    if (peek() == '-') {
      negative = true;
      from->sbumpc();
    }
  }
  if (peek() < '0' || peek() > '9') return refuse();
  const bool zero = peek() == '0';
  // The magnitude, kept below the largest the type allows on this side.
  using Magnitude = unsigned long long;
  const Magnitude limit = negative
                              ? static_cast<Magnitude>(-(std::numeric_limits<T>::min() + 1)) + 1
                              : static_cast<Magnitude>(std::numeric_limits<T>::max());
  Magnitude magnitude = 0;
  int digits = 0;
  while (peek() >= '0' && peek() <= '9') {
    const auto digit = static_cast<Magnitude>(peek() - '0');
    if (magnitude > (limit - digit) / 10) return refuse();
    magnitude = magnitude * 10 + digit;
    ++digits;
    from->sbumpc();
  }
  if (zero && (digits > 1 || negative)) return refuse();
  if (negative) {
    return static_cast<T>(-static_cast<Wide>(magnitude - 1) - 1);
  }
  return static_cast<T>(magnitude);
}

// T's value read as the top says.
template <typename T>
struct DefaultParse {
  static_assert(std::is_arithmetic_v<T> || std::is_same_v<T, std::string>,
                "a text reader without a parse function reads arithmetic values and std::string; "
                "pass parse(std::istream&) -> std::optional<T>");
  std::optional<T> operator()(std::istream& in) const {
    if constexpr (std::is_same_v<T, std::string>) {
      return ReadQuoted(in);
    } else if constexpr (std::is_same_v<T, bool>) {
      const std::optional<int> bit = ReadInteger<int>(in);
      if (!bit.has_value() || *bit > 1 || *bit < 0) {
        in.setstate(std::ios::failbit);
        return std::nullopt;
      }
      return *bit == 1;
    } else if constexpr (std::is_integral_v<T>) {
      return ReadInteger<T>(in);
    } else {
      T value{};
      if (!(in >> value)) return std::nullopt;
      return value;
    }
  }
};

// Where a reader is: bytes from its start, and line and column from 1.
struct Position {
  std::uint64_t offset = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

// The stream buffer a text reader reads through: exactly what is asked of
// the stream's own buffer, nothing ahead, counting bytes, lines and columns
// for the errors. A parse function's values come through it too, on a
// stream of its own. Owns nothing.
class TextSource : public std::streambuf {
 public:
  explicit TextSource(std::streambuf* from) noexcept : from_(from) {}

  const Position& position() const noexcept { return at_; }
  bool ended() const noexcept { return ended_; }

  // The next byte without taking it, or -1 at the end.
  int Peek() {
    const int_type c = from_->sgetc();
    return traits_type::eq_int_type(c, traits_type::eof()) ? -1
                                                           : traits_type::to_char_type(c) & 0xFF;
  }
  // Takes the next byte, which Peek has shown.
  void Skip() { Count(from_->sbumpc()); }

  [[noreturn]] void Fail(const std::string& fault) const { FailAt(fault, at_); }
  [[noreturn]] void FailAt(const std::string& fault, const Position& at) const {
    throw TextFormatError(fault, at.offset, at.line, at.column);
  }
  // The fault of an unexpected byte, or of the end where `wanted` was due.
  [[noreturn]] void Unexpected(const char* wanted) {
    const int c = Peek();
    if (c < 0) {
      ended_ = true;
      Fail(std::string("the input ends where ") + wanted + " was expected");
    }
    Fail(std::string("expected ") + wanted + ", found " + Describe(c));
  }
  static std::string Describe(int c) {
    if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    std::string hex = "byte 0x";
    hex += "0123456789ABCDEF"[(c >> 4) & 0xF];
    hex += "0123456789ABCDEF"[c & 0xF];
    return hex;
  }
  // Takes `literal` whole, or fails naming `wanted`.
  void Expect(const char* literal, const char* wanted) {
    for (const char* at = literal; *at != '\0'; ++at) {
      if (Peek() != static_cast<unsigned char>(*at)) Unexpected(wanted);
      Skip();
    }
  }

 protected:
  int_type underflow() override { return from_->sgetc(); }
  int_type uflow() override {
    const int_type c = from_->sbumpc();
    Count(c);
    return c;
  }
  std::streamsize xsgetn(char* to, std::streamsize n) override {
    std::streamsize got = 0;
    while (got < n) {
      const int_type c = uflow();
      if (traits_type::eq_int_type(c, traits_type::eof())) break;
      to[got++] = traits_type::to_char_type(c);
    }
    return got;
  }
  std::streamsize showmanyc() override { return from_->in_avail(); }
  int_type pbackfail(int_type c) override {
    const int_type back = traits_type::eq_int_type(c, traits_type::eof())
                              ? from_->sungetc()
                              : from_->sputbackc(traits_type::to_char_type(c));
    if (!traits_type::eq_int_type(back, traits_type::eof())) {
      --at_.offset;
      if (traits_type::to_char_type(back) == '\n') {
        --at_.line;
        at_.column = previous_column_;
      } else {
        --at_.column;
      }
    }
    return back;
  }

 private:
  void Count(int_type c) noexcept {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      ended_ = true;
      return;
    }
    ++at_.offset;
    if (traits_type::to_char_type(c) == '\n') {
      ++at_.line;
      previous_column_ = at_.column;
      at_.column = 1;
    } else {
      ++at_.column;
    }
  }

  std::streambuf* from_;  // not owned
  Position at_;
  std::uint64_t previous_column_ = 1;
  bool ended_ = false;
};

// The stream a parse function reads one value from: over `source`, with the
// classic locale and no skipping of white space.
class ValueStream : public std::istream {
 public:
  explicit ValueStream(TextSource& source) : std::istream(&source) {
    imbue(std::locale::classic());
    unsetf(std::ios::skipws);
  }
};

// Runs `read(source)` over `in`'s stream buffer and returns what it gives.
// On any throw `in` is left failed (with eofbit too when the input ran out)
// and the exception goes on.
template <typename Read>
auto ReadTextForm(std::istream& in, Read&& read) {
  const std::istream::sentry sentry(in, true);
  if (!sentry) throw FormatError("the stream is not ready to read from", 0);
  TextSource source(in.rdbuf());
  return UndoingOnThrow([&] { return read(source); },
                        [&] {
                          format::SetStateQuietly(in, source.ended()
                                                          ? std::ios::failbit | std::ios::eofbit
                                                          : std::ios::failbit);
                        });
}

// Reads one value with `parse` at `source`'s position: a refusal (none, or
// the value stream failed) is a TextFormatError at the value's first byte.
template <typename T, typename Parse>
T ParseValue(TextSource& source, ValueStream& values, Parse& parse) {
  const Position start = source.position();
  std::optional<T> value = parse(static_cast<std::istream&>(values));
  if (!value.has_value() || values.fail()) {
    values.clear();
    if (source.position().offset == start.offset) source.Unexpected("a value");
    source.FailAt("the value here is not readable", start);
  }
  return std::move(*value);
}

}  // namespace text
}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_TEXT_IO_H_
#endif  // BINARY_TREE_EXCEPTIONS_ON (binary_tree/detail/text_io.h)
// ---- end of binary_tree/detail/text_io.h
#endif

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {
namespace text {

// How many nodes ahead in a level the level-order writer starts loading.
inline constexpr std::size_t kAhead = 16;

template <typename Node, typename Label>
bool WriteLevels(TextSink& sink, const Node* top, Label& label) {
  sink.Put('[');
  if (top != nullptr) {
    Labels<Label> labels(label);
    if (!labels.Put(sink, top->value)) return false;
    std::vector<const Node*> level{top};
    std::vector<const Node*> next;
    // Nulls seen and not yet written: written before the next value, and
    // dropped at the end.
    std::uint64_t nulls = 0;
    while (!level.empty() && !sink.stopped()) {
      const std::size_t width = level.size();
      for (std::size_t i = 0; i < width; ++i) {
        // The nodes of a level lie anywhere in memory: their loads start a
        // few nodes ahead, and their children's once their links are in.
        if (i + kAhead < width) {
          Prefetch(level[i + kAhead]);
          const Node* const soon = level[i + kAhead / 2];
          Prefetch(soon->left);
          Prefetch(soon->right);
        }
        const Node* const node = level[i];
        for (const Node* child : {node->left, node->right}) {
          if (child == nullptr) {
            ++nulls;
            continue;
          }
          for (; nulls > 0 && !sink.stopped(); --nulls) sink.Write(",null");
          sink.Put(',');
          if (!labels.Put(sink, child->value)) return false;
          next.push_back(child);
        }
      }
      level.swap(next);
      next.clear();
    }
  }
  sink.Put(']');
  return true;
}

#if BINARY_TREE_EXCEPTIONS_ON
inline bool IsSpace(int c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline void SkipSpace(TextSource& source) {
  while (IsSpace(source.Peek())) source.Skip();
}

template <typename T, typename A, typename S, typename Parse>
void ReadLevels(TextSource& source, BinaryTree<T, A, S>& tree, Parse& parse) {
  using Node = typename BinaryTree<T, A, S>::Node;
  ValueStream values(source);
  source.Expect("[", "'[' to open the list");
  SkipSpace(source);
  if (source.Peek() == ']') {
    source.Skip();
    return;
  }
  if (source.Peek() == 'n') source.Fail("the root is null; the empty tree is []");
  Node* const root = tree.EmplaceRoot(ParseValue<T>(source, values, parse));
  // The nodes whose children come next, in order: `level` from `at` on,
  // then `next`; the child slot to fill is `level[at]`'s left or right.
  std::vector<Node*> level{root};
  std::vector<Node*> next;
  std::size_t at = 0;
  bool left = true;
  for (;;) {
    SkipSpace(source);
    if (source.Peek() == ']') {
      source.Skip();
      break;
    }
    source.Expect(",", "',' or ']'");
    SkipSpace(source);
    if (at == level.size()) {
      if (next.empty()) {
        source.Fail("more items than the nodes before them have child slots");
      }
      level.swap(next);
      next.clear();
      at = 0;
    }
    Node* const parent = level[at];
    if (source.Peek() == 'n') {
      source.Expect("null", "a value or null");
    } else {
      T value = ParseValue<T>(source, values, parse);
      next.push_back(nullptr);  // room first: nothing is linked if it cannot be had
      next.back() = left ? tree.EmplaceLeft(parent, std::move(value))
                         : tree.EmplaceRight(parent, std::move(value));
    }
    if (!left) ++at;
    left = !left;
  }
  tree.current = tree.root;
}

/// One level-order list, as a new Tree with nodes from `allocator`.
template <typename Tree, typename Parse>
Tree ReadLevelOrderTree(std::istream& in, const typename Tree::allocator_type& allocator,
                        Parse& parse) {
  return ReadTextForm(in, [&](TextSource& source) {
    Tree tree(allocator);
    ReadLevels(source, tree, parse);
    return tree;
  });
}

#endif  // BINARY_TREE_EXCEPTIONS_ON

}  // namespace text
}  // namespace detail

///@{
/// Writes `tree` as its level-order list; `label(text, value)` writes each
/// value (by default as labels.h says). A formatted output function, as
/// WriteText is (a width pads the whole list).
template <typename T, typename A, typename S, typename Label>
std::ostream& WriteLevelOrder(std::ostream& out, const BinaryTree<T, A, S>& tree, Label label) {
  const typename BinaryTree<T, A, S>::Node* const top = tree.root;
  return detail::text::WriteTextForm(
      out, std::numeric_limits<std::uint64_t>::max(),
      [&](detail::text::TextSink& sink) { return detail::text::WriteLevels(sink, top, label); });
}
template <typename T, typename A, typename S>
std::ostream& WriteLevelOrder(std::ostream& out, const BinaryTree<T, A, S>& tree) {
  detail::text::RequireDefaultLabel<T>();
  return WriteLevelOrder(out, tree, detail::text::DefaultLabel());
}
///@}
///@{
/// The subtree below `top` (none: `[]`) as a tree of its own; `top` is a
/// TreeNode or a SummaryNode.
template <typename N, typename Label, detail::IfNode<N> = 0>
std::ostream& WriteLevelOrder(std::ostream& out, const N* top, Label label) {
  return detail::text::WriteTextForm(
      out, std::numeric_limits<std::uint64_t>::max(),
      [&](detail::text::TextSink& sink) { return detail::text::WriteLevels(sink, top, label); });
}
template <typename N, detail::IfNode<N> = 0>
std::ostream& WriteLevelOrder(std::ostream& out, const N* top) {
  detail::text::RequireDefaultLabel<detail::ValueOf<N>>();
  return WriteLevelOrder(out, top, detail::text::DefaultLabel());
}
///@}

#if BINARY_TREE_EXCEPTIONS_ON
///@{
/// Reads one level-order list with nodes from `allocator`; parse as for
/// ReadText (text.h). The tree read has `current` on its root.
template <typename T, typename A, typename Parse>
BinaryTree<T, A> ReadLevelOrder(std::istream& in, const A& allocator, Parse parse) {
  return detail::text::ReadLevelOrderTree<BinaryTree<T, A>>(in, allocator, parse);
}
template <typename T, typename A,
          typename = std::enable_if_t<!std::is_invocable_v<const A&, std::istream&>>>
BinaryTree<T, A> ReadLevelOrder(std::istream& in, const A& allocator) {
  return ReadLevelOrder<T, A>(in, allocator, detail::text::DefaultParse<T>());
}
template <typename T, typename Parse,
          typename = std::enable_if_t<std::is_invocable_v<Parse&, std::istream&>>>
BinaryTree<T> ReadLevelOrder(std::istream& in, Parse parse) {
  return ReadLevelOrder<T>(in, std::allocator<T>(), std::move(parse));
}
template <typename T>
BinaryTree<T> ReadLevelOrder(std::istream& in) {
  return ReadLevelOrder<T>(in, std::allocator<T>(), detail::text::DefaultParse<T>());
}
///@}
///@{
/// Reads one list into `tree`, of any summary policy, as ReadText(in, tree)
/// does (text.h): `tree` unchanged on a throw.
template <typename T, typename A, typename S, typename Parse>
void ReadLevelOrder(std::istream& in, BinaryTree<T, A, S>& tree, Parse parse) {
  BinaryTree<T, A, S> read =
      detail::text::ReadLevelOrderTree<BinaryTree<T, A, S>>(in, tree.get_allocator(), parse);
  tree.swap(read);
}
template <typename T, typename A, typename S>
void ReadLevelOrder(std::istream& in, BinaryTree<T, A, S>& tree) {
  ReadLevelOrder(in, tree, detail::text::DefaultParse<T>());
}
///@}
#endif  // BINARY_TREE_EXCEPTIONS_ON

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_LEVEL_ORDER_TEXT_H_
// ---- end of binary_tree/level_order_text.h

// ---- binary_tree/text.h
/// @file
/// The bracket form of a tree: one line, one string per tree, for logs,
/// fixtures and failing tests.
///
/// @code
///   tree  := "()" | node
///   node  := "(" value ")" | "(" value " " child " " child ")"
///   child := "()" | node
/// @endcode
///
/// A leaf is `(v)`, a missing child `()`: the tree with root 1, children 2
/// and 3, and 4 as 2's right child is `(1 (2 () (4)) (3))`; the empty tree is
/// `()`. Values are written as labels.h and parsed as text_io.h says (or by the label and
/// parse functions given); a label must not write text its parse cannot take
/// back, or the form does not read back.
///
/// @code
///   WriteText(std::cout, tree);                   // (1 (2 () (4)) (3))
///   auto tree = ReadText<int>(in);                // the tree `in` holds next
///   std::cout << tree;                            // the same, cut past kPrintedTextLimit
///   std::cout << Subtree(tree.root->left);        // one subtree
///   ReadText(in, policy_tree);                    // into a tree of any summary policy
/// @endcode
///
/// Every writer takes a tree of any summary policy, or a TreeNode or
/// SummaryNode for a subtree; the summaries are not written. ReadText<T>
/// returns a tree without a policy; ReadText(in, tree) reads into `tree`.
///
/// Reading: exactly one tree is taken from the stream, byte by byte, and what
/// follows stays there. Only the canonical form is accepted (single spaces;
/// `(v () ())` is refused since a leaf is `(v)`). Malformed text throws
/// TextFormatError (a FormatError, see text_io.h) with the byte offset, line
/// and column, leaving the stream failed and nothing allocated; memory grows
/// only as text arrives. The tree read has `current` on its root.
///
/// Writing is a formatted output function: nothing unless `out` is good,
/// failbit when a label fails its stream, badbit when the stream buffer
/// refuses output; exceptions as dot.h describes. A width set on `out`
/// (std::setw) pads the whole form, then is reset, as the standard inserters
/// do. A T without operator<< needs a label function: without one the
/// writers do not compile, and say so. Writing needs no exceptions (the
/// readers do). Both directions run at constant stack at any depth, writing
/// on the walker's tour (detail/walker.h), reading by the parent links.
///
/// In GoogleTest: PrintTo prints a tree in this form, cut as operator<< cuts
/// it, and EXPECT_EQ(a, b) adds where the two first differ (difference.h).
/// As with any PrintTo, every test file that prints a given tree type must
/// include this header, or the files disagree about how it prints.
#ifndef BINARY_TREE_TEXT_H_
#define BINARY_TREE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

#if BINARY_TREE_EXCEPTIONS_ON
#endif

BINARY_TREE_NAMESPACE_BEGIN

/// How much of a tree operator<< (and PrintTo) writes: the first 200
/// characters of its bracket form, then `...` when there is more.
inline constexpr std::uint64_t kPrintedTextLimit = 200;

namespace detail {
namespace text {

/// The bracket form of the subtree below `top` into `sink`. False when a
/// label failed. Stops early once the sink has stopped taking text.
template <typename Node, typename Label>
bool WriteBrackets(TextSink& sink, const Node* top, Label& label) {
  if (top == nullptr) {
    sink.Write("()");
    return true;
  }
  Labels<Label> labels(label);
  bool labels_ok = true;
  TourVisit<true, true, true>(top, [&](TourEvent event, const Node& node, std::size_t) {
    if (event == TourEvent::kEnter) {
      sink.Put('(');
      if (!labels.Put(sink, node.value)) {
        labels_ok = false;
        return TourAnswer::kStop;
      }
      if (node.left != nullptr) sink.Put(' ');
    } else if (event == TourEvent::kBetween) {
      // A leaf is `(v)`; a missing child beside a present one is `()`.
      if (node.left == nullptr) {
        if (node.right != nullptr) sink.Write(" () ");
      } else {
        sink.Write(node.right != nullptr ? " " : " ()");
      }
    } else {
      sink.Put(')');
    }
    return sink.stopped() ? TourAnswer::kStop : TourAnswer::kContinue;
  });
  return labels_ok;
}

#if BINARY_TREE_EXCEPTIONS_ON
/// Reads one tree in the bracket form into the empty `tree`, each node
/// linked as soon as its value is read, so that a throw leaves an ordinary
/// partial tree for `tree`'s destructor to release.
template <typename T, typename A, typename S, typename Parse>
void ReadBrackets(TextSource& source, BinaryTree<T, A, S>& tree, Parse& parse) {
  using Node = typename BinaryTree<T, A, S>::Node;
  ValueStream values(source);
  source.Expect("(", "'(' to open the tree");
  if (source.Peek() == ')') {
    source.Skip();
    return;
  }
  Node* node = tree.EmplaceRoot(ParseValue<T>(source, values, parse));
  // Where `node` stands: its value read, its left side read, or both sides.
  enum class Phase { kValue, kLeft, kRight } phase = Phase::kValue;
  // Opens a child on the side after `phase`, or takes `()`; true when a
  // node was made (and `node` moved down to it).
  const auto child = [&](bool left) {
    source.Expect("(", "'(' to open a child");
    if (source.Peek() == ')') {
      source.Skip();
      return false;
    }
    T value = ParseValue<T>(source, values, parse);
    node =
        left ? tree.EmplaceLeft(node, std::move(value)) : tree.EmplaceRight(node, std::move(value));
    return true;
  };
  for (;;) {
    if (phase == Phase::kValue) {
      if (source.Peek() == ')') {
        source.Skip();
      } else {
        source.Expect(" ", "')' or ' ' after the value");
        phase = child(true) ? Phase::kValue : Phase::kLeft;
        continue;
      }
    } else if (phase == Phase::kLeft) {
      source.Expect(" ", "' ' before the right child");
      const bool had_left = node->left != nullptr;
      if (child(false)) {
        phase = Phase::kValue;
        continue;
      }
      if (!had_left) source.Fail("a leaf is written (v), not (v () ())");
      source.Expect(")", "')' to close the node");
    } else {
      source.Expect(")", "')' to close the node");
    }
    // `node` is closed: on to its parent, past the side it was on.
    if (node == tree.root) break;
    Node* const up = node->parent;
    phase = up->left == node ? Phase::kLeft : Phase::kRight;
    node = up;
  }
  tree.current = tree.root;
}

/// One tree in the bracket form, as a new Tree with nodes from `allocator`.
template <typename Tree, typename Parse>
Tree ReadTextTree(std::istream& in, const typename Tree::allocator_type& allocator, Parse& parse) {
  return ReadTextForm(in, [&](TextSource& source) {
    Tree tree(allocator);
    ReadBrackets(source, tree, parse);
    return tree;
  });
}

#endif  // BINARY_TREE_EXCEPTIONS_ON

}  // namespace text
}  // namespace detail

///@{
/// Writes `tree` in the bracket form; `label(text, value)` writes each value
/// (by default as text_io.h says).
template <typename T, typename A, typename S, typename Label>
std::ostream& WriteText(std::ostream& out, const BinaryTree<T, A, S>& tree, Label label) {
  const typename BinaryTree<T, A, S>::Node* const top = tree.root;
  return detail::text::WriteTextForm(
      out, std::numeric_limits<std::uint64_t>::max(),
      [&](detail::text::TextSink& sink) { return detail::text::WriteBrackets(sink, top, label); });
}
template <typename T, typename A, typename S>
std::ostream& WriteText(std::ostream& out, const BinaryTree<T, A, S>& tree) {
  detail::text::RequireDefaultLabel<T>();
  return WriteText(out, tree, detail::text::DefaultLabel());
}
///@}
///@{
/// The subtree below `top` (none: `()`) as a tree of its own; `top` is a
/// TreeNode or a SummaryNode.
template <typename N, typename Label, detail::IfNode<N> = 0>
std::ostream& WriteText(std::ostream& out, const N* top, Label label) {
  return detail::text::WriteTextForm(
      out, std::numeric_limits<std::uint64_t>::max(),
      [&](detail::text::TextSink& sink) { return detail::text::WriteBrackets(sink, top, label); });
}
template <typename N, detail::IfNode<N> = 0>
std::ostream& WriteText(std::ostream& out, const N* top) {
  detail::text::RequireDefaultLabel<detail::ValueOf<N>>();
  return WriteText(out, top, detail::text::DefaultLabel());
}
///@}

#if BINARY_TREE_EXCEPTIONS_ON
///@{
/// Reads one tree in the bracket form with nodes from `allocator`;
/// parse(stream) -> std::optional<T> reads each value from a stream over the
/// same input (classic locale, white space not skipped) and refuses with
/// none or a failed stream. See the top for errors.
template <typename T, typename A, typename Parse>
BinaryTree<T, A> ReadText(std::istream& in, const A& allocator, Parse parse) {
  return detail::text::ReadTextTree<BinaryTree<T, A>>(in, allocator, parse);
}
template <typename T, typename A,
          typename = std::enable_if_t<!std::is_invocable_v<const A&, std::istream&>>>
BinaryTree<T, A> ReadText(std::istream& in, const A& allocator) {
  return ReadText<T, A>(in, allocator, detail::text::DefaultParse<T>());
}
template <typename T, typename Parse,
          typename = std::enable_if_t<std::is_invocable_v<Parse&, std::istream&>>>
BinaryTree<T> ReadText(std::istream& in, Parse parse) {
  return ReadText<T>(in, std::allocator<T>(), std::move(parse));
}
template <typename T>
BinaryTree<T> ReadText(std::istream& in) {
  return ReadText<T>(in, std::allocator<T>(), detail::text::DefaultParse<T>());
}
///@}
///@{
/// Reads one tree into `tree`, of any summary policy, with nodes from its
/// allocator, as Read(in, tree) does (serialize.h): on success `tree` holds
/// the tree read, its summaries made as each node is linked, and what it
/// held before is released; on a throw `tree` is unchanged.
template <typename T, typename A, typename S, typename Parse>
void ReadText(std::istream& in, BinaryTree<T, A, S>& tree, Parse parse) {
  BinaryTree<T, A, S> read =
      detail::text::ReadTextTree<BinaryTree<T, A, S>>(in, tree.get_allocator(), parse);
  tree.swap(read);
}
template <typename T, typename A, typename S>
void ReadText(std::istream& in, BinaryTree<T, A, S>& tree) {
  ReadText(in, tree, detail::text::DefaultParse<T>());
}
///@}
#endif  // BINARY_TREE_EXCEPTIONS_ON

///@{
/// One subtree for operator<<: `out << Subtree(node)`. A node pointer alone
/// still prints as a pointer. Holds the node (a TreeNode or a SummaryNode)
/// without owning it.
template <typename T, typename Node = TreeNode<T>>
struct SubtreeText {
  const Node* top;  ///< not owned
};
/// Wraps `top` for operator<<.
template <typename T>
SubtreeText<T> Subtree(const TreeNode<T>* top) noexcept {
  return SubtreeText<T>{top};
}
template <typename T, typename S>
SubtreeText<T, SummaryNode<T, S>> Subtree(const SummaryNode<T, S>* top) noexcept {
  return SubtreeText<T, SummaryNode<T, S>>{top};
}
///@}

///@{
/// The bracket form, cut after kPrintedTextLimit characters with `...`, so a
/// log line stays short. For the whole form, WriteText.
template <typename T, typename A, typename S>
std::ostream& operator<<(std::ostream& out, const BinaryTree<T, A, S>& tree) {
  detail::text::RequireDefaultLabel<T>();
  detail::text::DefaultLabel label;
  const typename BinaryTree<T, A, S>::Node* const top = tree.root;
  return detail::text::WriteTextForm(out, kPrintedTextLimit, [&](detail::text::TextSink& sink) {
    return detail::text::WriteBrackets(sink, top, label);
  });
}
template <typename T, typename Node>
std::ostream& operator<<(std::ostream& out, SubtreeText<T, Node> subtree) {
  detail::text::RequireDefaultLabel<T>();
  detail::text::DefaultLabel label;
  return detail::text::WriteTextForm(out, kPrintedTextLimit, [&](detail::text::TextSink& sink) {
    return detail::text::WriteBrackets(sink, subtree.top, label);
  });
}
///@}

/// GoogleTest's printer for a tree (found by argument-dependent lookup): the
/// form operator<< writes; for a T without operator<<, the shape alone.
template <typename T, typename A, typename S>
void PrintTo(const BinaryTree<T, A, S>& tree, std::ostream* out) {
  if constexpr (detail::text::kHasDefaultLabel<T>) {
    *out << tree;
  } else {
    // A T without operator<< shows its tree's shape, each value as `value`
    // (as FirstDifference shows it).
    const auto placeholder = [](std::ostream& text, const T&) { text << "value"; };
    const typename BinaryTree<T, A, S>::Node* const top = tree.root;
    detail::text::WriteTextForm(*out, kPrintedTextLimit, [&](detail::text::TextSink& sink) {
      return detail::text::WriteBrackets(sink, top, placeholder);
    });
  }
}

/// GoogleTest's text for an operand of a failed comparison, found by
/// argument-dependent lookup from its EXPECT_EQ and the like: the operand as
/// PrintTo prints it and, when the other differs, where they first differ,
/// seen from this operand. Only the name is GoogleTest's; nothing of it is
/// included.
template <typename T, typename A, typename S>
std::string FormatForComparisonFailureMessage(const BinaryTree<T, A, S>& value,
                                              const BinaryTree<T, A, S>& other) {
  std::ostringstream text;
  PrintTo(value, &text);
  if (std::optional<std::string> where = FirstDifference(value, other)) {
    text << "\n      first difference from the other: " << *where;
  }
  return text.str();
}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_TEXT_H_
// ---- end of binary_tree/text.h

#endif  // BINARY_TREE_SINGLE_INCLUDE_H_
// clang-format on
