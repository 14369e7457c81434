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

#include "binary_tree/binary_tree.h"
#include "binary_tree/detail/config.h"
#include "binary_tree/detail/labels.h"
#include "binary_tree/detail/text_sink.h"
#include "binary_tree/detail/walker.h"
#include "binary_tree/summary.h"
#include "binary_tree/tree_node.h"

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
