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

#include "binary_tree/binary_tree.h"
#include "binary_tree/detail/config.h"
#include "binary_tree/detail/text_sink.h"
#include "binary_tree/detail/walker.h"
#if BINARY_TREE_EXCEPTIONS_ON
#include "binary_tree/detail/text_io.h"
#endif
#include "binary_tree/difference.h"
#include "binary_tree/summary.h"
#include "binary_tree/tree_node.h"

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
