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

#include "binary_tree/binary_tree.h"
#include "binary_tree/detail/assertions.h"
#include "binary_tree/detail/walker.h"
#include "binary_tree/summary.h"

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
