// What the readers of the text forms share (text.h, level_order_text.h,
// json.h): TextFormatError, the source they read through (the caller's
// stream buffer read in place, offsets, lines and columns kept), the value
// parsers, and LinkNew and Finished by which readers build a tree. How values
// are shown, and the quoted form of strings, are in labels.h; the writers'
// sink in text_sink.h.
//
// Without a parse function a value is read as labels.h writes it: integers
// as an optional `-` and decimal digits, range-checked; floating-point
// values by `>>` (so NaN and infinities, written `nan` and `inf`, do not
// read back); std::string quoted. Read back, a raw control byte or invalid
// UTF-8 in a quoted string is refused; `\xHH` gives any byte, so every
// std::string round-trips.
#ifndef BINARY_TREE_DETAIL_TEXT_IO_H_
#define BINARY_TREE_DETAIL_TEXT_IO_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <type_traits>
#include <utility>

#include "binary_tree/detail/config.h"
#include "binary_tree/detail/exceptions.h"
#include "binary_tree/detail/labels.h"
#include "binary_tree/detail/links.h"
#include "binary_tree/detail/stream_state.h"
#include "binary_tree/errors.h"
#include "binary_tree/summary.h"

#if !BINARY_TREE_EXCEPTIONS_ON
#error "the text forms report malformed input by throwing FormatError: they need exceptions"
#endif

// Outside the mode namespace, as FormatError (errors.h): one type in every
// build mode.
namespace binary_tree {

// A FormatError of a text form: offset() counts bytes from where the reader
// began, line() and column() count from 1 (a column in bytes). what() names
// the fault, the line and column, and the byte offset.
class TextFormatError : public FormatError {
 public:
  TextFormatError(const std::string& fault, std::uint64_t offset, std::uint64_t line,
                  std::uint64_t column)
      : FormatError(
            fault + " at line " + std::to_string(line) + ", column " + std::to_string(column),
            offset),
        line_(line),
        column_(column) {}

  std::uint64_t line() const noexcept { return line_; }
  std::uint64_t column() const noexcept { return column_; }

 private:
  std::uint64_t line_;
  std::uint64_t column_;
};

}  // namespace binary_tree

BINARY_TREE_NAMESPACE_BEGIN

namespace detail {
namespace text {

// A reader's view of a stream buffer one byte at a time: Peek shows the next
// byte (-1 at the end), Skip takes the byte Peek has shown. For the istream
// entry points of the value parsers below.
class BufferBytes {
 public:
  explicit BufferBytes(std::streambuf* from) noexcept : from_(from) {}
  int Peek() {
    using Traits = std::char_traits<char>;
    const Traits::int_type c = from_->sgetc();
    return Traits::eq_int_type(c, Traits::eof()) ? -1 : static_cast<unsigned char>(c);
  }
  void Skip() { from_->sbumpc(); }

 private:
  std::streambuf* from_;  // not owned
};

inline int HexDigit(int c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A string in the quoted form from `bytes` (Peek and Skip as BufferBytes),
// taking exactly its bytes up to the fault; none for anything else.
template <typename Bytes>
std::optional<std::string> TakeQuoted(Bytes& bytes) {
  const auto next = [&]() -> int {
    const int c = bytes.Peek();
    if (c >= 0) bytes.Skip();
    return c;
  };
  if (bytes.Peek() != '"') return std::nullopt;
  bytes.Skip();
  std::string value;
  for (;;) {
    const int c = next();
    if (c < 0) return std::nullopt;
    if (c == '"') return value;
    if (c == '\\') {
      const int escape = next();
      switch (escape) {
        case '"':
        case '\\':
          value += static_cast<char>(escape);
          break;
        case 'n':
          value += '\n';
          break;
        case 't':
          value += '\t';
          break;
        case 'r':
          value += '\r';
          break;
        case 'x': {
          const int high = HexDigit(next());
          if (high < 0) return std::nullopt;
          const int low = HexDigit(next());
          if (low < 0) return std::nullopt;
          value += static_cast<char>(high * 16 + low);
          break;
        }
        default:
          return std::nullopt;
      }
    } else if (c < 0x20 || c == 0x7F) {
      return std::nullopt;
    } else if (c < 0x80) {
      value += static_cast<char>(c);
    } else {
      // A raw multibyte sequence must be valid UTF-8, C1 controls aside.
      unsigned char sequence[4] = {static_cast<unsigned char>(c)};
      std::size_t have = 1;
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      while (have < length) {
        const int more = bytes.Peek();
        if (more < 0x80 || more > 0xBF) break;
        sequence[have++] = static_cast<unsigned char>(more);
        bytes.Skip();
      }
      if (have != length || Utf8Length(sequence, have) != length || IsC1Control(sequence, length)) {
        return std::nullopt;
      }
      value.append(reinterpret_cast<const char*>(sequence), have);
    }
  }
}

// A string in the quoted form from `in`'s stream buffer, taking exactly its
// bytes; none (with failbit on `in`) for anything else.
inline std::optional<std::string> ReadQuoted(std::istream& in) {
  BufferBytes bytes(in.rdbuf());
  std::optional<std::string> value = TakeQuoted(bytes);
  if (!value.has_value()) in.setstate(std::ios::failbit);
  return value;
}

// Why an integer was refused.
enum class IntegerFault { kNone, kNoDigits, kLeadingZero, kNegativeZero, kOutOfRange };

// The name of integer type T in messages: its own for bool and the
// character types, else the fixed-width name of its size and sign.
template <typename T>
std::string IntegerTypeName() {
  if constexpr (std::is_same_v<T, bool>) return "bool";
  if constexpr (std::is_same_v<T, char>) return "char";
  if constexpr (std::is_same_v<T, signed char>) return "signed char";
  if constexpr (std::is_same_v<T, unsigned char>) return "unsigned char";
  if constexpr (std::is_same_v<T, wchar_t>) return "wchar_t";
  if constexpr (std::is_same_v<T, char16_t>) return "char16_t";
  if constexpr (std::is_same_v<T, char32_t>) return "char32_t";
#if defined(__cpp_char8_t)
  if constexpr (std::is_same_v<T, char8_t>) return "char8_t";
#endif
  return std::string(std::is_signed_v<T> ? "int" : "uint") +
         std::to_string(std::numeric_limits<T>::digits + (std::is_signed_v<T> ? 1 : 0)) + "_t";
}

// The words of `fault` for a value of integer type T.
template <typename T>
std::string IntegerFaultText(IntegerFault fault) {
  switch (fault) {
    case IntegerFault::kLeadingZero:
      return "the value has a leading zero";
    case IntegerFault::kNegativeZero:
      return "the value is a negative zero";
    case IntegerFault::kOutOfRange:
      return "the value is out of range for " + IntegerTypeName<T>();
    default:
      return "the value here is not readable";
  }
}

// A decimal integer from `bytes` (Peek and Skip as BufferBytes) into
// `value`: an optional `-` (for signed T) and digits, without leading zeros,
// that fits T (bool: 0 or 1), taken up to the first byte that is no digit,
// which stays unread. A refusal leaves `value` as it was.
template <typename T, typename Bytes>
IntegerFault TakeInteger(Bytes& bytes, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    int bit = 0;
    const IntegerFault fault = TakeInteger(bytes, bit);
    if (fault != IntegerFault::kNone) return fault;
    if (bit > 1 || bit < 0) return IntegerFault::kOutOfRange;
    value = bit == 1;
    return IntegerFault::kNone;
  } else {
    using Wide = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
    bool negative = false;
    int c = bytes.Peek();
    if constexpr (std::is_signed_v<T>) {
      if (c == '-') {
        negative = true;
        bytes.Skip();
        c = bytes.Peek();
      }
    }
    if (c < '0' || c > '9') return IntegerFault::kNoDigits;
    if (c == '0') {
      bytes.Skip();
      c = bytes.Peek();
      if (c >= '0' && c <= '9') return IntegerFault::kLeadingZero;
      if (negative) return IntegerFault::kNegativeZero;
      value = 0;
      return IntegerFault::kNone;
    }
    // The magnitude, kept below the largest the type allows on this side.
    using Magnitude = unsigned long long;
    const Magnitude limit = negative
                                ? static_cast<Magnitude>(-(std::numeric_limits<T>::min() + 1)) + 1
                                : static_cast<Magnitude>(std::numeric_limits<T>::max());
    Magnitude magnitude = 0;
    do {
      const auto digit = static_cast<Magnitude>(c - '0');
      if constexpr (sizeof(T) < sizeof(Magnitude)) {
        // The magnitude stays below 10 * limit + 9, which cannot wrap.
        magnitude = magnitude * 10 + digit;
        if (magnitude > limit) return IntegerFault::kOutOfRange;
      } else {
        if (magnitude > (limit - digit) / 10) return IntegerFault::kOutOfRange;
        magnitude = magnitude * 10 + digit;
      }
      bytes.Skip();
      c = bytes.Peek();
    } while (c >= '0' && c <= '9');
    value = negative ? static_cast<T>(-static_cast<Wide>(magnitude - 1) - 1)
                     : static_cast<T>(magnitude);
    return IntegerFault::kNone;
  }
}

// A decimal integer as TakeInteger takes it, from `in`'s stream buffer;
// none (with failbit on `in`) when refused.
template <typename T>
std::optional<T> ReadInteger(std::istream& in) {
  BufferBytes bytes(in.rdbuf());
  T value{};
  if (TakeInteger(bytes, value) != IntegerFault::kNone) {
    in.setstate(std::ios::failbit);
    return std::nullopt;
  }
  return value;
}

// T's value read as the top says.
template <typename T>
struct DefaultParse {
  static_assert(std::is_arithmetic_v<T> || std::is_same_v<T, std::string>,
                "a text reader without a parse function reads arithmetic values and std::string; "
                "pass parse(std::istream&) -> std::optional<T>");
  std::optional<T> operator()(std::istream& in) const {
    if constexpr (std::is_same_v<T, std::string>) {
      return ReadQuoted(in);
    } else if constexpr (std::is_integral_v<T>) {
      return ReadInteger<T>(in);
    } else {
      T value{};
      if (!(in >> value)) return std::nullopt;
      return value;
    }
  }
};

// Where a reader is: bytes from its start, and line and column from 1.
struct Position {
  std::uint64_t offset = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

// The protected get-area pointers of any stream buffer, named through a
// class derived from std::streambuf as the language allows, so a reader can
// read a caller's buffer in place.
struct GetArea : std::streambuf {
  static char* Next(std::streambuf* of) { return (of->*&GetArea::gptr)(); }
  static char* End(std::streambuf* of) { return (of->*&GetArea::egptr)(); }
  static void Advance(std::streambuf* of, std::ptrdiff_t n) {
    (of->*&GetArea::gbump)(static_cast<int>(n));
  }
};

// The stream buffer a text reader reads through, over the caller's. Its get
// area is the caller's own, lent: bytes are read in place with no virtual
// call, and what was taken is given back (the caller's buffer advanced past
// it, lines counted) before the caller's buffer refills, when a byte is put
// back, when the position is asked for, and at the end. So the caller's
// buffer stands exactly after the bytes read, nothing ahead taken. A buffer
// without a get area is read through a one-byte area of this one's, peeked
// with sgetc and taken with sbumpc only once read. A parse function's
// values come through it too, on a stream of its own. Owns nothing.
class TextSource : public std::streambuf {
 public:
  explicit TextSource(std::streambuf* from) noexcept : from_(from) {}
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;
  ~TextSource() override {
    HandlingThrow([&] { GiveBack(); }, [] {});
  }

  // Where the reader stands.
  Position position() {
    GiveBack();
    return {offset_, line_, offset_ - line_start_ + 1};
  }
  // The offset alone, which costs no counting of lines.
  std::uint64_t offset() const noexcept {
    return offset_ + static_cast<std::uint64_t>(gptr() - eback());
  }
  bool ended() const noexcept { return ended_; }

  // The next byte without taking it, or -1 at the end.
  int Peek() {
    if (gptr() != egptr()) return static_cast<unsigned char>(*gptr());
    const int_type c = underflow();
    return traits_type::eq_int_type(c, traits_type::eof()) ? -1 : static_cast<unsigned char>(c);
  }
  // Takes the next byte, which Peek has shown.
  void Skip() noexcept { gbump(1); }

  // Gives back what was read to the caller's buffer (see the class).
  void GiveBack() {
    char* const at = gptr();
    if (at == eback()) return;
    Count(eback(), at);
    if (lent_) {
      GetArea::Advance(from_, at - eback());
      setg(at, at, egptr());
    } else {
      setg(nullptr, nullptr, nullptr);
      from_->sbumpc();
    }
  }

  [[noreturn]] void Fail(const std::string& fault) { FailAt(fault, position()); }
  [[noreturn]] void FailAt(const std::string& fault, const Position& at) const {
    throw TextFormatError(fault, at.offset, at.line, at.column);
  }
  // The fault of an unexpected byte, or of the end where `wanted` was due.
  [[noreturn]] void Unexpected(const char* wanted) {
    const int c = Peek();
    if (c < 0) {
      ended_ = true;
      Fail(std::string("the input ends where ") + wanted + " was expected");
    }
    Fail(std::string("expected ") + wanted + ", found " + Describe(c));
  }
  static std::string Describe(int c) {
    if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    std::string hex = "byte 0x";
    hex += "0123456789ABCDEF"[(c >> 4) & 0xF];
    hex += "0123456789ABCDEF"[c & 0xF];
    return hex;
  }
  // Takes `literal` whole, or fails naming `wanted`.
  void Expect(const char* literal, const char* wanted) {
    for (const char* at = literal; *at != '\0'; ++at) {
      if (Peek() != static_cast<unsigned char>(*at)) Unexpected(wanted);
      Skip();
    }
  }

 protected:
  int_type underflow() override {
    GiveBack();
    const int_type c = from_->sgetc();
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      setg(nullptr, nullptr, nullptr);
      return c;
    }
    Lend();
    return c;
  }
  int_type uflow() override {
    const int_type c = std::streambuf::uflow();
    if (traits_type::eq_int_type(c, traits_type::eof())) ended_ = true;
    return c;
  }
  std::streamsize showmanyc() override {
    GiveBack();
    return from_->in_avail();
  }
  int_type pbackfail(int_type c) override {
    GiveBack();
    const int_type back = traits_type::eq_int_type(c, traits_type::eof())
                              ? from_->sungetc()
                              : from_->sputbackc(traits_type::to_char_type(c));
    if (!traits_type::eq_int_type(back, traits_type::eof())) {
      --offset_;
      if (traits_type::to_char_type(back) == '\n') {
        --line_;
        line_start_ = previous_line_start_;
      }
      Lend();
    }
    return back;
  }

 private:
  // The caller's get area as this one's, or, when it has none, the one
  // byte its sgetc has just shown.
  void Lend() {
    char* const next = GetArea::Next(from_);
    char* const end = GetArea::End(from_);
    lent_ = next != end;
    if (lent_) {
      setg(next, next, end);
    } else {
      const int_type c = from_->sgetc();
      if (traits_type::eq_int_type(c, traits_type::eof())) {
        setg(nullptr, nullptr, nullptr);
        return;
      }
      byte_ = traits_type::to_char_type(c);
      setg(&byte_, &byte_, &byte_ + 1);
    }
  }

  void Count(const char* from, const char* to) noexcept {
    const std::uint64_t start = offset_;
    for (const char* at = from; (at = static_cast<const char*>(std::memchr(
                                     at, '\n', static_cast<std::size_t>(to - at)))) != nullptr;
         ++at) {
      ++line_;
      previous_line_start_ = line_start_;
      line_start_ = start + static_cast<std::uint64_t>(at - from) + 1;
      if (at + 1 == to) break;
    }
    offset_ += static_cast<std::uint64_t>(to - from);
  }

  std::streambuf* from_;  // not owned
  bool lent_ = false;     // the get area is from_'s (else byte_ or none)
  char byte_ = 0;
  bool ended_ = false;
  // Up to eback(): bytes given back, lines, and where the line and the one
  // before it begin.
  std::uint64_t offset_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t line_start_ = 0;
  std::uint64_t previous_line_start_ = 0;
};

// The stream a parse function reads one value from: over `source`, with the
// classic locale and no skipping of white space.
class ValueStream : public std::istream {
 public:
  explicit ValueStream(TextSource& source) : std::istream(&source) {
    imbue(std::locale::classic());
    unsetf(std::ios::skipws);
  }
};

// Runs `read(source)` over `in`'s stream buffer and returns what it gives,
// leaving the buffer just past the bytes read. On any throw `in` is left
// failed (with eofbit too when the input ran out) and the exception goes on.
template <typename Read>
auto ReadTextForm(std::istream& in, Read&& read) {
  const std::istream::sentry sentry(in, true);
  if (!sentry) throw FormatError("the stream is not ready to read from", 0);
  TextSource source(in.rdbuf());
  return UndoingOnThrow(
      [&] {
        auto result = read(source);
        source.GiveBack();
        return result;
      },
      [&] {
        format::SetStateQuietly(
            in, source.ended() ? std::ios::failbit | std::ios::eofbit : std::ios::failbit);
      });
}

// A new node holding `value`, counted and linked below `parent` on the
// side `left` names (none: as the root of the empty `tree`), with no
// summary yet: a reader links every node first and summarizes once, in
// Finished, since a summary made as each node is linked climbs to the root
// each time. A throw leaves an ordinary partial tree for `tree`'s
// destructor.
template <typename Tree, typename V>
typename Tree::Node* LinkNew(Tree& tree, typename Tree::Node* parent, bool left, V&& value) {
  using Node = typename Tree::Node;
  if (tree.count == std::numeric_limits<std::int32_t>::max()) {
    ThrowLengthError("binary_tree: count would overflow");
  }
  Node* const node = tree.NewNode(std::forward<V>(value));
  if (parent == nullptr) {
    tree.root = node;
  } else {
    LinkChild(parent, left ? &Node::left : &Node::right, node);
  }
  ++tree.count;
  return node;
}

// A tree linked by LinkNew made whole: every summary, children before
// parents, and `current` on the root.
template <typename Tree>
void Finished(Tree& tree) noexcept {
  using Summary = typename Tree::summary_policy;
  if constexpr (!std::is_same_v<Summary, NoSummary>) ResummarizeSubtree<Summary>(tree.root);
  tree.current = tree.root;
}

// The fault of an integer refused at `start` (an offset of `source`).
template <typename T>
[[noreturn]] void RefuseInteger(TextSource& source, IntegerFault fault, std::uint64_t start) {
  if (fault == IntegerFault::kNoDigits) {
    source.Unexpected(source.offset() == start ? "a value" : "a digit after '-'");
  }
  // An integer holds no newline: its first byte is on this line.
  Position at = source.position();
  at.column -= at.offset - start;
  at.offset = start;
  source.FailAt(IntegerFaultText<T>(fault), at);
}

// Reads one value with `parse` at `source`'s position: a refusal (none, or
// the value stream failed) is a TextFormatError at the value's first byte.
// The default parse of integers reads the source directly, saying why it
// refused.
template <typename T, typename Parse>
T ParseValue(TextSource& source, ValueStream& values, Parse& parse) {
  if constexpr (std::is_same_v<Parse, DefaultParse<T>> && std::is_integral_v<T>) {
    const std::uint64_t start = source.offset();
    T value{};
    const IntegerFault fault = TakeInteger(source, value);
    if (fault != IntegerFault::kNone) RefuseInteger<T>(source, fault, start);
    return value;
  } else {
    const Position start = source.position();
    std::optional<T> value = parse(static_cast<std::istream&>(values));
    if (!value.has_value() || values.fail()) {
      values.clear();
      if (source.position().offset == start.offset) source.Unexpected("a value");
      source.FailAt("the value here is not readable", start);
    }
    return std::move(*value);
  }
}

}  // namespace text
}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_TEXT_IO_H_
