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

#include "binary_tree/binary_tree.h"
#include "binary_tree/detail/config.h"
#include "binary_tree/detail/text_sink.h"
#include "binary_tree/detail/walker.h"
#if BINARY_TREE_EXCEPTIONS_ON
#include "binary_tree/detail/text_io.h"
#endif
#include "binary_tree/summary.h"
#include "binary_tree/tree_node.h"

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
