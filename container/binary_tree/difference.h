// FirstDifference: where two trees first differ, as a path from the root,
// for test output and for any caller that wants more than `a == b`.
//
//   FirstDifference(a, b)  // "root.left.right: 4 vs 5", "root.right: missing vs 3"
//
// The trees are walked side by side in pre-order (a node's value, then its
// left subtree, then its right); the first node whose value differs (by T's
// ==) or that one tree has and the other lacks is the difference. A path
// step is `left` or `right`; a run of more than three equal steps is folded
// as `left*N`, so the path of a difference ten million levels down stays
// short. Values are shown as the text forms show them (text_io.h), or as
// `value` for a T without operator<<. Constant stack at any depth; the only
// allocation is the string returned.
#ifndef BINARY_TREE_DIFFERENCE_H_
#define BINARY_TREE_DIFFERENCE_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include "binary_tree/binary_tree.h"
#include "binary_tree/detail/text_io.h"
#include "binary_tree/tree_node.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

template <typename T>
std::string ShowValue(const T& value) {
  if constexpr (text::CanStream<T>::value || std::is_same_v<T, std::string> ||
                std::is_arithmetic_v<T>) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text::DefaultLabel()(text, value);
    return text.str();
  } else {
    return "value";
  }
}
inline std::string ShowMissing() { return "missing"; }

// The path from the root of `a`'s tree (`top`) to `node`, with `last`
// appended as a final step when it is not null.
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

// The first difference between `a` and `b` (see the top), or none when
// a == b. Throws only what allocating the string throws.
template <typename T, typename A, typename B>
std::optional<std::string> FirstDifference(const BinaryTree<T, A>& a, const BinaryTree<T, B>& b) {
  using Node = TreeNode<T>;
  const Node* x = a.root;
  const Node* y = b.root;
  const auto missing = [](const Node* node, const Node* other) {
    return node != nullptr ? detail::ShowValue(node->value) + " vs " + detail::ShowMissing()
                           : detail::ShowMissing() + " vs " + detail::ShowValue(other->value);
  };
  if (x == nullptr || y == nullptr) {
    if (x == y) return std::nullopt;
    return "root: " + missing(x, y);
  }
  const Node* const top = x;
  // Whether the children of the pair on one side differ in presence.
  const auto child_missing = [&](const Node* parent_x, const Node* parent_y, Node* Node::*side,
                                 const char* name) -> std::optional<std::string> {
    const Node* cx = parent_x->*side;
    const Node* cy = parent_y->*side;
    if ((cx == nullptr) == (cy == nullptr)) return std::nullopt;
    return detail::PathTo(parent_x, top, name) + ": " + missing(cx, cy);
  };
  for (;;) {
    if (!(x->value == y->value)) {
      return detail::PathTo(x, top, nullptr) + ": " + detail::ShowValue(x->value) + " vs " +
             detail::ShowValue(y->value);
    }
    if (auto found = child_missing(x, y, &Node::left, "left")) return found;
    if (x->left != nullptr) {
      x = x->left;
      y = y->left;
      continue;
    }
    if (auto found = child_missing(x, y, &Node::right, "right")) return found;
    if (x->right != nullptr) {
      x = x->right;
      y = y->right;
      continue;
    }
    // Up to the nearest ancestor whose right side is still to compare.
    for (;;) {
      if (x == top) return std::nullopt;
      const Node* const up_x = x->parent;
      const Node* const up_y = y->parent;
      const bool from_left = up_x->left == x;
      x = up_x;
      y = up_y;
      if (!from_left) continue;
      if (auto found = child_missing(x, y, &Node::right, "right")) return found;
      if (x->right != nullptr) {
        x = x->right;
        y = y->right;
        break;
      }
    }
  }
}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DIFFERENCE_H_
