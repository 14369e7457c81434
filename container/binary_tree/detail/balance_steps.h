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

#include "binary_tree/detail/config.h"
#include "binary_tree/detail/links.h"
#include "binary_tree/summary.h"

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
