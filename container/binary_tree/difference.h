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

#include "binary_tree/binary_tree.h"
#include "binary_tree/detail/labels.h"
#include "binary_tree/detail/walker.h"
#include "binary_tree/summary.h"
#include "binary_tree/tree_node.h"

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
