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
/// (traverse.h) and the version macros (version.h). The pmr alias is in
/// pmr.h, so that a tree on std::allocator does not pay for
/// `<memory_resource>`.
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
// - the exception types (errors.h: FormatError; detail/text_io.h:
//   TextFormatError), or a unit built with NDEBUG would throw what a unit
//   built without it cannot catch; only units with exceptions see them, so
//   their code never differs;
// - the summary records and policies (summary.h: SummaryNode, NoSummary,
//   OrderStatistics, Heights, Summaries), whose code runs no check, and the
//   plain enumerations and options (traverse.h: Visit, TraverseEvent;
//   draw.h: DrawOptions), so that a user's function taking one links
//   across units of different modes;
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

// ---- binary_tree/detail/balance_steps.h
// The balancing algorithms over linked nodes: a subtree rebuilt to the
// minimal height (tree to vine to tree), a node splayed to the root, and the
// key descents. They know nothing of who owns the nodes or counts them;
// balance.h and search.h add the container's parts around them. Each keeps
// the in-order sequence and every parent link, runs in constant stack and
// allocates nothing. A step that moves nodes recomputes the summaries of the
// nodes it moves (Summary NoSummary: none); the caller reports the change
// above them.
#ifndef BINARY_TREE_DETAIL_BALANCE_STEPS_H_
#define BINARY_TREE_DETAIL_BALANCE_STEPS_H_

#include <cstddef>
#include <type_traits>


// ---- binary_tree/detail/links.h
// The link changes on TreeNode records: linking a child, unlinking a
// subtree or one node, and rotating. They know nothing of who owns the nodes; BinaryTree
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
// ---- end of binary_tree/detail/links.h

// ---- binary_tree/summary.h
/// @file
/// Per-subtree summaries: the node of a tree with a summary policy
/// (SummaryNode), the ready policies OrderStatistics (with Select and Rank)
/// and Heights, Summaries to combine policies and Get to read one part, and
/// the one place that keeps summaries up to date.
///
/// A policy S names `S::summary_type` and
/// @code
///   static summary_type S::Summarize(const T& value, const summary_type* left,
///                                    const summary_type* right) noexcept;
/// @endcode
/// (a pointer is none for a missing child). BinaryTree<T, A, S> keeps every
/// node's `summary` equal to Summarize of its value and its children's
/// summaries through every operation that changes links.
///
/// The upkeep rule. Every change of links or of a value reports the lowest
/// node whose children or value changed to detail::UpdateSummariesFrom,
/// after the change. It recomputes that node and its parent from their
/// children (a rotation changes the children of both), then climbs and
/// stops at the first summary that comes out unchanged, when summary_type
/// has `==`; without `==` it climbs to the root. A policy may also declare
/// an incremental update,
/// @code
///   static void S::Update(summary_type& summary, const summary_type& before,
///                         const summary_type& after) noexcept;
/// @endcode
/// which brings a node's summary up to date after the summary of one child
/// went from `before` to `after`, without reading the other child (a count
/// adds the difference); above the first three nodes the climb then uses
/// it. Update suits summaries of the set of values below a node (a count, a
/// sum), and needs `==` and a nothrow copy. Any other node whose children
/// changed must have taken another node's place and, before the call, its
/// summary (moved). Builders that link many nodes (Read, the text readers,
/// copies) link everything first and call detail::ResummarizeSubtree once,
/// children before parents: O(n), where a climb per node would be
/// O(n x depth).
///
/// Hazards:
/// - After changing `node->value` in place, call tree.Refresh(node): nothing
///   else notices, and Select, Rank or the user's own queries read the stale
///   summary. Verify finds it.
/// - Verify compares each stored summary with a fresh one with `==`: a
///   summary_type without it (a plain struct, before C++20's defaulted
///   comparison) compiles everywhere but in Verify, which says so.
/// - Summarize must be noexcept and summary_type nothrow movable (checked at
///   compile time): summaries are updated after the links have changed,
///   inside operations that cannot fail (rotations, grafts, removal), where
///   a throw would leave a tree whose summaries disagree with its shape, and
///   undoing it would need the old summaries kept somewhere, an allocation
///   those operations do not make. `==` and Update run there too: they must
///   not throw. Summaries are never copied (a copy of a tree computes its
///   own), so a summary_type whose copy may throw is fine.
/// - Nodes linked by hand (NewNode and direct links) get a leaf's summary
///   when made; call Refresh on each node whose children changed, the
///   lowest first. Select stops on summaries that disagree with the links
///   (a debug message naming Refresh; none in a release build).
///
/// The records and policies are plain types with one identity in every
/// build mode (detail/config.h); the functions that check live in the mode
/// namespace.
#ifndef BINARY_TREE_SUMMARY_H_
#define BINARY_TREE_SUMMARY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>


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
// ---- end of binary_tree/detail/walker.h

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

namespace binary_tree {

/// The default policy of BinaryTree: no summary; its nodes are TreeNode<T>.
struct NoSummary {};

/// Not `detail`: that name belongs to the mode namespace's helpers.
namespace summary_detail {

///@{
/// Whether S has an `==` that gives a bool.
template <typename S, typename = void>
struct EqualityComparable : std::false_type {};
template <typename S>
struct EqualityComparable<
    S, std::enable_if_t<std::is_convertible_v<
           decltype(std::declval<const S&>() == std::declval<const S&>()), bool> > >
    : std::true_type {};
///@}

///@{
/// Whether a policy declares the incremental Update(summary, before, after).
template <typename Policy, typename = void>
struct Incremental : std::false_type {};
template <typename Policy>
struct Incremental<Policy, std::void_t<decltype(Policy::Update(
                               std::declval<typename Policy::summary_type&>(),
                               std::declval<const typename Policy::summary_type&>(),
                               std::declval<const typename Policy::summary_type&>()))> >
    : std::true_type {};
///@}

/// Whether no type of the list appears twice.
template <typename... Ts>
struct Distinct : std::true_type {};
template <typename First, typename... Rest>
struct Distinct<First, Rest...>
    : std::bool_constant<!(std::is_same_v<First, Rest> || ...) && Distinct<Rest...>::value> {};

/// The part of `summary` a child pointer points at, or none.
template <std::size_t I, typename S>
const auto* PartOrNone(const S* summary) noexcept {
  return summary != nullptr ? &std::get<I>(summary->parts) : nullptr;
}

}  // namespace summary_detail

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
/// subtree's size from the summary instead of walking it. Its Update adds a
/// child's change, so an insertion or a removal reads no sibling above the
/// nodes it changed.
struct OrderStatistics {
  /// A subtree's node count.
  using summary_type = std::int32_t;
  /// 1 plus the children's counts.
  template <typename T>
  static summary_type Summarize(const T& /*value*/, const summary_type* left,
                                const summary_type* right) noexcept {
    return 1 + (left != nullptr ? *left : 0) + (right != nullptr ? *right : 0);
  }
  /// A child's count went from `before` to `after`.
  static void Update(summary_type& summary, summary_type before, summary_type after) noexcept {
    summary += after - before;
  }
};

/// The ready policy of each subtree's height as Height(node) measures it:
/// the links on the longest downward path, 0 for a leaf.
struct Heights {
  /// A subtree's height.
  using summary_type = std::int32_t;
  /// 1 plus the taller child's height (a missing child counts as -1).
  template <typename T>
  static summary_type Summarize(const T& /*value*/, const summary_type* left,
                                const summary_type* right) noexcept {
    const summary_type l = left != nullptr ? *left : -1;
    const summary_type r = right != nullptr ? *right : -1;
    return 1 + (l < r ? r : l);
  }
};

/// A policy made of several: its summary holds each policy's summary, in
/// the order given, and Get<P>(node) reads the part of policy P. Each
/// policy appears once. The summary has `==` when every part has it, and
/// the policy an Update when every part has one, so the upkeep stops early
/// as the parts' own would.
template <typename... Policies>
struct Summaries {
  /// The parts, one per policy.
  struct summary_type {
    /// Each policy's summary, in the order the policies are given.
    std::tuple<typename Policies::summary_type...> parts;

    /// Equal when every part is.
    template <
        bool kAll = (summary_detail::EqualityComparable<typename Policies::summary_type>::value &&
                     ...),
        std::enable_if_t<kAll, int> = 0>
    bool operator==(const summary_type& other) const noexcept {
      return parts == other.parts;
    }
    /// Unequal when a part is.
    template <
        bool kAll = (summary_detail::EqualityComparable<typename Policies::summary_type>::value &&
                     ...),
        std::enable_if_t<kAll, int> = 0>
    bool operator!=(const summary_type& other) const noexcept {
      return !(parts == other.parts);
    }
  };

  /// Each part from its policy's Summarize.
  template <typename T>
  static summary_type Summarize(const T& value, const summary_type* left,
                                const summary_type* right) noexcept {
    return Combine(value, left, right, std::index_sequence_for<Policies...>());
  }

  /// Each part by its policy's Update; present when every policy has one.
  template <bool kAll = (summary_detail::Incremental<Policies>::value && ...),
            std::enable_if_t<kAll, int> = 0>
  static void Update(summary_type& summary, const summary_type& before,
                     const summary_type& after) noexcept {
    UpdateParts(summary, before, after, std::index_sequence_for<Policies...>());
  }

 private:
  template <typename T, std::size_t... I>
  static summary_type Combine(const T& value, const summary_type* left, const summary_type* right,
                              std::index_sequence<I...> /*parts*/) noexcept {
    return summary_type{{Policies::Summarize(value, summary_detail::PartOrNone<I>(left),
                                             summary_detail::PartOrNone<I>(right))...}};
  }
  template <std::size_t... I>
  static void UpdateParts(summary_type& summary, const summary_type& before,
                          const summary_type& after, std::index_sequence<I...> /*parts*/) noexcept {
    (Policies::Update(std::get<I>(summary.parts), std::get<I>(before.parts),
                      std::get<I>(after.parts)),
     ...);
  }
};

namespace summary_detail {

///@{
/// Whether Summary is P or a Summaries with a part P (a part of a part
/// too, for a Summaries of Summaries).
template <typename Summary, typename P>
struct HasPart : std::is_same<Summary, P> {};
template <typename... Ps, typename P>
struct HasPart<Summaries<Ps...>, P>
    : std::bool_constant<std::is_same_v<Summaries<Ps...>, P> || (HasPart<Ps, P>::value || ...)> {};
///@}

///@{
/// The position of the first of the policies that has the part P.
template <typename P, typename... Ps>
struct IndexOfPart : std::integral_constant<std::size_t, 0> {};
template <typename P, typename First, typename... Rest>
struct IndexOfPart<P, First, Rest...>
    : std::integral_constant<std::size_t,
                             HasPart<First, P>::value ? 0 : 1 + IndexOfPart<P, Rest...>::value> {};
///@}

///@{
/// The part of policy P of a summary of policy Summary (HasPart).
template <typename P, typename Summary>
struct Part {
  template <typename S>
  static S& Of(S& summary) noexcept {
    return summary;
  }
};
template <typename P, typename... Ps>
struct Part<P, Summaries<Ps...> > {
  template <typename S>
  static auto& Of(S& summary) noexcept {
    if constexpr (std::is_same_v<P, Summaries<Ps...> >) {
      return summary;
    } else {
      static_assert(((HasPart<Ps, P>::value ? 1 : 0) + ...) == 1,
                    "Get<P>: more than one part of the Summaries holds P");
      constexpr std::size_t kIndex = IndexOfPart<P, Ps...>::value;
      using Holder = std::tuple_element_t<kIndex, std::tuple<Ps...> >;
      return Part<P, Holder>::Of(std::get<kIndex>(summary.parts));
    }
  }
};
///@}

///@{
/// The policy of a node record's tree: NoSummary for a TreeNode.
template <typename N>
struct PolicyOf {
  using type = NoSummary;
};
template <typename T, typename Summary>
struct PolicyOf<SummaryNode<T, Summary> > {
  using type = Summary;
};
///@}

}  // namespace summary_detail

}  // namespace binary_tree

BINARY_TREE_NAMESPACE_BEGIN

template <typename T, typename Allocator, typename Summary>
class BinaryTree;

namespace detail {

/// Whether a policy is P or a Summaries<...> with a part P: what the
/// operations that need a part (Select needs counts) ask of a tree.
template <typename Summary, typename P>
inline constexpr bool HasPart = summary_detail::HasPart<Summary, P>::value;

}  // namespace detail

/// The part of policy P of `node`'s summary (the whole summary on a tree
/// whose policy is P itself), as a reference, const for a const node.
/// `node` must not be none. Does not compile for a node whose tree's policy
/// has no part P. O(1).
template <typename P, typename N>
decltype(auto) Get(N* node) noexcept {
  using Summary = typename summary_detail::PolicyOf<std::remove_const_t<N> >::type;
  static_assert(detail::HasPart<Summary, P>,
                "Get<P>: the node's tree has no summary part P (its policy is neither P nor a "
                "Summaries<...> containing P)");
  if constexpr (detail::HasPart<Summary, P>) {
    detail::Expects(node != nullptr, "Get of no node");
    return summary_detail::Part<P, Summary>::Of(node->summary);
  }
}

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

/// The nodes of `node`'s subtree, from its OrderStatistics part; 0 for none.
template <typename N>
std::int32_t CountOf(const N* node) noexcept {
  return node != nullptr ? Get<OrderStatistics>(node) : 0;
}
/// The height of `node`'s subtree, from its Heights part; -1 for none.
template <typename N>
std::int32_t HeightOf(const N* node) noexcept {
  return node != nullptr ? Get<Heights>(node) : -1;
}

///@{
/// Whether the upkeep may stop at an unchanged summary (summary_type has
/// ==), and whether it may climb by the policy's Update.
template <typename Summary>
inline constexpr bool kComparable =
    summary_detail::EqualityComparable<typename Summary::summary_type>::value;
template <typename Summary>
inline constexpr bool kIncremental = summary_detail::Incremental<Summary>::value;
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

/// The one home of summary upkeep (the rule at the top of this header):
/// after a change of links or of a value, `lowest` is the lowest node whose
/// children or value changed (none: nothing). It and its parent are
/// recomputed from their children; above, each summary is recomputed, or
/// brought up to date by the policy's Update, until one comes out
/// unchanged (with `==`; otherwise up to the root). O(depth) at most, O(1)
/// when the change stops showing early.
template <typename Summary, typename N>
void UpdateSummariesFrom(N* lowest) noexcept {
  using S = typename Summary::summary_type;
  if (lowest == nullptr) return;
  // Neither of the two lowest is compared: after a rotation, the summary
  // each holds is not the one its parent was computed with.
  Resummarize<Summary>(lowest);
  N* node = lowest->parent;
  if (node == nullptr) return;
  Resummarize<Summary>(node);
  node = node->parent;
  if constexpr (!kComparable<Summary>) {
    for (; node != nullptr; node = node->parent) Resummarize<Summary>(node);
  } else {
    for (; node != nullptr; node = node->parent) {
      S fresh = SummaryOf<Summary>(*node);
      if (bool(fresh == node->summary)) return;
      if constexpr (kIncremental<Summary>) {
        // From here up only this node's summary changed below each
        // ancestor: the Update of each from the change of the one below.
        S before = std::move(node->summary);
        node->summary = std::move(fresh);
        for (N* up = node->parent; up != nullptr; node = up, up = up->parent) {
          S was = up->summary;
          Summary::Update(up->summary, before, node->summary);
          if (bool(up->summary == was)) return;
          before = std::move(was);
        }
        return;
      } else {
        node->summary = std::move(fresh);
      }
    }
  }
}

/// Recomputes every summary of `top`'s subtree, children before parents:
/// for builders that link many nodes, and for a subtree whose summaries
/// cannot be trusted. O(n), constant stack.
template <typename Summary, typename N>
void ResummarizeSubtree(N* top) noexcept {
  PostOrderVisit(top, [](N& node) noexcept {
    Resummarize<Summary>(&node);
    return true;
  });
}

/// The compile-time checks of a policy, each part of a Summaries too.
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
  static_assert(std::is_nothrow_move_constructible_v<S> && std::is_nothrow_move_assignable_v<S> &&
                    std::is_nothrow_destructible_v<S>,
                "Summary::summary_type must be nothrow movable and destructible");
  if constexpr (kIncremental<Summary>) {
    static_assert(kComparable<Summary> && std::is_nothrow_copy_constructible_v<S>,
                  "a policy with Update needs a summary_type with == and a nothrow copy: the "
                  "climb compares and keeps each summary it updates");
  }
  return true;
}
// Checked where a tree is made, not in Summaries itself: a class whose
// instantiation fails takes its summary_type with it, and every use of that
// would be refused again.
template <typename... Policies, typename T>
constexpr bool CheckParts(const Summaries<Policies...>* /*policy*/, const T* /*value*/) {
  static_assert(sizeof...(Policies) > 0, "Summaries needs at least one policy");
  static_assert(summary_detail::Distinct<Policies...>::value,
                "Summaries names each policy once (Get<P> picks a part by its policy)");
  return (CheckPolicy<Policies, T>() && ...);
}
template <typename Summary, typename T>
constexpr bool CheckParts(const Summary* /*policy*/, const T* /*value*/) {
  return true;
}
/// CheckPolicy of the policy and of each of its parts.
template <typename Summary, typename T>
constexpr bool CheckPolicies() {
  return CheckPolicy<Summary, T>() &&
         CheckParts(static_cast<const Summary*>(nullptr), static_cast<const T*>(nullptr));
}

/// The in-order position of `node` within `top`'s subtree, from its counts.
/// O(depth of node below top).
template <typename N>
std::int32_t RankBelow(const N* node, const N* top) noexcept {
  std::int32_t rank = CountOf(node->left);
  for (const N* up = node; up != top; up = up->parent) {
    const N* const parent = up->parent;
    Expects(parent != nullptr, "Rank of a node outside the tree");
    if (parent == nullptr) break;
    if (parent->right == up) rank += 1 + CountOf(parent->left);
  }
  return rank;
}

/// The node at in-order position `k` (below top's count) of `top`'s
/// subtree, or none when the counts disagree with the links. O(depth).
template <typename N>
N* SelectBelow(N* top, std::int32_t k) noexcept {
  N* node = top;
  for (;;) {
    if (node == nullptr) {
      Expects(false,
              "Select on counts that disagree with the links: after linking by hand, call "
              "Refresh on each node whose children changed");
      return nullptr;
    }
    const std::int32_t left = CountOf(node->left);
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

// The positions Select takes: the integral types, and the 128-bit integers
// where the compiler has them (strict ISO modes do not count them integral).
#ifdef __SIZEOF_INT128__
__extension__ using WideSigned = __int128;
__extension__ using WideUnsigned = unsigned __int128;
template <typename K>
inline constexpr bool kIsPosition =
    std::is_integral_v<K> || std::is_same_v<K, WideSigned> || std::is_same_v<K, WideUnsigned>;
template <typename K>
inline constexpr bool kIsSignedPosition = std::is_signed_v<K> || std::is_same_v<K, WideSigned>;
#else
template <typename K>
inline constexpr bool kIsPosition = std::is_integral_v<K>;
template <typename K>
inline constexpr bool kIsSignedPosition = std::is_signed_v<K>;
#endif

}  // namespace detail

///@{
/// The node at in-order position `k` (0 for the first) of a tree whose
/// policy is OrderStatistics or a Summaries<...> containing it, or none when
/// `k` is not below its count. `k` of any integral type, compared in the
/// wider of its type and the count's. O(depth), no allocation.
template <typename T, typename A, typename S, typename K>
typename detail::NodeFor<T, S>::type* Select(BinaryTree<T, A, S>& tree, K k) noexcept {
  static_assert(detail::HasPart<S, OrderStatistics>,
                "Select needs counts: a tree whose policy is OrderStatistics or a "
                "Summaries<...> containing OrderStatistics");
  static_assert(detail::kIsPosition<K>, "Select takes an integral position");
  if constexpr (detail::HasPart<S, OrderStatistics>) {
    if (tree.root == nullptr) return nullptr;
    if constexpr (detail::kIsSignedPosition<K>) {
      if (k < 0) return nullptr;
    }
    const std::int32_t count = detail::CountOf(tree.root);
    if constexpr (sizeof(K) >= sizeof(std::int32_t)) {
      if (k >= static_cast<K>(count)) return nullptr;
    } else {
      if (static_cast<std::int32_t>(k) >= count) return nullptr;
    }
    return detail::SelectBelow(tree.root, static_cast<std::int32_t>(k));
  } else {
    return nullptr;
  }
}
template <typename T, typename A, typename S, typename K>
const typename detail::NodeFor<T, S>::type* Select(const BinaryTree<T, A, S>& tree, K k) noexcept {
  return Select(const_cast<BinaryTree<T, A, S>&>(tree), k);
}
///@}

/// The in-order position of `node` (0 for the first) in a tree whose policy
/// is OrderStatistics or a Summaries<...> containing it; `node` must be one
/// of the tree's nodes (not none: a debug check; a release build answers
/// -1). O(depth), no allocation.
template <typename T, typename A, typename S>
std::int32_t Rank(const BinaryTree<T, A, S>& tree,
                  const typename detail::NodeFor<T, S>::type* node) noexcept {
  static_assert(detail::HasPart<S, OrderStatistics>,
                "Rank needs counts: a tree whose policy is OrderStatistics or a "
                "Summaries<...> containing OrderStatistics");
  if constexpr (detail::HasPart<S, OrderStatistics>) {
    detail::Expects(node != nullptr, "Rank of no node");
    detail::Expects(tree.root != nullptr, "Rank in an empty tree");
    if (node == nullptr || tree.root == nullptr) return -1;
    using Node = typename detail::NodeFor<T, S>::type;
    return detail::RankBelow(node, static_cast<const Node*>(tree.root));
  } else {
    return 0;
  }
}

BINARY_TREE_NAMESPACE_END

template <typename T, typename Summary, typename Alloc>
struct std::uses_allocator<binary_tree::SummaryNode<T, Summary>, Alloc> : std::true_type {};

#endif  // BINARY_TREE_SUMMARY_H_
// ---- end of binary_tree/summary.h

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// `node`'s summary from its children's; nothing without a policy.
template <typename Summary, typename N>
void RecomputeOne(N* node) noexcept {
  if constexpr (!std::is_same_v<Summary, NoSummary>) {
    Resummarize<Summary>(node);
  } else {
    (void)node;
  }
}

// The report of a link change at and below `lowest` (none: nothing) to
// the one summary upkeep.
template <typename Summary, typename N>
void ReportChange(N* lowest) noexcept {
  if constexpr (!std::is_same_v<Summary, NoSummary>) {
    UpdateSummariesFrom<Summary>(lowest);
  } else {
    (void)lowest;
  }
}

// The report of UnlinkOne's change: the stale places from the lowest up to
// the successor are recomputed in full (the successor holds a summary of
// its former place, which no comparison or incremental step above can
// trust), then the upkeep climbs from the successor.
template <typename Summary, typename N>
void ReportUnlinkOne(const OneUnlinked<N>& cut) noexcept {
  if constexpr (!std::is_same_v<Summary, NoSummary>) {
    N* from = cut.lowest;
    if (cut.successor != nullptr) {
      for (; from != cut.successor; from = from->parent) Resummarize<Summary>(from);
    }
    UpdateSummariesFrom<Summary>(from);
  } else {
    (void)cut;
  }
}

// The link that holds `node`: its parent's child link, or `*root`.
template <typename N>
N** SlotOf(N* node, N** root) noexcept {
  N* const parent = node->parent;
  if (parent == nullptr) return root;
  return parent->left == node ? &parent->left : &parent->right;
}

// Rotates the subtree in `*slot` (whose top's parent is `above`) into a
// right vine: each left child is rotated up until no node has one. Returns
// the vine's nodes. O(n), each rotation straightening one left link.
template <typename N>
std::size_t MakeVine(N* above, N** slot) noexcept {
  std::size_t nodes = 0;
  N** link = slot;
  for (N* node = *slot; node != nullptr;) {
    N* const left = node->left;
    if (left != nullptr) {
      node->left = left->right;
      if (left->right != nullptr) left->right->parent = node;
      left->right = node;
      node->parent = left;
      left->parent = above;
      *link = left;
      node = left;
    } else {
      ++nodes;
      above = node;
      link = &node->right;
      node = node->right;
    }
  }
  return nodes;
}

// `rotations` left rotations down the right spine from `*slot`, at every
// second node: each rotated node becomes the left child of the next.
template <typename N>
void CompressVine(N* above, N** slot, std::size_t rotations) noexcept {
  N** link = slot;
  for (std::size_t i = 0; i < rotations; ++i) {
    N* const node = *link;
    N* const up = node->right;
    node->right = up->left;
    if (up->left != nullptr) up->left->parent = node;
    up->left = node;
    node->parent = up;
    up->parent = above;
    *link = up;
    above = up;
    link = &up->right;
  }
}

// Rebuilds the subtree in `*slot` (top's parent `above`) to the minimal
// height, ceil(log2(n + 1)) levels, every level full but the lowest, whose
// nodes sit leftmost. Its summaries are recomputed bottom-up; those above
// are the caller's. O(n) time, O(1) space.
template <typename Summary, typename N>
void RebuildMinimal(N* above, N** slot) noexcept {
  const std::size_t nodes = MakeVine(above, slot);
  if (nodes == 0) return;
  std::size_t full = 1;  // the nodes of the largest complete tree within `nodes`
  while (full * 2 + 1 <= nodes) full = full * 2 + 1;
  CompressVine(above, slot, nodes - full);
  for (std::size_t size = full / 2; size > 0; size /= 2) CompressVine(above, slot, size);
  if constexpr (!std::is_same_v<Summary, NoSummary>) ResummarizeSubtree<Summary>(*slot);
}

// Rotates `node` above its parent, recomputing the two moved summaries,
// the lower first.
template <typename Summary, typename N>
void RotateUp(N* node, N** root) noexcept {
  N* const parent = node->parent;
  if (parent->left == node) {
    RotatePivot(parent, node, &N::left, &N::right, root);
  } else {
    RotatePivot(parent, node, &N::right, &N::left, root);
  }
  RecomputeOne<Summary>(parent);
  RecomputeOne<Summary>(node);
}

// Makes `node` the root by zig, zig-zig and zig-zag steps. Each node that
// leaves the path moves below `node` and is recomputed there, so when
// `node` is the root every summary is current. O(depth).
template <typename Summary, typename N>
void SplayToRoot(N* node, N** root) noexcept {
  while (N* const parent = node->parent) {
    N* const grand = parent->parent;
    if (grand == nullptr) {
      RotateUp<Summary>(node, root);
    } else if ((grand->left == parent) == (parent->left == node)) {
      RotateUp<Summary>(parent, root);
      RotateUp<Summary>(node, root);
    } else {
      RotateUp<Summary>(node, root);
      RotateUp<Summary>(node, root);
    }
  }
}

// The height difference of `node`'s children, right minus left.
template <typename N>
std::int32_t Tilt(const N* node) noexcept {
  return HeightOf(node->right) - HeightOf(node->left);
}

// Restores the AVL condition at `node`, whose children meet it and differ
// in height by at most two, by one rotation or two; returns the node now at
// its place. The nodes moved are recomputed.
template <typename Summary, typename N>
N* AvlFixNode(N* node, N** root) noexcept {
  const std::int32_t tilt = Tilt(node);
  if (tilt > 1) {
    if (Tilt(node->right) < 0) RotateUp<Summary>(node->right->left, root);
    N* const top = node->right;
    RotateUp<Summary>(top, root);
    return top;
  }
  if (tilt < -1) {
    if (Tilt(node->left) > 0) RotateUp<Summary>(node->left->right, root);
    N* const top = node->left;
    RotateUp<Summary>(top, root);
    return top;
  }
  return node;
}

// The kAvl step from `node` (none: nothing) up: each place is recomputed
// and fixed by AvlFixNode. Unless `to_root`, the climb stops at the first
// place whose height comes out as before, at or above `stale` (UnlinkOne's
// successor, whose summary is of another place: none when there is no
// such node), and hands the rest to the summary upkeep, which stops where
// the other parts stop changing.
template <typename Summary, typename N>
void AvlFixUp(N* node, N** root, N* stale, bool to_root) noexcept {
  bool trusted = stale == nullptr;
  for (N* at = node; at != nullptr;) {
    const std::int32_t before = HeightOf(at);
    const bool comparable = trusted;
    trusted = trusted || at == stale;
    Resummarize<Summary>(at);
    N* const top = AvlFixNode<Summary>(at, root);
    N* const up = top->parent;
    if (!to_root && comparable && HeightOf(top) == before) {
      if (up != nullptr) UpdateSummariesFrom<Summary>(up);
      return;
    }
    at = up;
  }
}

// The first node below `top` whose value is not less than `key` (LowerBound
// with kUpper false) or greater than it (UpperBound), or none.
template <bool kUpper, typename N, typename Key, typename Compare>
N* BoundBelow(N* top, const Key& key, Compare& comp) {
  N* bound = nullptr;
  for (N* node = top; node != nullptr;) {
    const bool before = kUpper ? !bool(comp(key, node->value)) : bool(comp(node->value, key));
    if (before) {
      node = node->right;
    } else {
      bound = node;
      node = node->left;
    }
  }
  return bound;
}

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_BALANCE_STEPS_H_
// ---- end of binary_tree/detail/balance_steps.h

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

// ---- binary_tree/detail/subtree_algorithms.h
// Whole-subtree operations on TreeNode records, built on the walker: release
// through a disposer, copy through a cloner, comparison and the measures.
// They know nothing of allocators or counts: the caller's disposer and
// cloner own the nodes. Constant stack at any depth.
#ifndef BINARY_TREE_DETAIL_SUBTREE_ALGORITHMS_H_
#define BINARY_TREE_DETAIL_SUBTREE_ALGORITHMS_H_

#include <cstdint>
#include <type_traits>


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

// ---- binary_tree/detail/wink_out.h
// Whether a whole tree may be forgotten instead of released node by node
// ("winking out"): when its nodes have no destructor to run and the
// allocator's deallocation has no effect, as a monotonic resource's has not
// (its memory goes back only when the resource goes), the walk that gives
// each node back would do nothing but read the tree. A
// std::pmr::polymorphic_allocator on exactly a
// std::pmr::monotonic_buffer_resource is such an allocator; every other
// allocator walks.
//
// Every unit sees the same answer for a pmr tree: the specialisation below is
// declared here, through <vector>'s declaration of polymorphic_allocator, and
// its answer is defined in pmr.h, which a tree on that allocator includes (a
// unit that does not fails to compile, naming pmr.h, instead of silently
// choosing otherwise).
#ifndef BINARY_TREE_DETAIL_WINK_OUT_H_
#define BINARY_TREE_DETAIL_WINK_OUT_H_

#include <type_traits>
#include <vector>


BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// Whether giving a node back to `allocator` has no effect; specialised
// where an allocator can tell.
template <typename Allocator>
struct DeallocationDoesNothing {
  static bool For(const Allocator& /*allocator*/) noexcept { return false; }
};

#if __has_include(<memory_resource>)
// Defined in pmr.h: whether a polymorphic allocator's resource is exactly a
// monotonic one.
template <typename Allocator>
struct PolymorphicDeallocation;

// Whether pmr.h has defined the answer (a false one stops the build).
template <typename Allocator, typename = void>
struct PmrHeaderIncluded : std::false_type {};
template <typename Allocator>
struct PmrHeaderIncluded<Allocator,
                         std::void_t<decltype(sizeof(PolymorphicDeallocation<Allocator>))> >
    : std::true_type {};

template <typename T>
struct DeallocationDoesNothing<std::pmr::polymorphic_allocator<T> > {
  template <typename Allocator>
  static bool For(const Allocator& allocator) noexcept {
    static_assert(PmrHeaderIncluded<Allocator>::value,
                  "a BinaryTree on std::pmr::polymorphic_allocator needs <binary_tree/pmr.h>");
    return PolymorphicDeallocation<Allocator>::DoesNothing(allocator);
  }
};
#endif

// Whether releasing a whole tree of `Node`s from `allocator` may skip the
// walk.
template <typename Node, typename Allocator>
bool MayWinkOut(const Allocator& allocator) noexcept {
  if constexpr (std::is_trivially_destructible_v<Node>) {
    return DeallocationDoesNothing<Allocator>::For(allocator);
  } else {
    return false;
  }
}

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_WINK_OUT_H_
// ---- end of binary_tree/detail/wink_out.h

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
/// begin() allocates nothing; each step may grow a vector, and throws what the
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
/// must not be none (a debug check; a release build answers -1).
template <typename N, detail::IfNode<N> = 0>
std::int32_t Depth(const N* node) noexcept {
  detail::Expects(node != nullptr, "Depth of no node");
  if (node == nullptr) return -1;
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


// The tour's events and answers are plain enumerations, one type in every
// build mode (detail/config.h).
namespace binary_tree {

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

}  // namespace binary_tree

BINARY_TREE_NAMESPACE_BEGIN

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
          // The walker reads kSkipChildren on kEnter only: elsewhere it goes
          // on, as a release build promises.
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
/// equal to Summarize of its value and its children's summaries: each
/// reports the lowest node it changed to detail::UpdateSummariesFrom, which
/// climbs until a summary comes out unchanged (summary.h: O(1) to
/// O(depth)); copies and Read link every node first and compute the
/// summaries once, children before parents. Without one (NoSummary, the
/// default) the nodes are TreeNode<T> and nothing of this is compiled in.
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
    if constexpr (kSummaries) static_assert(detail::CheckPolicies<Summary, T>());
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
  /// Navigation reads; `node` must not be none (a debug check; a release
  /// build answers none). A const node gives const nodes.
  Node* Parent(Node* node) const noexcept {
    detail::Expects(node != nullptr, "Parent of no node");
    return node == nullptr ? nullptr : node->parent;
  }
  const Node* Parent(const Node* node) const noexcept {
    detail::Expects(node != nullptr, "Parent of no node");
    return node == nullptr ? nullptr : node->parent;
  }
  Node* LeftChild(Node* node) const noexcept {
    detail::Expects(node != nullptr, "LeftChild of no node");
    return node == nullptr ? nullptr : node->left;
  }
  const Node* LeftChild(const Node* node) const noexcept {
    detail::Expects(node != nullptr, "LeftChild of no node");
    return node == nullptr ? nullptr : node->left;
  }
  Node* RightChild(Node* node) const noexcept {
    detail::Expects(node != nullptr, "RightChild of no node");
    return node == nullptr ? nullptr : node->right;
  }
  const Node* RightChild(const Node* node) const noexcept {
    detail::Expects(node != nullptr, "RightChild of no node");
    return node == nullptr ? nullptr : node->right;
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
    UpdateSummaries(parent);
    ReleaseSubtree(node);
    ExpectCountLeft(count, "Remove of a node that was not of this tree");
    current = parent;
    return true;
  }

  /// Releases `node` alone and keeps the in-order sequence of the others: its
  /// one child takes its place, or, with two children, its in-order
  /// successor is relinked into its place. Values are never copied or moved,
  /// so every other handle stays valid. `count` falls by one, `current`
  /// moves to the former parent (to the new root when `node` was the root,
  /// none when the tree is left empty), and the summaries on the changed
  /// path are kept. Returns false, changing nothing, for none and for a node
  /// that is neither `root` nor has a parent; `node` must belong to this
  /// container's tree (Remove's debug checks). O(depth), no allocation.
  [[nodiscard]] bool RemoveOne(Node* node) noexcept {
    if (node == nullptr || (node != root && node->parent == nullptr)) return false;
    ExpectInThisTree(node, "RemoveOne of a node outside this tree");
    Node* const parent = node->parent;
    detail::ReportUnlinkOne<Summary>(detail::UnlinkOne(node, &root));
    FreeNode(node);
    --count;
    ExpectCountLeft(count, "RemoveOne of a node that was not of this tree");
    current = parent != nullptr ? parent : root;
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
  /// (OrderStatistics, or a Summaries<...> with it) the size is read from the summary instead, and
  /// the summaries above are recomputed: O(depth). No allocation. Remove's debug checks run: the
  /// bounded climb before, the count check after that walk.
  [[nodiscard]] BinaryTree Extract(Node* node) noexcept {
    BinaryTree cut(get_allocator());
    if (node == nullptr) return cut;
    Node* const parent = node->parent;
    if (parent != nullptr) ExpectInThisTree(node, "Remove or Extract of a node outside this tree");
    if (!detail::UnlinkSubtree(node, &root)) return cut;
    UpdateSummaries(parent);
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

  /// Brings the summaries of `node` and of its ancestors up to date after
  /// `node->value` was changed in place, or its children linked by hand:
  /// the upkeep of summary.h from `node`, which stops at the first ancestor
  /// whose summary comes out unchanged. None is a no-op, and so is every
  /// call on a tree without a summary policy. `node` must belong to this
  /// container's tree. O(depth) at most, no allocation.
  void Refresh(Node* node) noexcept {
    if (node != nullptr) ExpectInThisTree(node, "Refresh of a node outside this tree");
    UpdateSummaries(node);
  }

  // ----- The standard containers' basics -----------------------------------
  /// Whether there is no tree (`root` none); O(1).
  bool empty() const noexcept { return root == nullptr; }
  /// `count`, the nodes of the tree, as a size_type; O(1).
  size_type size() const noexcept { return static_cast<size_type>(count); }
  /// Releases every node as Remove(root) does (children before parents),
  /// leaving `root` and `current` none and `count` 0; the lists stay.
  /// Constant stack, no allocation.
  void clear() noexcept { ReleaseTree(); }

  // ----- Removal while walking ---------------------------------------------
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
    UpdateSummaries(node);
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
    UpdateSummaries(node);
    count += other.count;
    current = top;
    other.root = nullptr;
    other.current = nullptr;
    other.count = 0;
    return true;
  }

  // ----- The debug checks of removal and grafting, and Verify's walk --------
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
        static_assert(detail::kComparable<Summary>,
                      "Verify compares each summary with a fresh one: Summary::summary_type "
                      "needs an operator== (see summary.h)");
        if constexpr (detail::kComparable<Summary>) {
          if (!bool(node.summary == detail::SummaryOf<Summary>(node))) {
            report("summary of node ", at(&node),
                   " is not Summarize of its value and its children's summaries");
            return linked = false;
          }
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
    detail::Rotate(node, up, down, &root);
    UpdateSummaries(node);
    return true;
  }

  // ----- Summaries: each a no-op without a policy ---------------------------
  /// After a change of links or of a value whose lowest changed node is
  /// `lowest` (none: nothing): the one upkeep of summary.h.
  static void UpdateSummaries(Node* lowest) noexcept {
    if constexpr (kSummaries) {
      detail::UpdateSummariesFrom<Summary>(lowest);
    } else {
      (void)lowest;
    }
  }
  /// The nodes of a subtree Extract cuts out: read from its summary when the
  /// policy counts them, otherwise walked.
  static std::int32_t SizeOfCut(const Node* top) noexcept {
    if constexpr (detail::HasPart<Summary, OrderStatistics>) {
      return detail::CountOf(top);
    } else {
      return detail::CountNodes(top);
    }
  }

  /// Releases a subtree already unlinked from its parent, in post-order,
  /// counting each node out. The whole tree (`root` already none) winks out
  /// where releasing its nodes would have no effect (detail/wink_out.h).
  void ReleaseSubtree(Node* top) noexcept {
    if (root == nullptr && detail::MayWinkOut<Node>(allocator_)) {
      count = 0;
      return;
    }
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
          ++made;
          return node;
        },
        [this](Node* node) { FreeNode(node); });
    root = copy.top;
    current = copy.image;
    count = made;
    // Computed, not copied: a summary's copy may throw, and the whole tree
    // is linked by now, so one pass bottom-up costs O(n).
    if constexpr (kSummaries) detail::ResummarizeSubtree<Summary>(root);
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

#endif  // BINARY_TREE_BINARY_TREE_H_
// ---- end of binary_tree/binary_tree.h

// ---- binary_tree/balance.h
/// @file
/// Balancing steps on a BinaryTree whose in-order sequence is what matters
/// (a search tree, a sequence): Rebalance to the minimal height, Splay, the
/// sorted insertion and removal that balance as they go (InsertSorted and
/// EraseSorted with kUnbalanced, kAvl, kSplay or kScapegoat), the AVL step
/// alone (AvlRebalanceUp), and Split and Join by position (trees with
/// counts: ropes, sequences). A step that needs a summary part (heights for
/// kAvl, counts for kScapegoat and Split) takes any policy holding it and
/// does not compile without it. Each keeps the in-order sequence and every
/// summary (every link change reports to the one summary upkeep); none
/// copies or moves a value, so every handle stays valid (a node moved to
/// another tree by Split or Join belongs to that tree afterwards). All run
/// in constant stack at any depth and allocate nothing but InsertSorted's
/// one node.
#ifndef BINARY_TREE_BALANCE_H_
#define BINARY_TREE_BALANCE_H_

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>


BINARY_TREE_NAMESPACE_BEGIN

///@{
/// How InsertSorted and EraseSorted balance: distinct types, so that a
/// balance a tree's policy cannot support is refused at compile time.
struct Unbalanced {};
struct AvlBalance {};
struct SplayBalance {};
struct ScapegoatBalance {};
///@}
///@{
/// kUnbalanced: the node goes where the keys put it, nothing moves.
/// kAvl (needs Heights): every node's children differ in height by at most
/// one, restored by AvlRebalanceUp from the changed place: O(log n) each,
/// the height below 1.44 log2(n + 2).
/// kSplay: the node inserted is splayed to the root; on removal, the lowest
/// node whose subtree changed (the removed node's parent, or where its
/// in-order successor was taken from) is. Amortised O(log n) per step.
/// kScapegoat (needs counts: OrderStatistics, alone or in Summaries): an insertion deeper than
/// log_{3/2}(count) rebuilds, with Rebalance, the lowest ancestor of the
/// new node heavier than 2/3 on one side (the classic scapegoat trigger),
/// so that over insertions the height stays within log_{3/2}(n) + 1,
/// amortised O(log n) each. A removal rebuilds the highest ancestor of the
/// changed place that is heavier than 2/3 on one side, if there is one: a
/// removal never deepens a node, so the height stays within
/// log_{3/2}(m) + 1, m the most nodes the tree held since it was last
/// rebuilt whole, and the removals leave their own path in weight balance.
inline constexpr Unbalanced kUnbalanced{};
inline constexpr AvlBalance kAvl{};
inline constexpr SplayBalance kSplay{};
inline constexpr ScapegoatBalance kScapegoat{};
///@}

namespace detail {

/// The operations' bounded debug check that `node` is one of `tree`'s
/// nodes: a climb of at most kMembershipClimb links (all the way with the
/// deep checks) must not end at another tree's root.
template <typename Tree, typename N>
void ExpectOfTree(const Tree& tree, const N* node, const char* message) noexcept {
  if constexpr (kAssertions) {
    const N* top = node;
    for (int links = 0; top->parent != nullptr; ++links) {
      if (!kDeepAssertions && links == kMembershipClimb) return;
      top = top->parent;
    }
    Expects(top == tree.root, message);
  } else {
    (void)tree;
    (void)node;
    (void)message;
  }
}

}  // namespace detail

///@{
/// Rebuilds the whole tree (or `node`'s subtree) to the minimal height:
/// ceil(log2(n + 1)) levels, so Height of its top is one less; every level
/// is full but the lowest, whose nodes sit leftmost. Nodes are relinked, not
/// moved: `count`, `current` and every handle stay as they were, and so
/// does the in-order sequence. O(n) time, O(1) space (tree to vine to tree),
/// no allocation. None, and a node that is neither `root` nor has a parent,
/// change nothing; `node` must be one of the tree's nodes (a debug check).
template <typename T, typename A, typename S>
void Rebalance(BinaryTree<T, A, S>& tree) noexcept {
  detail::RebuildMinimal<S>(static_cast<typename BinaryTree<T, A, S>::Node*>(nullptr), &tree.root);
}
template <typename T, typename A, typename S>
void Rebalance(BinaryTree<T, A, S>& tree, typename BinaryTree<T, A, S>::Node* node) noexcept {
  if (node == nullptr || (node != tree.root && node->parent == nullptr)) return;
  detail::ExpectOfTree(tree, node, "Rebalance of a node outside this tree");
  auto* const above = node->parent;
  detail::RebuildMinimal<S>(above, detail::SlotOf(node, &tree.root));
  detail::ReportChange<S>(above);
}
///@}

/// Makes `node` the root by zig, zig-zig and zig-zag rotations (bottom-up
/// splaying), which roughly halves the depth of every node on its path.
/// `count`, `current`, every handle and the in-order sequence stay. None,
/// and a node that is neither `root` nor has a parent, change nothing; `node`
/// must be one of the tree's nodes (a debug check). O(depth), no allocation.
template <typename T, typename A, typename S>
void Splay(BinaryTree<T, A, S>& tree, typename BinaryTree<T, A, S>::Node* node) noexcept {
  if (node == nullptr || (node != tree.root && node->parent == nullptr)) return;
  detail::ExpectOfTree(tree, node, "Splay of a node outside this tree");
  detail::SplayToRoot<S>(node, &tree.root);
}

/// Restores the AVL condition (every node's children differ in height by
/// at most one) from `node` up to the root, after the user's own change of
/// one leaf: `node` is the leaf inserted, or the lowest node whose subtree
/// lost one. Every node on the way is recomputed and, where its children
/// differ by two, rotated once or twice (the in-order sequence, `count`,
/// `current` and every handle stay). The tree below the change must have
/// met the condition before it. Needs Heights (alone or in Summaries).
/// None is a no-op; `node` must be one of the tree's nodes (a debug check).
/// O(depth), no allocation.
template <typename T, typename A, typename S>
void AvlRebalanceUp(BinaryTree<T, A, S>& tree, typename BinaryTree<T, A, S>::Node* node) noexcept {
  static_assert(detail::HasPart<S, Heights>,
                "AvlRebalanceUp needs heights: a tree whose policy is Heights or a "
                "Summaries<...> holding it");
  if (node == nullptr || (node != tree.root && node->parent == nullptr)) return;
  detail::ExpectOfTree(tree, node, "AvlRebalanceUp of a node outside this tree");
  // The summaries may already have been brought up to date: no height
  // comparison can tell where the change stops, so the climb goes on to the root.
  detail::AvlFixUp<S>(node, &tree.root, static_cast<decltype(node)>(nullptr), true);
}

namespace detail {

/// Whether one child of `node` holds more than 2/3 of its nodes.
template <typename N>
bool HeavyOnOneSide(const N* node) noexcept {
  const std::int64_t left = CountOf(node->left);
  const std::int64_t right = CountOf(node->right);
  return 3 * (left < right ? right : left) > 2 * (left + right + 1);
}

/// Rebuilds `node`'s subtree with Rebalance's steps and reports the change
/// above it.
template <typename Summary, typename N>
void RebuildAt(N* node, N** root) noexcept {
  N* const above = node->parent;
  RebuildMinimal<Summary>(above, SlotOf(node, root));
  ReportChange<Summary>(above);
}

template <typename Tree, typename Balance>
constexpr bool BalanceFits() {
  using S = typename Tree::summary_policy;
  static_assert(std::is_same_v<Balance, Unbalanced> || std::is_same_v<Balance, AvlBalance> ||
                    std::is_same_v<Balance, SplayBalance> ||
                    std::is_same_v<Balance, ScapegoatBalance>,
                "InsertSorted and EraseSorted take kUnbalanced, kAvl, kSplay or kScapegoat");
  static_assert(
      !std::is_same_v<Balance, AvlBalance> || HasPart<S, Heights>,
      "kAvl needs heights: a tree whose policy is Heights or a Summaries<...> holding it");
  static_assert(!std::is_same_v<Balance, ScapegoatBalance> || HasPart<S, OrderStatistics>,
                "kScapegoat needs counts: a tree whose policy is OrderStatistics or a "
                "Summaries<...> holding it");
  return true;
}

/// The balancing after `fresh` was linked at `depth` links below the root,
/// before any summary above it was brought up to date.
template <typename S, typename N>
void BalanceInserted(N* fresh, std::int32_t depth, std::int32_t count, N** root,
                     Unbalanced) noexcept {
  (void)depth;
  (void)count;
  (void)root;
  ReportChange<S>(fresh->parent);
}
template <typename S, typename N>
void BalanceInserted(N* fresh, std::int32_t depth, std::int32_t count, N** root,
                     AvlBalance) noexcept {
  (void)depth;
  (void)count;
  AvlFixUp<S>(fresh->parent, root, static_cast<N*>(nullptr), false);
}
template <typename S, typename N>
void BalanceInserted(N* fresh, std::int32_t depth, std::int32_t count, N** root,
                     SplayBalance) noexcept {
  (void)depth;
  (void)count;
  // Every node of the path is rotated below the new one and recomputed.
  SplayToRoot<S>(fresh, root);
}
template <typename S, typename N>
void BalanceInserted(N* fresh, std::int32_t depth, std::int32_t count, N** root,
                     ScapegoatBalance) noexcept {
  ReportChange<S>(fresh->parent);
  if (depth <= std::log(static_cast<double>(count)) / std::log(1.5)) return;
  for (N* up = fresh->parent; up != nullptr; up = up->parent) {
    if (HeavyOnOneSide(up)) return RebuildAt<S>(up, root);
  }
}

/// The balancing after UnlinkOne changed the tree as `cut` says, before any
/// summary was brought up to date.
template <typename S, typename N>
void BalanceRemoved(const OneUnlinked<N>& cut, N** root, Unbalanced) noexcept {
  (void)root;
  ReportUnlinkOne<S>(cut);
}
template <typename S, typename N>
void BalanceRemoved(const OneUnlinked<N>& cut, N** root, AvlBalance) noexcept {
  AvlFixUp<S>(cut.lowest, root, cut.successor, false);
}
template <typename S, typename N>
void BalanceRemoved(const OneUnlinked<N>& cut, N** root, SplayBalance) noexcept {
  if (cut.lowest == nullptr) return;
  // Every node above it is rotated below it and recomputed there; it is
  // recomputed first, as it may already be the root, where no rotation would.
  RecomputeOne<S>(cut.lowest);
  SplayToRoot<S>(cut.lowest, root);
}
template <typename S, typename N>
void BalanceRemoved(const OneUnlinked<N>& cut, N** root, ScapegoatBalance) noexcept {
  ReportUnlinkOne<S>(cut);
  N* highest = nullptr;
  // A removed root's place is the new root.
  for (N* up = cut.lowest != nullptr ? cut.lowest : *root; up != nullptr; up = up->parent) {
    if (HeavyOnOneSide(up)) highest = up;
  }
  if (highest != nullptr) RebuildAt<S>(highest, root);
}

template <typename T, typename A, typename S, typename V, typename Compare, typename Balance>
typename BinaryTree<T, A, S>::Node* InsertSortedNode(BinaryTree<T, A, S>& tree, V&& value,
                                                     Compare& comp, Balance balance) {
  using Node = typename BinaryTree<T, A, S>::Node;
  static_assert(BalanceFits<BinaryTree<T, A, S>, Balance>());
  Node* parent = nullptr;
  bool left = false;
  std::int32_t depth = 0;
  for (Node* node = tree.root; node != nullptr; node = left ? node->left : node->right) {
    parent = node;
    ++depth;
    left = bool(comp(std::as_const(value), std::as_const(node->value)));
  }
  if (tree.count == std::numeric_limits<std::int32_t>::max()) {
    ThrowLengthError("binary_tree: count would overflow");
  }
  Node* const fresh = tree.NewNode(std::forward<V>(value));
  if (parent == nullptr) {
    tree.root = fresh;
  } else {
    LinkChild(parent, left ? &Node::left : &Node::right, fresh);
  }
  ++tree.count;
  tree.current = fresh;
  BalanceInserted<S>(fresh, depth, tree.count, &tree.root, balance);
  return fresh;
}

}  // namespace detail

///@{
/// Inserts a new leaf holding `value` (copied or moved) into a tree kept in
/// `comp`'s order, after every node with an equal key (as
/// std::multiset::insert), balances as `balance` says and returns the new
/// node, which becomes `current`; `count` rises by one. A throw from `comp`,
/// from allocating the node or from making its value leaves the tree as it
/// was and passes on (the strong guarantee), as do the insertions'
/// std::length_error when `count` is at its maximum. O(depth) comparisons.
template <typename T, typename A, typename S, typename Compare = std::less<>,
          typename Balance = Unbalanced>
typename BinaryTree<T, A, S>::Node* InsertSorted(
    BinaryTree<T, A, S>& tree, const typename BinaryTree<T, A, S>::value_type& value,
    Compare comp = Compare{}, Balance balance = Balance{}) {
  return detail::InsertSortedNode(tree, value, comp, balance);
}
template <typename T, typename A, typename S, typename Compare = std::less<>,
          typename Balance = Unbalanced>
typename BinaryTree<T, A, S>::Node* InsertSorted(BinaryTree<T, A, S>& tree,
                                                 typename BinaryTree<T, A, S>::value_type&& value,
                                                 Compare comp = Compare{},
                                                 Balance balance = Balance{}) {
  return detail::InsertSortedNode(tree, std::move(value), comp, balance);
}
///@}

/// Removes `node` alone as tree.RemoveOne does (the in-order sequence of
/// the others kept, `count` one less, `current` on the former parent or
/// the new root, every other handle valid), then balances as `balance`
/// says. Returns false, changing nothing, for none and for a node that is
/// neither `root` nor has a parent. O(depth), no allocation, no comparison.
template <typename T, typename A, typename S, typename Balance = Unbalanced>
bool EraseSorted(BinaryTree<T, A, S>& tree, typename BinaryTree<T, A, S>::Node* node,
                 Balance balance = Balance{}) noexcept {
  static_assert(detail::BalanceFits<BinaryTree<T, A, S>, Balance>());
  using Node = typename BinaryTree<T, A, S>::Node;
  if (node == nullptr || (node != tree.root && node->parent == nullptr)) return false;
  detail::ExpectOfTree(tree, node, "EraseSorted of a node outside this tree");
  Node* const parent = node->parent;
  const detail::OneUnlinked<Node> cut = detail::UnlinkOne(node, &tree.root);
  tree.DeleteNode(node);
  --tree.count;
  tree.current = parent != nullptr ? parent : tree.root;
  detail::BalanceRemoved<S>(cut, &tree.root, balance);
  return true;
}

namespace detail {

/// The node at in-order position `k` (below the count) of `top`'s subtree,
/// read from the counts the policy keeps. O(depth).
template <typename Summary, typename N>
N* NodeAtPosition(N* top, std::int64_t k) noexcept {
  N* node = top;
  for (;;) {
    const std::int64_t left = CountOf(node->left);
    if (k == left) return node;
    if (k < left) {
      node = node->left;
    } else {
      k -= left + 1;
      node = node->right;
    }
  }
}

}  // namespace detail

/// Moves the nodes at in-order positions `k` and after into a new tree with
/// `tree`'s allocator and returns it; `tree` keeps positions 0 to k - 1.
/// `k` at or past `count` moves nothing, 0 moves everything; a negative `k`
/// is a debug check, and counts as 0 in a release build. The node at
/// position `k` is splayed to the root first, so the cut is one link:
/// amortised O(log n), constant stack, no allocation. Afterwards each
/// tree's `current` is its root (none when empty). Every handle stays valid
/// and belongs to the tree its node is in. Needs a policy that counts nodes
/// (OrderStatistics).
template <typename T, typename A, typename S, typename K>
[[nodiscard]] BinaryTree<T, A, S> Split(BinaryTree<T, A, S>& tree, K k) noexcept {
  static_assert(std::is_integral_v<K>, "Split takes an integral position");
  static_assert(detail::HasPart<S, OrderStatistics>,
                "Split needs counts: a tree whose policy is OrderStatistics or a Summaries<...> "
                "holding it");
  using Node = typename BinaryTree<T, A, S>::Node;
  BinaryTree<T, A, S> right(tree.get_allocator());
  std::int64_t at = 0;
  if constexpr (std::is_signed_v<K>) {
    detail::Expects(k >= 0, "Split at a negative position");
    at = k < 0 ? 0 : static_cast<std::int64_t>(k);
  } else {
    at = k > static_cast<std::uint64_t>(tree.count) ? tree.count : static_cast<std::int64_t>(k);
  }
  if (at >= tree.count) {
    tree.current = tree.root;
    return right;
  }
  Node* const first = detail::NodeAtPosition<S>(tree.root, at);
  detail::SplayToRoot<S>(first, &tree.root);
  Node* const rest = first->left;
  first->left = nullptr;
  detail::RecomputeOne<S>(first);
  if (rest != nullptr) rest->parent = nullptr;
  right.root = first;
  right.current = first;
  right.count = tree.count - static_cast<std::int32_t>(at);
  tree.root = rest;
  tree.current = rest;
  tree.count = static_cast<std::int32_t>(at);
  return right;
}

/// Appends every node of `right` after `left`'s, in order: `left`'s last
/// node is splayed to the root and takes `right`'s tree as its right
/// subtree. `right` is taken as Attach takes its tree: left with no tree,
/// keeping its lists. Afterwards `left.current` is its root. Returns false,
/// changing neither, when the allocators are unequal, `right` is `left`, or
/// the sum would overflow `count`; an empty side is no refusal. Amortised
/// O(log n), constant stack, no allocation; every handle stays valid and
/// belongs to `left`.
template <typename T, typename A, typename S>
bool Join(BinaryTree<T, A, S>& left, BinaryTree<T, A, S>&& right) noexcept {
  using Node = typename BinaryTree<T, A, S>::Node;
  if (&left == &right || !(left.get_allocator() == right.get_allocator())) return false;
  if (right.count > std::numeric_limits<std::int32_t>::max() - left.count) return false;
  if (right.root == nullptr) return true;
  if (left.root == nullptr) {
    left.root = right.root;
  } else {
    Node* last = left.root;
    while (last->right != nullptr) last = last->right;
    detail::SplayToRoot<S>(last, &left.root);
    detail::LinkChild(last, &Node::right, right.root);
    detail::RecomputeOne<S>(last);
  }
  left.count += right.count;
  left.current = left.root;
  right.root = nullptr;
  right.current = nullptr;
  right.count = 0;
  return true;
}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_BALANCE_H_
// ---- end of binary_tree/balance.h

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
#include <ios>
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

// The label of a T by its operator<<, for the writers that take a label
// function.
struct StreamValue {
  template <typename T>
  void operator()(std::ostream& text, const T& value) const {
    // Only the caller's static_assert reports a T without one.
    if constexpr (CanStream<T>::value) text << value;
  }
};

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
using text::StreamValue;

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
#include <ostream>
#include <streambuf>
#include <string>
#include <type_traits>


// ---- binary_tree/detail/stream_state.h
// What the binary form (serialize.h) and the text forms (text_io.h) both
// need of the value types and the streams, apart from either form: which
// types are characters, and setting a stream's state without the exception
// its mask may ask for.
#ifndef BINARY_TREE_DETAIL_STREAM_STATE_H_
#define BINARY_TREE_DETAIL_STREAM_STATE_H_

#include <ios>
#include <type_traits>


BINARY_TREE_NAMESPACE_BEGIN
namespace detail {
namespace format {

template <typename T>
inline constexpr bool kIsCharacter = std::is_same_v<T, char> || std::is_same_v<T, wchar_t> ||
#if defined(__cpp_char8_t)
                                     std::is_same_v<T, char8_t> ||
#endif
                                     std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

/// Sets `state` on `stream` without the exception its exceptions() mask may
/// ask for: the error on its way out is the one to report.
inline void SetStateQuietly(std::ios& stream, std::ios::iostate state) noexcept {
  HandlingThrow([&] { stream.setstate(state); }, [] {});
}

}  // namespace format
}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_STREAM_STATE_H_
// ---- end of binary_tree/detail/stream_state.h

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

using format::SetStateQuietly;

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

// Plain options, one type in every build mode (detail/config.h).
namespace binary_tree {

/// How Draw lays a tree out: the characters, and where it cuts and folds.
struct DrawOptions {
  bool ascii = false;  ///< `|`, `+--`, `` `-- `` instead of box-drawing characters
  std::size_t max_depth = std::numeric_limits<std::size_t>::max();  ///< deeper nodes left out
  std::size_t max_nodes = std::numeric_limits<std::size_t>::max();  ///< nodes drawn at most
  std::size_t fold_depth = 32;  ///< indentation stops growing here (at least 1)
};

}  // namespace binary_tree

BINARY_TREE_NAMESPACE_BEGIN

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

// ---- binary_tree/layout.h
/// @file
/// Layout: where each node of a binary tree stands in a tidy drawing of it,
/// for pictures drawn without a graph layout program (svg.h draws on it).
///
/// @code
///   const binary_tree::TreeLayout layout = binary_tree::Layout(tree);
///   const binary_tree::Point at = layout.at(tree.root->left);   // at.x, at.y
///   // layout.width() by layout.height(): the picture's extent
/// @endcode
///
/// The drawing is the tidy one of Reingold and Tilford, in the linear time
/// of Buchheim, Junger and Leipert:
/// - y is the node's depth times `level_gap` (the top node at 0);
/// - on one level, two boxes stand at least `separation` apart, box edge to
///   box edge (a box is the node's width wide, centred on its x); with the
///   default options (points, separation 1) centres stand at least 1 apart;
/// - a parent with two children stands at the midpoint of theirs, each
///   subtree pushed only as far from its sibling as its contour needs;
/// - a lone child keeps its side: a lone left child stands (its width +
///   `separation`) / 2 to the left of its parent, a lone right child as far
///   to the right, where it would stand beside a sibling of its own width;
///   so the picture shows which side is missing;
/// - a subtree is drawn the same wherever it occurs (up to where it is
///   moved), and a tree and its mirror image are drawn as mirror images;
/// - the leftmost box edge is at x = 0, so every x lies in [0, width()].
///
/// Node widths: LayoutOptions::node_width for every node, or a measure,
/// `measure(value)` giving each node's width (a label's length, say).
/// Widths, `level_gap` and `separation` are finite and not negative: a
/// broken precondition that a debug build stops at (detail/assertions.h),
/// and a release build reads as 0.
///
/// Cost: O(n) time, one walk of the tree (the walker, detail/walker.h:
/// constant stack at any depth, nothing recursive) and two passes over
/// arrays. Memory, allocated before the walk and never grown: the layout
/// keeps 24 bytes a node (the node's address and its Point) and an index of
/// between 16 and 32 bytes a node (an open-addressing hash table of
/// positions in that array, at most half full), so at() finds a node in
/// O(1) expected time; while it is made, 32 bytes a node more for the
/// contours (children, threads, widths) and at most 20 bytes a node for the
/// subtrees whose parent is still to come (a few entries on most shapes).
/// An allocation that fails throws std::bad_alloc out of Layout, and nothing
/// else has changed. Needs no exceptions otherwise.
#ifndef BINARY_TREE_LAYOUT_H_
#define BINARY_TREE_LAYOUT_H_

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>


BINARY_TREE_NAMESPACE_BEGIN

/// How Layout spaces a tree out, in the units of the picture.
struct LayoutOptions {
  double node_width = 0;  ///< every node's width, where no measure is given
  double level_gap = 1;   ///< from a parent's y to its children's
  double separation = 1;  ///< the least gap between two boxes on one level, edge to edge
};

/// A node's place in a layout: the centre of its box.
struct Point {
  double x;  ///< from the picture's left edge
  double y;  ///< from the top node's level down
};

class TreeLayout;
namespace detail {
// A node laid out: its address (a key, never read through) and its place.
struct Placed {
  const void* node;
  Point point;
};

template <typename Node, typename Width>
TreeLayout LayOutTree(const Node* top, std::size_t size, const LayoutOptions& options,
                      Width&& width);
}  // namespace detail

/// Where each node of one tree stands (see the top of layout.h). Owns its
/// arrays; holds node addresses only as keys, never reads through them, so
/// it stays valid to read after the tree changes (it then describes the
/// tree as it was). Copyable and movable as a value.
class TreeLayout {
 public:
  /// The layout of the empty tree.
  TreeLayout() = default;

  /// The nodes laid out.
  std::size_t size() const noexcept { return placed_.size(); }
  /// Whether no node was laid out.
  bool empty() const noexcept { return placed_.empty(); }
  /// From the leftmost box edge to the rightmost (0 for an empty tree).
  double width() const noexcept { return width_; }
  /// From the top node's y to the deepest node's.
  double height() const noexcept { return height_; }

  /// Where `node` stands, or none when it was not laid out.
  const Point* find(const void* node) const noexcept {
    if (index_.empty()) return nullptr;
    for (std::size_t slot = Slot(node);; slot = (slot + 1) & (index_.size() - 1)) {
      const std::size_t entry = index_[slot];
      if (entry == 0) return nullptr;
      if (placed_[entry - 1].node == node) return &placed_[entry - 1].point;
    }
  }
  /// Where `node`, one of the nodes laid out, stands: O(1) expected. A node
  /// not laid out is a broken precondition (a debug build stops; a release
  /// build gives NaN for both).
  Point at(const void* node) const noexcept {
    const Point* const point = find(node);
    detail::Expects(point != nullptr, "TreeLayout::at: a node that was not laid out");
    if (point == nullptr) {
      return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    }
    return *point;
  }

 private:
  template <typename Node, typename Width>
  friend TreeLayout detail::LayOutTree(const Node* top, std::size_t size,
                                       const LayoutOptions& options, Width&& width);

  std::size_t Slot(const void* node) const noexcept {
    // Fibonacci hashing of the address: its low bits are alignment.
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node));
    return static_cast<std::size_t>(((bits >> 3U) * 0x9E3779B97F4A7C15ULL) >> shift_);
  }

  std::vector<detail::Placed> placed_;  // in post-order
  std::vector<std::size_t> index_;      // a power of two of slots: 0, or 1 + a position in placed_
  unsigned shift_ = 64;                 // 64 - log2(index_.size())
  double width_ = 0;
  double height_ = 0;
};

namespace detail {

// A width, gap or separation as Layout takes it: finite and not negative.
inline double LayoutLength(double length, const char* message) noexcept {
  const bool sound = std::isfinite(length) && length >= 0;
  Expects(sound, message);
  return sound ? length : 0;
}

// Lays out the first `size` nodes below `top` in pre-order (all of them, or
// the top of a drawing cut short: a node's descendants come after it, so
// every node laid out has its parent laid out); `width(node)` gives each
// node's width.
template <typename Node, typename Width>
TreeLayout LayOutTree(const Node* top, std::size_t size, const LayoutOptions& options,
                      Width&& width) {
  TreeLayout layout;
  if (top == nullptr || size == 0) return layout;
  const double gap = LayoutLength(options.level_gap, "Layout: a level gap below 0");
  const double separation = LayoutLength(options.separation, "Layout: a separation below 0");
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  constexpr unsigned char kHasLeft = 1;
  constexpr unsigned char kHasRight = 2;

  // What the contours need of each node, by post-order position: a node's
  // right child is the one just before it; `link` is its left child, or,
  // on a leaf, the thread to the next node of the contour it ends (whose x
  // is `thread_offset` from its own).
  struct Contour {
    std::size_t link;
    double thread_offset;
    double width;
    unsigned char shape;
  };
  // A laid-out subtree whose parent is still to come: its top and the
  // bottom nodes of its left and right contours, x relative to the top.
  struct Subtree {
    std::size_t top;
    std::size_t leftmost;
    double leftmost_x;
    std::size_t rightmost;
    double rightmost_x;
  };

  // Everything allocated up front; the index's slots: a power of two at
  // least twice the nodes.
  std::size_t slots = 2;
  unsigned bits = 1;
  while (slots / 2 < size) {
    slots *= 2;
    ++bits;
  }
  layout.placed_.resize(size);
  layout.index_.assign(slots, 0);
  layout.shift_ = 64 - bits;
  std::vector<Contour> nodes(size);
  std::vector<Subtree> waiting;
  // A subtree waits only for a parent whose other subtree is being laid
  // out, so at most one a parent with two children.
  waiting.reserve(size / 2 + 1);

  // x holds each node's offset from its parent until the last pass.
  auto& placed = layout.placed_;
  const auto next_left = [&](std::size_t at, double& dx) {
    const Contour& node = nodes[at];
    if ((node.shape & kHasLeft) != 0) {
      dx = placed[node.link].point.x;
      return node.link;
    }
    if ((node.shape & kHasRight) != 0) {
      dx = placed[at - 1].point.x;
      return at - 1;
    }
    dx = node.thread_offset;
    return node.link;
  };
  const auto next_right = [&](std::size_t at, double& dx) {
    const Contour& node = nodes[at];
    if ((node.shape & kHasRight) != 0) {
      dx = placed[at - 1].point.x;
      return at - 1;
    }
    if ((node.shape & kHasLeft) != 0) {
      dx = placed[node.link].point.x;
      return node.link;
    }
    dx = node.thread_offset;
    return node.link;
  };
  const auto thread = [&](std::size_t from, double from_x, std::size_t to, double to_x) {
    nodes[from].link = to;
    nodes[from].thread_offset = to_x - from_x;
  };

  std::size_t entered = 0;
  bool skipped = false;  // the node entered last is beyond the first `size`
  std::size_t next = 0;
  double deepest = 0;
  TourVisit<true, false, true>(top, [&](TourEvent event, const Node& node, std::size_t depth) {
    if (event == TourEvent::kEnter) {
      skipped = entered++ >= size;
      return skipped ? TourAnswer::kSkipChildren : TourAnswer::kContinue;
    }
    if (skipped) {
      // Its leaving follows its entering at once.
      skipped = false;
      return TourAnswer::kContinue;
    }
    const std::size_t at = next++;
    const double y = static_cast<double>(depth) * gap;
    if (y > deepest) deepest = y;
    placed[at] = {&node, {0, y}};
    Contour& here = nodes[at];
    here.link = kNone;
    here.thread_offset = 0;
    here.width = LayoutLength(width(node), "Layout: a node width below 0 or not finite");
    // A child laid out has left its subtree on top of the waiting ones.
    const bool right_in =
        node.right != nullptr && !waiting.empty() && placed[waiting.back().top].node == node.right;
    const bool left_in = node.left != nullptr && waiting.size() > (right_in ? 1U : 0U) &&
                         placed[waiting[waiting.size() - (right_in ? 2 : 1)].top].node == node.left;
    here.shape = static_cast<unsigned char>((left_in ? kHasLeft : 0) | (right_in ? kHasRight : 0));
    Subtree subtree{at, at, 0, at, 0};
    if (here.shape == (kHasLeft | kHasRight)) {
      const Subtree right = waiting.back();
      waiting.pop_back();
      const Subtree left = waiting.back();
      waiting.pop_back();
      here.link = left.top;
      // Down the right contour of the left subtree and the left contour
      // of the right one, level by level, x relative to each top: the
      // distance of the tops that keeps every level apart.
      std::size_t inner_left = left.top;
      std::size_t inner_right = right.top;
      double left_x = 0;
      double right_x = 0;
      double distance = (nodes[inner_left].width + nodes[inner_right].width) / 2 + separation;
      double left_dx = 0;
      double right_dx = 0;
      std::size_t below_left = next_right(inner_left, left_dx);
      std::size_t below_right = next_left(inner_right, right_dx);
      while (below_left != kNone && below_right != kNone) {
        inner_left = below_left;
        left_x += left_dx;
        inner_right = below_right;
        right_x += right_dx;
        const double needed = left_x - right_x +
                              (nodes[inner_left].width + nodes[inner_right].width) / 2 + separation;
        if (needed > distance) distance = needed;
        below_left = next_right(inner_left, left_dx);
        below_right = next_left(inner_right, right_dx);
      }
      const double half = distance / 2;
      placed[left.top].point.x = -half;
      placed[right.top].point.x = half;
      // Where one side is deeper, the shallower side's outer contour
      // goes on into it: a thread from the bottom of that contour.
      if (below_right != kNone) {
        thread(left.leftmost, -half + left.leftmost_x, below_right, half + (right_x + right_dx));
        subtree.leftmost = right.leftmost;
        subtree.leftmost_x = half + right.leftmost_x;
      } else {
        subtree.leftmost = left.leftmost;
        subtree.leftmost_x = -half + left.leftmost_x;
      }
      if (below_left != kNone) {
        thread(right.rightmost, half + right.rightmost_x, below_left, -half + (left_x + left_dx));
        subtree.rightmost = left.rightmost;
        subtree.rightmost_x = -half + left.rightmost_x;
      } else {
        subtree.rightmost = right.rightmost;
        subtree.rightmost_x = half + right.rightmost_x;
      }
    } else if (here.shape != 0) {
      const Subtree child = waiting.back();
      waiting.pop_back();
      const double half = (nodes[child.top].width + separation) / 2;
      const double offset = here.shape == kHasLeft ? -half : half;
      if (here.shape == kHasLeft) here.link = child.top;
      placed[child.top].point.x = offset;
      subtree.leftmost = child.leftmost;
      subtree.leftmost_x = offset + child.leftmost_x;
      subtree.rightmost = child.rightmost;
      subtree.rightmost_x = offset + child.rightmost_x;
    }
    waiting.push_back(subtree);
    return TourAnswer::kContinue;
  });
  Expects(next == size, "Layout: the tree holds fewer nodes than its count");
  if (next != size) return TreeLayout();

  // Offsets to places, parents (later in post-order) before children; then
  // the picture moved so that its left edge is at 0.
  double left_edge = std::numeric_limits<double>::infinity();
  double right_edge = -std::numeric_limits<double>::infinity();
  for (std::size_t at = size; at-- > 0;) {
    const Contour& node = nodes[at];
    const double x = placed[at].point.x;
    if ((node.shape & kHasRight) != 0) placed[at - 1].point.x += x;
    if ((node.shape & kHasLeft) != 0) placed[node.link].point.x += x;
    if (x - node.width / 2 < left_edge) left_edge = x - node.width / 2;
    if (x + node.width / 2 > right_edge) right_edge = x + node.width / 2;
  }
  for (std::size_t at = 0; at < size; ++at) {
    placed[at].point.x -= left_edge;
    std::size_t slot = layout.Slot(placed[at].node);
    while (layout.index_[slot] != 0) slot = (slot + 1) & (slots - 1);
    layout.index_[slot] = at + 1;
  }
  layout.width_ = right_edge - left_edge;
  layout.height_ = deepest;
  return layout;
}

// The number of nodes below `top`.
template <typename Node>
std::size_t CountForLayout(const Node* top) noexcept {
  std::size_t size = 0;
  PreOrderVisit(top, [&size](const Node&) {
    ++size;
    return true;
  });
  return size;
}

}  // namespace detail

///@{
/// The layout of the whole tree, every node `options.node_width` wide, or
/// `measure(value)` wide.
template <typename T, typename A, typename S>
TreeLayout Layout(const BinaryTree<T, A, S>& tree, const LayoutOptions& options = LayoutOptions()) {
  const double width =
      detail::LayoutLength(options.node_width, "Layout: a node width below 0 or not finite");
  using Node = typename BinaryTree<T, A, S>::Node;
  return detail::LayOutTree(static_cast<const Node*>(tree.root), tree.size(), options,
                            [width](const Node&) { return width; });
}
template <typename T, typename A, typename S, typename Measure>
TreeLayout Layout(const BinaryTree<T, A, S>& tree, const LayoutOptions& options,
                  Measure&& measure) {
  using Node = typename BinaryTree<T, A, S>::Node;
  return detail::LayOutTree(
      static_cast<const Node*>(tree.root), tree.size(), options,
      [&measure](const Node& node) { return static_cast<double>(measure(node.value)); });
}
///@}

///@{
/// The layout of the subtree below `top` (none: an empty layout), a
/// TreeNode or a SummaryNode; as above. Counts the subtree first (one more
/// walk).
template <typename N, detail::IfNode<N> = 0>
TreeLayout Layout(const N* top, const LayoutOptions& options = LayoutOptions()) {
  const double width =
      detail::LayoutLength(options.node_width, "Layout: a node width below 0 or not finite");
  return detail::LayOutTree(top, detail::CountForLayout(top), options,
                            [width](const N&) { return width; });
}
template <typename N, typename Measure, detail::IfNode<N> = 0>
TreeLayout Layout(const N* top, const LayoutOptions& options, Measure&& measure) {
  return detail::LayOutTree(top, detail::CountForLayout(top), options, [&measure](const N& node) {
    return static_cast<double>(measure(node.value));
  });
}
///@}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_LAYOUT_H_
// ---- end of binary_tree/layout.h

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
/// Reading takes exactly one list from the stream (read in place from its
/// buffer) and leaves what follows (to require the end of the input, check
/// that `in.peek()` then gives EOF). White space (space, tab, newline, carriage return) is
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
// json.h): TextFormatError, the source they read through (the caller's
// stream buffer read in place, offsets, lines and columns kept), the value
// parsers, and LinkNew and Finished by which readers build a tree. How values
// are shown, and the quoted form of strings, are in labels.h; the writers'
// sink in text_sink.h.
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
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <type_traits>
#include <utility>


#if !BINARY_TREE_EXCEPTIONS_ON
#error "the text forms report malformed input by throwing FormatError: they need exceptions"
#endif

// Outside the mode namespace, as FormatError (errors.h): one type in every
// build mode.
namespace binary_tree {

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

}  // namespace binary_tree

BINARY_TREE_NAMESPACE_BEGIN

namespace detail {
namespace text {

// A reader's view of a stream buffer one byte at a time: Peek shows the next
// byte (-1 at the end), Skip takes the byte Peek has shown. For the istream
// entry points of the value parsers below.
class BufferBytes {
 public:
  explicit BufferBytes(std::streambuf* from) noexcept : from_(from) {}
  int Peek() {
    using Traits = std::char_traits<char>;
    const Traits::int_type c = from_->sgetc();
    return Traits::eq_int_type(c, Traits::eof()) ? -1 : static_cast<unsigned char>(c);
  }
  void Skip() { from_->sbumpc(); }

 private:
  std::streambuf* from_;  // not owned
};

inline int HexDigit(int c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A string in the quoted form from `bytes` (Peek and Skip as BufferBytes),
// taking exactly its bytes up to the fault; none for anything else.
template <typename Bytes>
std::optional<std::string> TakeQuoted(Bytes& bytes) {
  const auto next = [&]() -> int {
    const int c = bytes.Peek();
    if (c >= 0) bytes.Skip();
    return c;
  };
  if (bytes.Peek() != '"') return std::nullopt;
  bytes.Skip();
  std::string value;
  for (;;) {
    const int c = next();
    if (c < 0) return std::nullopt;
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
          const int high = HexDigit(next());
          if (high < 0) return std::nullopt;
          const int low = HexDigit(next());
          if (low < 0) return std::nullopt;
          value += static_cast<char>(high * 16 + low);
          break;
        }
        default:
          return std::nullopt;
      }
    } else if (c < 0x20 || c == 0x7F) {
      return std::nullopt;
    } else if (c < 0x80) {
      value += static_cast<char>(c);
    } else {
      // A raw multibyte sequence must be valid UTF-8, C1 controls aside.
      unsigned char sequence[4] = {static_cast<unsigned char>(c)};
      std::size_t have = 1;
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      while (have < length) {
        const int more = bytes.Peek();
        if (more < 0x80 || more > 0xBF) break;
        sequence[have++] = static_cast<unsigned char>(more);
        bytes.Skip();
      }
      if (have != length || Utf8Length(sequence, have) != length || IsC1Control(sequence, length)) {
        return std::nullopt;
      }
      value.append(reinterpret_cast<const char*>(sequence), have);
    }
  }
}

// A string in the quoted form from `in`'s stream buffer, taking exactly its
// bytes; none (with failbit on `in`) for anything else.
inline std::optional<std::string> ReadQuoted(std::istream& in) {
  BufferBytes bytes(in.rdbuf());
  std::optional<std::string> value = TakeQuoted(bytes);
  if (!value.has_value()) in.setstate(std::ios::failbit);
  return value;
}

// Why an integer was refused.
enum class IntegerFault { kNone, kNoDigits, kLeadingZero, kNegativeZero, kOutOfRange };

// The name of integer type T in messages: its own for bool and the
// character types, else the fixed-width name of its size and sign.
template <typename T>
std::string IntegerTypeName() {
  if constexpr (std::is_same_v<T, bool>) return "bool";
  if constexpr (std::is_same_v<T, char>) return "char";
  if constexpr (std::is_same_v<T, signed char>) return "signed char";
  if constexpr (std::is_same_v<T, unsigned char>) return "unsigned char";
  if constexpr (std::is_same_v<T, wchar_t>) return "wchar_t";
  if constexpr (std::is_same_v<T, char16_t>) return "char16_t";
  if constexpr (std::is_same_v<T, char32_t>) return "char32_t";
#if defined(__cpp_char8_t)
  if constexpr (std::is_same_v<T, char8_t>) return "char8_t";
#endif
  return std::string(std::is_signed_v<T> ? "int" : "uint") +
         std::to_string(std::numeric_limits<T>::digits + (std::is_signed_v<T> ? 1 : 0)) + "_t";
}

// The words of `fault` for a value of integer type T.
template <typename T>
std::string IntegerFaultText(IntegerFault fault) {
  switch (fault) {
    case IntegerFault::kLeadingZero:
      return "the value has a leading zero";
    case IntegerFault::kNegativeZero:
      return "the value is a negative zero";
    case IntegerFault::kOutOfRange:
      return "the value is out of range for " + IntegerTypeName<T>();
    default:
      return "the value here is not readable";
  }
}

// A decimal integer from `bytes` (Peek and Skip as BufferBytes) into
// `value`: an optional `-` (for signed T) and digits, without leading zeros,
// that fits T (bool: 0 or 1), taken up to the first byte that is no digit,
// which stays unread. A refusal leaves `value` as it was.
template <typename T, typename Bytes>
IntegerFault TakeInteger(Bytes& bytes, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    int bit = 0;
    const IntegerFault fault = TakeInteger(bytes, bit);
    if (fault != IntegerFault::kNone) return fault;
    if (bit > 1 || bit < 0) return IntegerFault::kOutOfRange;
    value = bit == 1;
    return IntegerFault::kNone;
  } else {
    using Wide = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
    bool negative = false;
    int c = bytes.Peek();
    if constexpr (std::is_signed_v<T>) {
      if (c == '-') {
        negative = true;
        bytes.Skip();
        c = bytes.Peek();
      }
    }
    if (c < '0' || c > '9') return IntegerFault::kNoDigits;
    if (c == '0') {
      bytes.Skip();
      c = bytes.Peek();
      if (c >= '0' && c <= '9') return IntegerFault::kLeadingZero;
      if (negative) return IntegerFault::kNegativeZero;
      value = 0;
      return IntegerFault::kNone;
    }
    // The magnitude, kept below the largest the type allows on this side.
    using Magnitude = unsigned long long;
    const Magnitude limit = negative
                                ? static_cast<Magnitude>(-(std::numeric_limits<T>::min() + 1)) + 1
                                : static_cast<Magnitude>(std::numeric_limits<T>::max());
    Magnitude magnitude = 0;
    do {
      const auto digit = static_cast<Magnitude>(c - '0');
      if constexpr (sizeof(T) < sizeof(Magnitude)) {
        // The magnitude stays below 10 * limit + 9, which cannot wrap.
        magnitude = magnitude * 10 + digit;
        if (magnitude > limit) return IntegerFault::kOutOfRange;
      } else {
        if (magnitude > (limit - digit) / 10) return IntegerFault::kOutOfRange;
        magnitude = magnitude * 10 + digit;
      }
      bytes.Skip();
      c = bytes.Peek();
    } while (c >= '0' && c <= '9');
    value = negative ? static_cast<T>(-static_cast<Wide>(magnitude - 1) - 1)
                     : static_cast<T>(magnitude);
    return IntegerFault::kNone;
  }
}

// A decimal integer as TakeInteger takes it, from `in`'s stream buffer;
// none (with failbit on `in`) when refused.
template <typename T>
std::optional<T> ReadInteger(std::istream& in) {
  BufferBytes bytes(in.rdbuf());
  T value{};
  if (TakeInteger(bytes, value) != IntegerFault::kNone) {
    in.setstate(std::ios::failbit);
    return std::nullopt;
  }
  return value;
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

// The protected get-area pointers of any stream buffer, named through a
// class derived from std::streambuf as the language allows, so a reader can
// read a caller's buffer in place.
struct GetArea : std::streambuf {
  static char* Next(std::streambuf* of) { return (of->*&GetArea::gptr)(); }
  static char* End(std::streambuf* of) { return (of->*&GetArea::egptr)(); }
  static void Advance(std::streambuf* of, std::ptrdiff_t n) {
    (of->*&GetArea::gbump)(static_cast<int>(n));
  }
};

// The stream buffer a text reader reads through, over the caller's. Its get
// area is the caller's own, lent: bytes are read in place with no virtual
// call, and what was taken is given back (the caller's buffer advanced past
// it, lines counted) before the caller's buffer refills, when a byte is put
// back, when the position is asked for, and at the end. So the caller's
// buffer stands exactly after the bytes read, nothing ahead taken. A buffer
// without a get area is read through a one-byte area of this one's, peeked
// with sgetc and taken with sbumpc only once read. A parse function's
// values come through it too, on a stream of its own. Owns nothing.
class TextSource : public std::streambuf {
 public:
  explicit TextSource(std::streambuf* from) noexcept : from_(from) {}
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;
  ~TextSource() override {
    HandlingThrow([&] { GiveBack(); }, [] {});
  }

  // Where the reader stands.
  Position position() {
    GiveBack();
    return {offset_, line_, offset_ - line_start_ + 1};
  }
  // The offset alone, which costs no counting of lines.
  std::uint64_t offset() const noexcept {
    return offset_ + static_cast<std::uint64_t>(gptr() - eback());
  }
  bool ended() const noexcept { return ended_; }

  // The next byte without taking it, or -1 at the end.
  int Peek() {
    if (gptr() != egptr()) return static_cast<unsigned char>(*gptr());
    const int_type c = underflow();
    return traits_type::eq_int_type(c, traits_type::eof()) ? -1 : static_cast<unsigned char>(c);
  }
  // Takes the next byte, which Peek has shown.
  void Skip() noexcept { gbump(1); }

  // Gives back what was read to the caller's buffer (see the class).
  void GiveBack() {
    char* const at = gptr();
    if (at == eback()) return;
    Count(eback(), at);
    if (lent_) {
      GetArea::Advance(from_, at - eback());
      setg(at, at, egptr());
    } else {
      setg(nullptr, nullptr, nullptr);
      from_->sbumpc();
    }
  }

  [[noreturn]] void Fail(const std::string& fault) { FailAt(fault, position()); }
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
  int_type underflow() override {
    GiveBack();
    const int_type c = from_->sgetc();
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      setg(nullptr, nullptr, nullptr);
      return c;
    }
    Lend();
    return c;
  }
  int_type uflow() override {
    const int_type c = std::streambuf::uflow();
    if (traits_type::eq_int_type(c, traits_type::eof())) ended_ = true;
    return c;
  }
  std::streamsize showmanyc() override {
    GiveBack();
    return from_->in_avail();
  }
  int_type pbackfail(int_type c) override {
    GiveBack();
    const int_type back = traits_type::eq_int_type(c, traits_type::eof())
                              ? from_->sungetc()
                              : from_->sputbackc(traits_type::to_char_type(c));
    if (!traits_type::eq_int_type(back, traits_type::eof())) {
      --offset_;
      if (traits_type::to_char_type(back) == '\n') {
        --line_;
        line_start_ = previous_line_start_;
      }
      Lend();
    }
    return back;
  }

 private:
  // The caller's get area as this one's, or, when it has none, the one
  // byte its sgetc has just shown.
  void Lend() {
    char* const next = GetArea::Next(from_);
    char* const end = GetArea::End(from_);
    lent_ = next != end;
    if (lent_) {
      setg(next, next, end);
    } else {
      const int_type c = from_->sgetc();
      if (traits_type::eq_int_type(c, traits_type::eof())) {
        setg(nullptr, nullptr, nullptr);
        return;
      }
      byte_ = traits_type::to_char_type(c);
      setg(&byte_, &byte_, &byte_ + 1);
    }
  }

  void Count(const char* from, const char* to) noexcept {
    const std::uint64_t start = offset_;
    for (const char* at = from; (at = static_cast<const char*>(std::memchr(
                                     at, '\n', static_cast<std::size_t>(to - at)))) != nullptr;
         ++at) {
      ++line_;
      previous_line_start_ = line_start_;
      line_start_ = start + static_cast<std::uint64_t>(at - from) + 1;
      if (at + 1 == to) break;
    }
    offset_ += static_cast<std::uint64_t>(to - from);
  }

  std::streambuf* from_;  // not owned
  bool lent_ = false;     // the get area is from_'s (else byte_ or none)
  char byte_ = 0;
  bool ended_ = false;
  // Up to eback(): bytes given back, lines, and where the line and the one
  // before it begin.
  std::uint64_t offset_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t line_start_ = 0;
  std::uint64_t previous_line_start_ = 0;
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

// Runs `read(source)` over `in`'s stream buffer and returns what it gives,
// leaving the buffer just past the bytes read. On any throw `in` is left
// failed (with eofbit too when the input ran out) and the exception goes on.
template <typename Read>
auto ReadTextForm(std::istream& in, Read&& read) {
  const std::istream::sentry sentry(in, true);
  if (!sentry) throw FormatError("the stream is not ready to read from", 0);
  TextSource source(in.rdbuf());
  return UndoingOnThrow(
      [&] {
        auto result = read(source);
        source.GiveBack();
        return result;
      },
      [&] {
        format::SetStateQuietly(
            in, source.ended() ? std::ios::failbit | std::ios::eofbit : std::ios::failbit);
      });
}

// A new node holding `value`, counted and linked below `parent` on the
// side `left` names (none: as the root of the empty `tree`), with no
// summary yet: a reader links every node first and summarizes once, in
// Finished, since a summary made as each node is linked climbs to the root
// each time. A throw leaves an ordinary partial tree for `tree`'s
// destructor.
template <typename Tree, typename V>
typename Tree::Node* LinkNew(Tree& tree, typename Tree::Node* parent, bool left, V&& value) {
  using Node = typename Tree::Node;
  if (tree.count == std::numeric_limits<std::int32_t>::max()) {
    ThrowLengthError("binary_tree: count would overflow");
  }
  Node* const node = tree.NewNode(std::forward<V>(value));
  if (parent == nullptr) {
    tree.root = node;
  } else {
    LinkChild(parent, left ? &Node::left : &Node::right, node);
  }
  ++tree.count;
  return node;
}

// A tree linked by LinkNew made whole: every summary, children before
// parents, and `current` on the root.
template <typename Tree>
void Finished(Tree& tree) noexcept {
  using Summary = typename Tree::summary_policy;
  if constexpr (!std::is_same_v<Summary, NoSummary>) ResummarizeSubtree<Summary>(tree.root);
  tree.current = tree.root;
}

// The fault of an integer refused at `start` (an offset of `source`).
template <typename T>
[[noreturn]] void RefuseInteger(TextSource& source, IntegerFault fault, std::uint64_t start) {
  if (fault == IntegerFault::kNoDigits) {
    source.Unexpected(source.offset() == start ? "a value" : "a digit after '-'");
  }
  // An integer holds no newline: its first byte is on this line.
  Position at = source.position();
  at.column -= at.offset - start;
  at.offset = start;
  source.FailAt(IntegerFaultText<T>(fault), at);
}

// Reads one value with `parse` at `source`'s position: a refusal (none, or
// the value stream failed) is a TextFormatError at the value's first byte.
// The default parse of integers reads the source directly, saying why it
// refused.
template <typename T, typename Parse>
T ParseValue(TextSource& source, ValueStream& values, Parse& parse) {
  if constexpr (std::is_same_v<Parse, DefaultParse<T>> && std::is_integral_v<T>) {
    const std::uint64_t start = source.offset();
    T value{};
    const IntegerFault fault = TakeInteger(source, value);
    if (fault != IntegerFault::kNone) RefuseInteger<T>(source, fault, start);
    return value;
  } else {
    const Position start = source.position();
    std::optional<T> value = parse(static_cast<std::istream&>(values));
    if (!value.has_value() || values.fail()) {
      values.clear();
      if (source.position().offset == start.offset) source.Unexpected("a value");
      source.FailAt("the value here is not readable", start);
    }
    return std::move(*value);
  }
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
inline bool IsSpace(int c) noexcept {
  return c <= ' ' && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
}

// Takes any white space; the byte after it (-1 at the end), not taken.
inline int PeekPastSpace(TextSource& source) {
  int c = source.Peek();
  while (IsSpace(c)) {
    source.Skip();
    c = source.Peek();
  }
  return c;
}

template <typename T, typename A, typename S, typename Parse>
void ReadLevels(TextSource& source, BinaryTree<T, A, S>& tree, Parse& parse) {
  using Node = typename BinaryTree<T, A, S>::Node;
  ValueStream values(source);
  source.Expect("[", "'[' to open the list");
  if (PeekPastSpace(source) == ']') {
    source.Skip();
    return;
  }
  if (source.Peek() == 'n') source.Fail("the root is null; the empty tree is []");
  Node* const root = LinkNew(tree, nullptr, true, ParseValue<T>(source, values, parse));
  // The nodes whose children come next, in order: `level` from `at` on,
  // then `next`; the child slot to fill is `level[at]`'s left or right.
  std::vector<Node*> level{root};
  std::vector<Node*> next;
  std::size_t at = 0;
  bool left = true;
  for (;;) {
    const int after_item = PeekPastSpace(source);
    if (after_item == ']') {
      source.Skip();
      break;
    }
    if (after_item != ',') source.Unexpected("',' or ']'");
    source.Skip();
    const int item = PeekPastSpace(source);
    if (at == level.size()) {
      if (next.empty()) {
        source.Fail("more items than the nodes before them have child slots");
      }
      level.swap(next);
      next.clear();
      at = 0;
    }
    Node* const parent = level[at];
    if (item == 'n') {
      source.Expect("null", "a value or null");
    } else {
      T value = ParseValue<T>(source, values, parse);
      next.push_back(nullptr);  // room first: nothing is linked if it cannot be had
      next.back() = LinkNew(tree, parent, left, std::move(value));
    }
    if (!left) ++at;
    left = !left;
  }
  Finished(tree);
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
/// does (text.h): summaries made once after every node is linked; what
/// `tree` held, nodes and lists (auxList1-3), released on success; `tree`
/// unchanged on a throw.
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

// ---- binary_tree/pmr.h
/// @file
/// binary_tree::pmr::BinaryTree: a BinaryTree whose nodes, and the values
/// that take an allocator, come from a std::pmr::memory_resource. Include it
/// where you use the alias: the chief header leaves it (and
/// `<memory_resource>`) out. libc++ before 16 has no `<memory_resource>`.
/// A tree on a pmr allocator needs this header (the chief header stops
/// with a message without it). A whole tree of trivially destructible
/// values on exactly a std::pmr::monotonic_buffer_resource is released
/// without a walk (its deallocations do nothing); any other resource, a
/// class derived from that one included, gets every node back.
#ifndef BINARY_TREE_PMR_H_
#define BINARY_TREE_PMR_H_

#include <memory_resource>
#include <typeinfo>


BINARY_TREE_NAMESPACE_BEGIN
namespace pmr {

template <typename T>
using BinaryTree = binary_tree::BinaryTree<T, std::pmr::polymorphic_allocator<T>>;

}  // namespace pmr

namespace detail {
// A monotonic resource's deallocate has no effect; a class derived from it
// may give it one, so only the resource's exact type counts. Without RTTI
// nothing can tell, and every tree walks.
template <typename T>
struct PolymorphicDeallocation<std::pmr::polymorphic_allocator<T>> {
  static bool DoesNothing(const std::pmr::polymorphic_allocator<T>& allocator) noexcept {
#if defined(__cpp_rtti) || defined(__GXX_RTTI)
    return typeid(*allocator.resource()) == typeid(std::pmr::monotonic_buffer_resource);
#else
    (void)allocator;
    return false;
#endif
  }
};
}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_PMR_H_
// ---- end of binary_tree/pmr.h

// ---- binary_tree/search.h
/// @file
/// Key search on a BinaryTree kept in a comparison's order (its in-order
/// sequence sorted): LowerBound, UpperBound and Find in O(depth), and
/// IsSorted, which checks that order. Keys may be of another type than the
/// values, as for std::set with a transparent comparison: `comp` is called
/// as comp(value, key) and comp(key, value). The searches hand back node
/// pointers (const ones from a const tree) and none where std::set would
/// give end(); they change nothing and allocate nothing, and pass on what
/// `comp` throws. Includes balance.h, whose insertion and removal keep the
/// order.
#ifndef BINARY_TREE_SEARCH_H_
#define BINARY_TREE_SEARCH_H_

#include <functional>


BINARY_TREE_NAMESPACE_BEGIN

///@{
/// The first node in order whose value is not before `key`
/// (!comp(value, key)), or none. O(depth).
template <typename T, typename A, typename S, typename Key, typename Compare = std::less<>>
typename BinaryTree<T, A, S>::Node* LowerBound(BinaryTree<T, A, S>& tree, const Key& key,
                                               Compare comp = Compare{}) {
  return detail::BoundBelow<false>(tree.root, key, comp);
}
template <typename T, typename A, typename S, typename Key, typename Compare = std::less<>>
const typename BinaryTree<T, A, S>::Node* LowerBound(const BinaryTree<T, A, S>& tree,
                                                     const Key& key, Compare comp = Compare{}) {
  return detail::BoundBelow<false>(
      static_cast<const typename BinaryTree<T, A, S>::Node*>(tree.root), key, comp);
}
///@}

///@{
/// The first node in order whose value is after `key` (comp(key, value)),
/// or none. O(depth).
template <typename T, typename A, typename S, typename Key, typename Compare = std::less<>>
typename BinaryTree<T, A, S>::Node* UpperBound(BinaryTree<T, A, S>& tree, const Key& key,
                                               Compare comp = Compare{}) {
  return detail::BoundBelow<true>(tree.root, key, comp);
}
template <typename T, typename A, typename S, typename Key, typename Compare = std::less<>>
const typename BinaryTree<T, A, S>::Node* UpperBound(const BinaryTree<T, A, S>& tree,
                                                     const Key& key, Compare comp = Compare{}) {
  return detail::BoundBelow<true>(static_cast<const typename BinaryTree<T, A, S>::Node*>(tree.root),
                                  key, comp);
}
///@}

///@{
/// A node whose value is equivalent to `key` (neither before nor after it),
/// the first in order of them, or none. O(depth).
template <typename T, typename A, typename S, typename Key, typename Compare = std::less<>>
typename BinaryTree<T, A, S>::Node* Find(BinaryTree<T, A, S>& tree, const Key& key,
                                         Compare comp = Compare{}) {
  auto* const bound = detail::BoundBelow<false>(tree.root, key, comp);
  return bound != nullptr && !bool(comp(key, std::as_const(bound->value))) ? bound : nullptr;
}
template <typename T, typename A, typename S, typename Key, typename Compare = std::less<>>
const typename BinaryTree<T, A, S>::Node* Find(const BinaryTree<T, A, S>& tree, const Key& key,
                                               Compare comp = Compare{}) {
  return Find(const_cast<BinaryTree<T, A, S>&>(tree), key, comp);
}
///@}

/// Whether the in-order sequence is sorted by `comp`: no value is before
/// the one ahead of it (equal neighbours allowed, as in a std::multiset).
/// An empty tree is sorted. O(n), constant stack (the shared walker).
template <typename T, typename A, typename S, typename Compare = std::less<>>
bool IsSorted(const BinaryTree<T, A, S>& tree, Compare comp = Compare{}) {
  using Node = typename BinaryTree<T, A, S>::Node;
  const Node* previous = nullptr;
  return detail::InOrderVisit(static_cast<const Node*>(tree.root), [&](const Node& node) {
    const bool in_order = previous == nullptr || !bool(comp(node.value, previous->value));
    previous = &node;
    return in_order;
  });
}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_SEARCH_H_
// ---- end of binary_tree/search.h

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

// The values of arithmetic T, taken a block at a time as their nodes are
// made, so that memory stays at one block whatever the count and only the
// tree's own bytes are ever taken. A block cut short ends the input before
// any of its values is used; a bool's byte is checked as its node is made
// (so a bad bool in a whole block is reported before an end in a later
// one).
template <typename T>
class ArithmeticValues {
 public:
  ArithmeticValues(CountingSource& source, std::uint32_t count) noexcept
      : source_(source), left_(static_cast<std::size_t>(count) * sizeof(T)) {}

  T Next(std::uint32_t index) {
    if (at_ == size_) Refill();
    const unsigned char* const bytes = block_ + at_;
    if constexpr (std::is_same_v<T, bool>) {
      if (bytes[0] > 1) {
        throw FormatError("value " + std::to_string(index) + " (a bool) is " +
                              std::to_string(bytes[0]) + ", neither 0 nor 1",
                          start_ + at_);
      }
    }
    at_ += sizeof(T);
    return Load<T>(bytes);
  }

 private:
  // A whole number of values: every width divides it.
  static constexpr std::size_t kBlock = 4096;

  void Refill() {
    start_ = source_.offset();
    size_ = std::min(kBlock, left_);
    if (source_.TakeSome(block_, size_) != size_) source_.Ended("the node values");
    left_ -= size_;
    at_ = 0;
  }

  CountingSource& source_;   // not owned
  std::size_t left_;         // bytes of values not yet taken
  std::uint64_t start_ = 0;  // the offset of the block's first byte
  std::size_t size_ = 0;     // bytes in the block
  std::size_t at_ = 0;       // of the next value in the block
  unsigned char block_[kBlock];
};

/// Values from a reader, each on a stream over the same counted bytes, with
/// `in`'s flags and locale. The stream throws on badbit, so that what the
/// stream buffer throws inside the reader passes out of Read unchanged, as
/// it does outside the reader, whatever `in`'s exception mask: swallowed
/// there, it would turn into a refusal at the value's first byte.
template <typename T, typename Reader>
class ReaderValues {
 public:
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

/// Every kStride-th node of a tree in pre-order, noted as BuildTree makes
/// them: the node at any pre-order index is then a few steps from one
/// noted, where a walk from the root would cost the whole tree (the index
/// of `current` comes after all the nodes). Owns its list, not the nodes.
template <typename Node>
class PreOrderMarks {
 public:
  static constexpr std::uint32_t kStride = 4096;

  void Note(std::uint32_t index, Node* node) {
    if (index % kStride == 0) noted_.push_back(node);
  }
  /// The node at pre-order index `index` (below the count) of `top`'s tree.
  Node* At(Node* top, std::uint32_t index) const noexcept {
    Node* node = noted_[index / kStride];
    for (std::uint32_t i = index % kStride; i > 0; --i) node = PreOrderSteps::Next(node, top);
    return node;
  }

 private:
  std::vector<Node*> noted_;
};

/// Links a tree of `count` nodes from `bits` into the empty `tree`, each node
/// made from the next value and linked before the next is made: after a throw
/// `tree` holds an ordinary partial tree, which its destructor releases.
/// `pending` holds the nodes whose right child comes after their left
/// subtree; it lives on the heap, so the call stack stays constant.
template <typename Tree, typename Values>
void BuildTree(Tree& tree, const std::vector<unsigned char>& bits, std::uint32_t count,
               Values& values, PreOrderMarks<typename Tree::Node>& marks) {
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
    marks.Note(i, node);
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
      // The values end where their bytes do (a reader's where it stops),
      // and the index of `current` comes after them.
      auto values = make_values(source, count);
      PreOrderMarks<typename Tree::Node> marks;
      BuildTree(tree, bits, count, values, marks);
      const std::uint32_t mark =
          TakeIndex(source, count, "current position", "the current position");
      if (mark != kNone) tree.current = marks.At(tree.root, mark);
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
/// `allocator`, and leaves the stream just after its bytes. The values are
/// taken a 4 KiB block at a time as their nodes are made; the shape bits
/// (a quarter byte a node) are held while the tree is built. Throws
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

// ---- binary_tree/svg.h (needs exceptions)
#if BINARY_TREE_EXCEPTIONS_ON
/// @file
/// WriteSvg and WriteHtml: a tree as a picture, laid out by Layout
/// (layout.h), with no program besides a browser.
///
/// @code
///   std::ofstream file("tree.svg");
///   binary_tree::WriteSvg(file, tree);                  // labels from T's operator<<
///   binary_tree::WriteSvg(file, tree.root->left, [](std::ostream& text, const Token& token) {
///     text << token.symbol;                             // a label of the caller's choosing
///   });
///   std::ofstream page("tree.html");
///   binary_tree::WriteHtml(page, tree);                 // a page to explore it in
/// @endcode
///
/// WriteSvg writes one self-contained SVG 1.1 file (no script, nothing
/// referred to outside it): a box per node with its label, one `<text>`
/// element per label, centred in its box; an edge from each parent to each
/// child, a left child's drawn solid and a right child's dashed (and in
/// another colour), so a lone child's side shows twice over (Layout places it
/// to its side). The container's `current` is drawn filled, with a thicker
/// border (class `current`); the subtree overload marks nothing. Boxes are
/// as wide as their labels, in a monospaced font 12 px high, 7.2 px a
/// character; levels are 56 px apart and boxes on one level at least 12 px.
///
/// Labels: `label(text, value)` writes each to a stream of its own (the
/// classic locale, default flags, as for Draw); without one, `text <<
/// value`, as for WriteDot (a T without operator<< does not compile without
/// a label function). What it writes is shown as Draw shows it: newline, tab
/// and carriage return as `\n`, `\t`, `\r`, every other control character
/// (C0, DEL, C1: XML 1.0 forbids most of them even as references) and every
/// byte outside valid UTF-8 as `\xHH`; then `&`, `<`, `>` and the double quote are
/// written as entities. A label longer than SvgOptions::label_width
/// characters (at least 8) is cut to that many, its last one an ellipsis
/// (U+2026). The label function is called twice a node drawn: once to
/// measure the box, once to write it.
///
/// Cut-off: SvgOptions::max_nodes draws at most that many nodes, the first in
/// pre-order (so each has its parent drawn); when any node was left out, a
/// last line says how many ("12 nodes left out"). The empty tree draws as
/// a picture saying "(empty)".
///
/// WriteHtml writes one self-contained HTML page (the picture's data and a
/// small script inline, nothing fetched) to explore a large tree: drag to
/// pan, the wheel to zoom, a click on a node folds or unfolds its subtree, a
/// search box finds the next node whose label contains the text (ignoring
/// case), unfolds its ancestors and centres it, and the node under the
/// pointer shows its path from the root. It stays responsive on 100 000
/// nodes and more by drawing only what is visible: the page holds every
/// node's place, and at each pan, zoom or fold draws the nodes whose boxes
/// meet the window (found level by level by binary search), at most 3000 at
/// a time (a line says when more would be); nothing is folded at first. Its
/// address may end in `#fold=K&find=TEXT` (K: a node's pre-order number,
/// from 0; each part optional, repeated as often as wanted, applied in
/// order): the page folds and finds as told once it has loaded, so that a
/// link can open the tree at a node.
///
/// Streams and errors as for Draw (a formatted output function): nothing
/// written unless `out` is good, failbit when a label fails, badbit when the
/// stream buffer refuses; an exception from the stream buffer or a label
/// sets badbit and is thrown again when out.exceptions() includes badbit.
///
/// Cost: Layout (O(n) time and its memory, see layout.h), two pre-order walks
/// for the picture (one for WriteHtml, plus a record of the way from the top
/// to the node, on the heap), one label at a time. Constant stack at any
/// depth.
#ifndef BINARY_TREE_SVG_H_
#define BINARY_TREE_SVG_H_

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>


#if !BINARY_TREE_EXCEPTIONS_ON
#error "svg.h sets badbit and rethrows when a write throws, as streams do: it needs exceptions"
#endif

BINARY_TREE_NAMESPACE_BEGIN

/// What WriteSvg and WriteHtml draw.
struct SvgOptions {
  std::size_t max_nodes = std::numeric_limits<std::size_t>::max();  ///< nodes drawn at most
  std::size_t label_width = 24;  ///< characters of a label shown at most (8 at the least)
};

namespace detail {
namespace svg {

using text::AppendEscaped;
using text::Labels;
using text::TextSink;

// The picture's geometry, in px.
inline constexpr double kCharacterWidth = 7.2;
inline constexpr double kPadding = 10;  // a box's width beyond its label's
inline constexpr double kBoxHeight = 20;
inline constexpr double kLevelGap = 56;
inline constexpr double kSeparation = 12;
inline constexpr double kMargin = 16;
inline constexpr double kNoteHeight = 24;
inline constexpr std::size_t kLeastLabelWidth = 8;

inline LayoutOptions PictureLayout() { return {0, kLevelGap, kSeparation}; }

// `text` as a label shows it (see the top), cut to `width` characters;
// returns the characters shown.
inline std::size_t ShowLabel(const std::string& text, std::size_t width, std::string& shown) {
  shown.clear();
  AppendEscaped(shown, text.data(), text.size(), false);
  if (width < kLeastLabelWidth) width = kLeastLabelWidth;
  // Valid UTF-8 now: a character is a byte that continues none.
  std::size_t characters = 0;
  std::size_t cut = shown.size();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if ((static_cast<unsigned char>(shown[i]) & 0xC0U) == 0x80U) continue;
    if (characters == width - 1) cut = i;
    ++characters;
  }
  if (characters <= width) return characters;
  shown.resize(cut);
  shown += "\u2026";
  return width;
}

inline double BoxWidth(std::size_t characters) {
  return static_cast<double>(characters) * kCharacterWidth + kPadding;
}

// `text` with &, <, > and " as entities.
inline void PutXml(TextSink& sink, const std::string& text) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        entity = "&quot;";
        break;
      default:
        continue;
    }
    sink.Write(text.data() + plain, i - plain);
    sink.Write(entity);
    plain = i + 1;
  }
  sink.Write(text.data() + plain, text.size() - plain);
}

// `text` inside a JavaScript string literal in an HTML script: nothing in
// it may end the string or the script.
inline void PutScriptString(TextSink& sink, const std::string& text) {
  sink.Put('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\\') {
      sink.Put('\\');
      sink.Put(c);
    } else if (c == '<') {
      sink.Write("\\u003c");
    } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      // U+2028 and U+2029 end a line in older scripts.
      sink.Write(text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029");
      i += 2;
    } else {
      sink.Put(c);
    }
  }
  sink.Put('"');
}

// A coordinate in tenths of a px, written without the locale.
inline void PutNumber(TextSink& sink, double value) {
  const long long tenths = std::llround(value * 10);
  const unsigned long long magnitude = tenths < 0 ? 0ULL - static_cast<unsigned long long>(tenths)
                                                  : static_cast<unsigned long long>(tenths);
  char digits[24];
  std::size_t size = 0;
  if (magnitude % 10 != 0) {
    digits[size++] = static_cast<char>('0' + magnitude % 10);
    digits[size++] = '.';
  }
  unsigned long long whole = magnitude / 10;
  do {
    digits[size++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (tenths < 0) digits[size++] = '-';
  while (size > 0) sink.Put(digits[--size]);
}

inline void PutCount(TextSink& sink, std::uint64_t count) {
  const std::string text = std::to_string(count);
  sink.Write(text);
}

inline std::string LeftOut(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " node left out" : " nodes left out");
}

// The layout of what a picture draws: the first `shown` nodes below `top`,
// boxes as wide as their labels. False in `failed` when a label failed.
template <typename Node, typename Label>
TreeLayout LayOutPicture(const Node* top, std::size_t shown, Labels<Label>& labels,
                         std::size_t label_width, bool& failed) {
  std::string text;
  return LayOutTree(top, shown, PictureLayout(), [&](const Node& node) {
    const std::string* const value = labels.Of(node.value);
    if (value == nullptr) {
      failed = true;
      return 0.0;
    }
    return BoxWidth(ShowLabel(*value, label_width, text));
  });
}

inline constexpr const char* kStyle =
    "rect{fill:#fff;stroke:#333;stroke-width:1}"
    "rect.current{fill:#ffe27a;stroke-width:2.5}"
    "text{font:12px monospace;fill:#111;text-anchor:middle}"
    "text.note{text-anchor:start;fill:#666}"
    "line{stroke-width:1.2}line.l{stroke:#2a62c9}"
    "line.r{stroke:#c9532a;stroke-dasharray:5,3}";

// The picture of the first `shown` of the `size` nodes below `top`.
template <typename Node, typename Label>
bool WriteSvgOf(TextSink& sink, const Node* top, const Node* mark, Label& label,
                const SvgOptions& options, std::size_t size) {
  Labels<Label> labels(label);
  const std::size_t shown = size < options.max_nodes ? size : options.max_nodes;
  bool failed = false;
  const TreeLayout layout = LayOutPicture(top, shown, labels, options.label_width, failed);
  if (failed) return false;
  const std::uint64_t left_out = size - shown;
  const double width = (top == nullptr ? 60 : layout.width()) + 2 * kMargin;
  const double height = (top == nullptr ? 0 : layout.height() + kBoxHeight) + 2 * kMargin +
                        (left_out > 0 || top == nullptr ? kNoteHeight : 0);
  sink.Write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
  PutNumber(sink, width);
  sink.Write("\" height=\"");
  PutNumber(sink, height);
  sink.Write("\" viewBox=\"0 0 ");
  PutNumber(sink, width);
  sink.Put(' ');
  PutNumber(sink, height);
  sink.Write("\">\n<style type=\"text/css\">");
  sink.Write(kStyle);
  sink.Write("</style>\n<rect width=\"100%\" height=\"100%\" style=\"stroke:none\"/>\n");
  const auto centre_x = [&](const Point& at) { return at.x + kMargin; };
  const auto centre_y = [&](const Point& at) { return at.y + kMargin + kBoxHeight / 2; };
  // Edges first, so that boxes lie over them.
  std::size_t drawn = 0;
  PreOrderVisit(top, [&](const Node& node) {
    if (drawn++ == shown || sink.stopped()) return false;
    const Point from = layout.at(&node);
    for (const Node* child : {node.left, node.right}) {
      const Point* const to = layout.find(child);
      if (to == nullptr) continue;
      sink.Write(child == node.left ? "<line class=\"l\" x1=\"" : "<line class=\"r\" x1=\"");
      PutNumber(sink, centre_x(from));
      sink.Write("\" y1=\"");
      PutNumber(sink, centre_y(from) + kBoxHeight / 2);
      sink.Write("\" x2=\"");
      PutNumber(sink, centre_x(*to));
      sink.Write("\" y2=\"");
      PutNumber(sink, centre_y(*to) - kBoxHeight / 2);
      sink.Write("\"/>\n");
    }
    return true;
  });
  std::string text;
  drawn = 0;
  PreOrderVisit(top, [&](const Node& node) {
    if (drawn++ == shown || sink.stopped()) return false;
    const std::string* const value = labels.Of(node.value);
    if (value == nullptr) {
      failed = true;
      return false;
    }
    const double box = BoxWidth(ShowLabel(*value, options.label_width, text));
    const Point at = layout.at(&node);
    sink.Write(&node == mark ? "<rect class=\"current\" x=\"" : "<rect x=\"");
    PutNumber(sink, centre_x(at) - box / 2);
    sink.Write("\" y=\"");
    PutNumber(sink, centre_y(at) - kBoxHeight / 2);
    sink.Write("\" width=\"");
    PutNumber(sink, box);
    sink.Write("\" height=\"");
    PutNumber(sink, kBoxHeight);
    sink.Write("\" rx=\"4\"/><text x=\"");
    PutNumber(sink, centre_x(at));
    sink.Write("\" y=\"");
    PutNumber(sink, centre_y(at) + 4);
    sink.Write("\">");
    PutXml(sink, text);
    sink.Write("</text>\n");
    return true;
  });
  if (failed) return false;
  if (left_out > 0 || top == nullptr) {
    sink.Write("<text class=\"note\" x=\"");
    PutNumber(sink, kMargin);
    sink.Write("\" y=\"");
    PutNumber(sink, height - kMargin);
    sink.Write("\">");
    sink.Write(top == nullptr ? std::string("(empty)") : LeftOut(left_out));
    sink.Write("</text>\n");
  }
  sink.Write("</svg>\n");
  return true;
}

// The explorer's script; the page defines X, Y, W (centre, top and width
// of each box, in pre-order), P (each node's parent, -1 for the top), S
// (each node's side, "l" or "r"), L (labels), C (current, or -1) and NOTE.
inline constexpr const char* kExplorerScript = R"js(
"use strict";
const N = X.length, H = 20, CAP = 3000;
const svg = document.getElementById("tree"), view = document.getElementById("view");
const status = document.getElementById("status"), search = document.getElementById("search");
const folded = new Uint8Array(N), hidden = new Uint8Array(N);
let found = -1, scale = 1, tx = 20, ty = 20;
// Each level's nodes left to right: pre-order keeps a level in order.
const depth = new Int32Array(N), levels = [];
const lefts = new Int32Array(N).fill(-1), rights = new Int32Array(N).fill(-1);
for (let i = 0; i < N; ++i) {
  depth[i] = P[i] < 0 ? 0 : depth[P[i]] + 1;
  (levels[depth[i]] = levels[depth[i]] || []).push(i);
  if (P[i] >= 0) (S[i] === "l" ? lefts : rights)[P[i]] = i;
}
function refold() {
  for (let i = 0; i < N; ++i) hidden[i] = P[i] >= 0 && (hidden[P[i]] || folded[P[i]]) ? 1 : 0;
}
function first(level, x) {
  let lo = 0, hi = level.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (X[level[mid]] + W[level[mid]] / 2 < x) lo = mid + 1; else hi = mid;
  }
  return lo;
}
const NS = "http://www.w3.org/2000/svg";
function make(tag, attributes) {
  const element = document.createElementNS(NS, tag);
  for (const key in attributes) element.setAttribute(key, attributes[key]);
  return element;
}
function render() {
  view.setAttribute("transform", "translate(" + tx + "," + ty + ") scale(" + scale + ")");
  const box = svg.getBoundingClientRect();
  const left = -tx / scale, right = (box.width - tx) / scale;
  const top = -ty / scale, bottom = (box.height - ty) / scale;
  const edges = document.createDocumentFragment(), nodes = document.createDocumentFragment();
  let shown = 0, more = false;
  for (const level of levels) {
    const y = Y[level[0]];
    if (y + H < top || y > bottom) continue;
    for (let k = first(level, left); k < level.length; ++k) {
      const i = level[k];
      if (X[i] - W[i] / 2 > right) break;
      if (hidden[i]) continue;
      if (shown === CAP) { more = true; break; }
      ++shown;
      if (P[i] >= 0) {
        edges.appendChild(make("line", {class: S[i], x1: X[P[i]], y1: Y[P[i]] + H, x2: X[i], y2: Y[i]}));
      }
      // An edge down to a child out of view is drawn from here.
      for (const c of folded[i] ? [] : [lefts[i], rights[i]]) {
        if (c >= 0 && (X[c] + W[c] / 2 < left || X[c] - W[c] / 2 > right || Y[c] > bottom)) {
          edges.appendChild(make("line", {class: S[c], x1: X[i], y1: Y[i] + H, x2: X[c], y2: Y[c]}));
        }
      }
      const classes = (i === C ? "current " : "") + (folded[i] ? "folded " : "") + (i === found ? "found" : "");
      const g = make("g", {class: "node " + classes, "data-node": i});
      g.appendChild(make("rect", {x: X[i] - W[i] / 2, y: Y[i], width: W[i], height: H, rx: 4}));
      const text = make("text", {x: X[i], y: Y[i] + 14});
      text.textContent = L[i];
      g.appendChild(text);
      nodes.appendChild(g);
    }
  }
  view.replaceChildren(edges, nodes);
  svg.setAttribute("data-shown", shown);
  document.getElementById("more").textContent =
      (more ? "More nodes than " + CAP + " in view: zoom in to see them all. " : "") + NOTE;
}
function toggle(i) {
  folded[i] ^= 1;
  refold();
  render();
}
function centre(i) {
  const box = svg.getBoundingClientRect();
  tx = box.width / 2 - X[i] * scale;
  ty = box.height / 2 - (Y[i] + H / 2) * scale;
}
function find(text) {
  const wanted = text.toLowerCase();
  for (let step = 1; step <= N; ++step) {
    const i = (found + step) % N;
    if (L[i].toLowerCase().includes(wanted)) {
      for (let up = P[i]; up >= 0; up = P[up]) folded[up] = 0;
      refold();
      found = i;
      centre(i);
      render();
      status.textContent = "found node " + i + ": " + path(i);
      return true;
    }
  }
  status.textContent = "no label contains \u201c" + text + "\u201d";
  return false;
}
function path(i) {
  const steps = [];
  let up = i;
  for (; up >= 0 && steps.length < 40; up = P[up]) steps.push((P[up] >= 0 ? S[up].toUpperCase() + " " : "") + L[up]);
  if (up >= 0) steps.push("\u2026 " + (depth[up] + 1) + " more");
  return steps.reverse().join(" \u2192 ");
}
function nodeOf(event) {
  const g = event.target.closest && event.target.closest("g.node");
  return g ? Number(g.getAttribute("data-node")) : -1;
}
let drag = null;
svg.addEventListener("pointerdown", (event) => {
  drag = {x: event.clientX, y: event.clientY, tx, ty, moved: false};
  svg.setPointerCapture(event.pointerId);
});
svg.addEventListener("pointermove", (event) => {
  if (drag) {
    const dx = event.clientX - drag.x, dy = event.clientY - drag.y;
    if (Math.abs(dx) + Math.abs(dy) > 3) drag.moved = true;
    if (drag.moved) { tx = drag.tx + dx; ty = drag.ty + dy; render(); }
    return;
  }
  const i = nodeOf(event);
  if (i >= 0) status.textContent = path(i);
});
svg.addEventListener("pointerup", (event) => {
  const click = drag && !drag.moved;
  drag = null;
  if (click) {
    const g = document.elementFromPoint(event.clientX, event.clientY);
    const i = nodeOf({target: g});
    if (i >= 0) toggle(i);
  }
});
svg.addEventListener("wheel", (event) => {
  event.preventDefault();
  const box = svg.getBoundingClientRect();
  const factor = Math.exp(-event.deltaY * 0.0015);
  const px = event.clientX - box.left, py = event.clientY - box.top;
  tx = px - (px - tx) * factor;
  ty = py - (py - ty) * factor;
  scale *= factor;
  render();
}, {passive: false});
document.getElementById("find").addEventListener("submit", (event) => {
  event.preventDefault();
  if (search.value) find(search.value);
});
window.addEventListener("resize", render);
refold();
if (N > 0) { centre(0); ty = 20; }
render();
for (const part of location.hash.slice(1).split("&")) {
  const [key, value] = part.split("=");
  const text = decodeURIComponent(value || "");
  if (key === "fold" && Number(text) >= 0 && Number(text) < N) toggle(Number(text));
  if (key === "find" && text) find(text);
}
)js";

inline constexpr const char* kPageStyle =
    "html,body{margin:0;height:100%;font:14px sans-serif}"
    "body{display:flex;flex-direction:column}"
    "header{display:flex;gap:1em;align-items:center;padding:6px 10px;background:#f3f3f3;"
    "border-bottom:1px solid #ccc;flex-wrap:wrap}"
    "#status{font-family:monospace;overflow:hidden;white-space:nowrap;text-overflow:ellipsis;"
    "flex:1;min-width:10em}"
    "#tree{flex:1;width:100%;cursor:grab;touch-action:none;background:#fff}"
    "rect{fill:#fff;stroke:#333}g.current rect{fill:#ffe27a;stroke-width:2.5}"
    "g.folded rect{fill:#ddd;stroke-dasharray:3,2}g.found rect{stroke:#d00;stroke-width:3}"
    "text{font:12px monospace;text-anchor:middle;pointer-events:none}"
    "line{stroke-width:1.2}line.l{stroke:#2a62c9}line.r{stroke:#c9532a;stroke-dasharray:5,3}"
    "#more{color:#666}";

// The explorer page of the first `shown` of the `size` nodes below `top`.
template <typename Node, typename Label>
bool WriteHtmlOf(TextSink& sink, const Node* top, const Node* mark, Label& label,
                 const SvgOptions& options, std::size_t size) {
  Labels<Label> labels(label);
  const std::size_t shown = size < options.max_nodes ? size : options.max_nodes;
  bool failed = false;
  const TreeLayout layout = LayOutPicture(top, shown, labels, options.label_width, failed);
  if (failed) return false;
  sink.Write(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>binary tree</title>\n<style>");
  sink.Write(kPageStyle);
  sink.Write(
      "</style>\n</head>\n<body>\n<header><form id=\"find\"><input id=\"search\" type=\"search\" "
      "placeholder=\"find a label\" aria-label=\"find a label\"> <button>Find</button></form>"
      "<span id=\"status\">Drag to pan, wheel to zoom, click a node to fold or unfold it.</span>"
      "<span id=\"more\"></span></header>\n"
      "<svg id=\"tree\" xmlns=\"http://www.w3.org/2000/svg\"><g id=\"view\"></g></svg>\n"
      "<script>\n");
  // The data, in pre-order: the way from the top to the node gives each
  // its parent's number.
  std::vector<std::size_t> way;
  std::string text;
  std::string xs = "const X=[";
  std::string ys = "const Y=[";
  std::string ws = "const W=[";
  std::string ps = "const P=[";
  std::string sides = "const S=\"";
  long long current = -1;
  std::size_t next = 0;
  const auto number = [](std::string& to, double value) {
    const long long tenths = std::llround(value * 10);
    to += std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
      to += '.';
      to += static_cast<char>('0' + tenths % 10);
    }
    to += ',';
  };
  sink.Write("const L=[");
  TourVisit<true, false, true>(top, [&](TourEvent event, const Node& node, std::size_t) {
    if (event == TourEvent::kLeave) {
      way.pop_back();
      return TourAnswer::kContinue;
    }
    if (next == shown || failed || sink.stopped()) return TourAnswer::kStop;
    const std::size_t at = next++;
    const std::string* const value = labels.Of(node.value);
    if (value == nullptr) {
      failed = true;
      return TourAnswer::kStop;
    }
    const double box = BoxWidth(ShowLabel(*value, options.label_width, text));
    PutScriptString(sink, text);
    sink.Put(',');
    const Point place = layout.at(&node);
    number(xs, place.x);
    number(ys, place.y);
    number(ws, box);
    ps += way.empty() ? std::string("-1") : std::to_string(way.back());
    ps += ',';
    sides += way.empty() || node.parent->left != &node ? 'r' : 'l';
    if (&node == mark) current = static_cast<long long>(at);
    way.push_back(at);
    return TourAnswer::kContinue;
  });
  if (failed) return false;
  sink.Write("];\n");
  for (std::string* array : {&xs, &ys, &ws, &ps}) {
    *array += "];\n";
    sink.Write(*array);
  }
  sides += "\";\n";
  sink.Write(sides);
  sink.Write("const C=" + std::to_string(current) + ";\nconst NOTE=");
  PutScriptString(
      sink, size > shown ? LeftOut(size - shown) + "." : std::string(size == 0 ? "(empty)" : ""));
  sink.Write(";\n");
  sink.Write(kExplorerScript);
  sink.Write("</script>\n</body>\n</html>\n");
  return true;
}

enum class Form { kSvg, kHtml };

// Either form as a formatted output function (text_io.h).
template <Form kForm, typename Node, typename Label>
std::ostream& WritePicture(std::ostream& out, const Node* top, const Node* mark, Label& label,
                           const SvgOptions& options, std::size_t size) {
  return text::WriteTextForm(out, std::numeric_limits<std::uint64_t>::max(), [&](TextSink& sink) {
    if constexpr (kForm == Form::kSvg) {
      return WriteSvgOf(sink, top, mark, label, options, size);
    } else {
      return WriteHtmlOf(sink, top, mark, label, options, size);
    }
  });
}

template <Form kForm, typename T, typename A, typename S, typename Label>
std::ostream& WritePicture(std::ostream& out, const BinaryTree<T, A, S>& tree, Label& label,
                           const SvgOptions& options) {
  using Node = typename BinaryTree<T, A, S>::Node;
  return WritePicture<kForm>(out, static_cast<const Node*>(tree.root),
                             static_cast<const Node*>(tree.current), label, options, tree.size());
}

template <Form kForm, typename N, typename Label>
std::ostream& WritePicture(std::ostream& out, const N* top, Label& label,
                           const SvgOptions& options) {
  return WritePicture<kForm>(out, top, static_cast<const N*>(nullptr), label, options,
                             CountForLayout(top));
}

template <typename Label>
inline constexpr bool kIsSvgLabel = !std::is_same_v<std::decay_t<Label>, SvgOptions>;

}  // namespace svg
}  // namespace detail

///@{
/// The whole tree as an SVG picture, `current` marked. `label(text, value)`
/// writes a node's label (see the top); without one, `text << value`.
template <typename T, typename A, typename S, typename Label,
          typename = std::enable_if_t<detail::svg::kIsSvgLabel<Label>>>
std::ostream& WriteSvg(std::ostream& out, const BinaryTree<T, A, S>& tree, Label label,
                       const SvgOptions& options = SvgOptions()) {
  return detail::svg::WritePicture<detail::svg::Form::kSvg>(out, tree, label, options);
}
template <typename T, typename A, typename S>
std::ostream& WriteSvg(std::ostream& out, const BinaryTree<T, A, S>& tree,
                       const SvgOptions& options = SvgOptions()) {
  static_assert(detail::text::CanStream<T>::value,
                "WriteSvg: T has no operator<<; pass a label function, "
                "WriteSvg(out, tree, [](std::ostream& text, const T& value) { text << ...; })");
  return WriteSvg(out, tree, detail::text::StreamValue(), options);
}
///@}

///@{
/// The subtree below `top` (none: the empty tree), nothing marked; `top` is
/// a TreeNode or a SummaryNode.
template <typename N, typename Label, typename = std::enable_if_t<detail::svg::kIsSvgLabel<Label>>,
          detail::IfNode<N> = 0>
std::ostream& WriteSvg(std::ostream& out, const N* top, Label label,
                       const SvgOptions& options = SvgOptions()) {
  return detail::svg::WritePicture<detail::svg::Form::kSvg>(out, top, label, options);
}
template <typename N, detail::IfNode<N> = 0>
std::ostream& WriteSvg(std::ostream& out, const N* top, const SvgOptions& options = SvgOptions()) {
  static_assert(detail::text::CanStream<detail::ValueOf<N>>::value,
                "WriteSvg: T has no operator<<; pass a label function, "
                "WriteSvg(out, node, [](std::ostream& text, const T& value) { text << ...; })");
  return WriteSvg(out, top, detail::text::StreamValue(), options);
}
///@}

///@{
/// The whole tree as an HTML page to explore it in (see the top), `current`
/// marked and shown first; labels as for WriteSvg.
template <typename T, typename A, typename S, typename Label,
          typename = std::enable_if_t<detail::svg::kIsSvgLabel<Label>>>
std::ostream& WriteHtml(std::ostream& out, const BinaryTree<T, A, S>& tree, Label label,
                        const SvgOptions& options = SvgOptions()) {
  return detail::svg::WritePicture<detail::svg::Form::kHtml>(out, tree, label, options);
}
template <typename T, typename A, typename S>
std::ostream& WriteHtml(std::ostream& out, const BinaryTree<T, A, S>& tree,
                        const SvgOptions& options = SvgOptions()) {
  static_assert(detail::text::CanStream<T>::value,
                "WriteHtml: T has no operator<<; pass a label function, "
                "WriteHtml(out, tree, [](std::ostream& text, const T& value) { text << ...; })");
  return WriteHtml(out, tree, detail::text::StreamValue(), options);
}
///@}

///@{
/// The subtree below `top` as an HTML page, nothing marked.
template <typename N, typename Label, typename = std::enable_if_t<detail::svg::kIsSvgLabel<Label>>,
          detail::IfNode<N> = 0>
std::ostream& WriteHtml(std::ostream& out, const N* top, Label label,
                        const SvgOptions& options = SvgOptions()) {
  return detail::svg::WritePicture<detail::svg::Form::kHtml>(out, top, label, options);
}
template <typename N, detail::IfNode<N> = 0>
std::ostream& WriteHtml(std::ostream& out, const N* top, const SvgOptions& options = SvgOptions()) {
  static_assert(detail::text::CanStream<detail::ValueOf<N>>::value,
                "WriteHtml: T has no operator<<; pass a label function, "
                "WriteHtml(out, node, [](std::ostream& text, const T& value) { text << ...; })");
  return WriteHtml(out, top, detail::text::StreamValue(), options);
}
///@}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_SVG_H_
#endif  // BINARY_TREE_EXCEPTIONS_ON (binary_tree/svg.h)
// ---- end of binary_tree/svg.h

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
/// Reading: exactly one tree is taken from the stream (read in place from its
/// buffer), and what follows stays there: `(1)(2)` reads as `(1)`, leaving
/// `(2)`. To require the end of the input, check after the read that
/// `in.peek()` gives EOF. Only the canonical form is accepted (single spaces;
/// `(v () ())` is refused since a leaf is `(v)`). Malformed text throws
/// TextFormatError (a FormatError, see text_io.h) with the byte offset, line
/// and column, leaving the stream failed and nothing allocated; memory grows
/// only as text arrives. The tree read has `current` on its root. Reading
/// into a tree releases what it held, nodes and lists (auxList1-3), once
/// the new tree is read.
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
/// linked as soon as its value is read (LinkNew), so that a throw leaves an
/// ordinary partial tree for `tree`'s destructor to release.
template <typename T, typename A, typename S, typename Parse>
void ReadBrackets(TextSource& source, BinaryTree<T, A, S>& tree, Parse& parse) {
  using Node = typename BinaryTree<T, A, S>::Node;
  ValueStream values(source);
  source.Expect("(", "'(' to open the tree");
  if (source.Peek() == ')') {
    source.Skip();
    return;
  }
  Node* node = LinkNew(tree, nullptr, true, ParseValue<T>(source, values, parse));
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
    node = LinkNew(tree, node, left, std::move(value));
    return true;
  };
  for (;;) {
    if (phase == Phase::kValue) {
      if (source.Peek() == ')') {
        source.Skip();
      } else {
        source.Expect(" ", "')' or a space after the value");
        phase = child(true) ? Phase::kValue : Phase::kLeft;
        continue;
      }
    } else if (phase == Phase::kLeft) {
      source.Expect(" ", "a space before the right child");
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
  Finished(tree);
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
/// the tree read, its summaries made once, bottom-up, after every node is
/// linked, and what it held before is released, its nodes and its lists
/// (auxList1-3) alike; on a throw `tree` is unchanged.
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
