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

#include "binary_tree/binary_tree.h"
#include "binary_tree/detail/assertions.h"
#include "binary_tree/detail/balance_steps.h"
#include "binary_tree/detail/exceptions.h"
#include "binary_tree/detail/links.h"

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
