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

#include "binary_tree/binary_tree.h"
#include "binary_tree/detail/byte_sink.h"
#include "binary_tree/detail/config.h"
#include "binary_tree/detail/stream_state.h"
#include "binary_tree/detail/walk_steps.h"
#include "binary_tree/detail/walker.h"
#include "binary_tree/errors.h"
#include "binary_tree/linked_list.h"
#include "binary_tree/tree_node.h"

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
