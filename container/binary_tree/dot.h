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

#include "binary_tree/binary_tree.h"
#include "binary_tree/detail/byte_sink.h"
#include "binary_tree/detail/labels.h"
#include "binary_tree/detail/walker.h"
#include "binary_tree/tree_node.h"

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
