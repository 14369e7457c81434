// What the readers of the text forms share (text.h, level_order_text.h,
// json.h): TextFormatError, the counting source they read through, and the
// default way a value is parsed. How values are shown, and the quoted form
// of strings, are in labels.h; the writers' sink in text_sink.h.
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
#include <locale>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <type_traits>
#include <utility>

#include "binary_tree/detail/config.h"
#include "binary_tree/detail/exceptions.h"
#include "binary_tree/detail/labels.h"
#include "binary_tree/serialize.h"

#if !BINARY_TREE_EXCEPTIONS_ON
#error "the text forms report malformed input by throwing FormatError: they need exceptions"
#endif

BINARY_TREE_NAMESPACE_BEGIN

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

namespace detail {
namespace text {

// A string in the quoted form from `in`'s stream buffer, taking exactly its
// bytes; none (with failbit on `in`) for anything else.
inline std::optional<std::string> ReadQuoted(std::istream& in) {
  using Traits = std::char_traits<char>;
  std::streambuf* const from = in.rdbuf();
  const auto refuse = [&] {
    in.setstate(std::ios::failbit);
    return std::optional<std::string>();
  };
  const auto next = [&]() -> int {
    const Traits::int_type c = from->sbumpc();
    return Traits::eq_int_type(c, Traits::eof()) ? -1 : static_cast<unsigned char>(c);
  };
  const auto hex = [](int c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (Traits::eq_int_type(from->sgetc(), Traits::eof()) || from->sgetc() != '"') return refuse();
  from->sbumpc();
  std::string value;
  for (;;) {
    const int c = next();
    if (c < 0) return refuse();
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
          const int high = hex(next());
          if (high < 0) return refuse();
          const int low = hex(next());
          if (low < 0) return refuse();
          value += static_cast<char>(high * 16 + low);
          break;
        }
        default:
          return refuse();
      }
    } else if (c < 0x20 || c == 0x7F) {
      return refuse();
    } else if (c < 0x80) {
      value += static_cast<char>(c);
    } else {
      // A raw multibyte sequence must be valid UTF-8, C1 controls aside.
      unsigned char sequence[4] = {static_cast<unsigned char>(c)};
      std::size_t have = 1;
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      while (have < length) {
        const Traits::int_type more = from->sgetc();
        if (Traits::eq_int_type(more, Traits::eof())) return refuse();
        const auto byte = static_cast<unsigned char>(Traits::to_char_type(more));
        if (byte < 0x80U || byte > 0xBFU) break;
        sequence[have++] = byte;
        from->sbumpc();
      }
      if (have != length || Utf8Length(sequence, have) != length || IsC1Control(sequence, length)) {
        return refuse();
      }
      value.append(reinterpret_cast<const char*>(sequence), have);
    }
  }
}

// A decimal integer: an optional `-` (for signed T) and digits, without
// leading zeros, that fits T; taken from `in`'s stream buffer up to the
// first byte that is no digit, which stays unread.
template <typename T>
std::optional<T> ReadInteger(std::istream& in) {
  using Traits = std::char_traits<char>;
  using Wide = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
  std::streambuf* const from = in.rdbuf();
  const auto refuse = [&] {
    in.setstate(std::ios::failbit);
    return std::optional<T>();
  };
  const auto peek = [&]() -> int {
    const Traits::int_type c = from->sgetc();
    return Traits::eq_int_type(c, Traits::eof()) ? -1 : static_cast<unsigned char>(c);
  };
  bool negative = false;
  if constexpr (std::is_signed_v<T>) {
    if (peek() == '-') {
      negative = true;
      from->sbumpc();
    }
  }
  if (peek() < '0' || peek() > '9') return refuse();
  const bool zero = peek() == '0';
  // The magnitude, kept below the largest the type allows on this side.
  using Magnitude = unsigned long long;
  const Magnitude limit = negative
                              ? static_cast<Magnitude>(-(std::numeric_limits<T>::min() + 1)) + 1
                              : static_cast<Magnitude>(std::numeric_limits<T>::max());
  Magnitude magnitude = 0;
  int digits = 0;
  while (peek() >= '0' && peek() <= '9') {
    const auto digit = static_cast<Magnitude>(peek() - '0');
    if (magnitude > (limit - digit) / 10) return refuse();
    magnitude = magnitude * 10 + digit;
    ++digits;
    from->sbumpc();
  }
  if (zero && (digits > 1 || negative)) return refuse();
  if (negative) {
    return static_cast<T>(-static_cast<Wide>(magnitude - 1) - 1);
  }
  return static_cast<T>(magnitude);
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
    } else if constexpr (std::is_same_v<T, bool>) {
      const std::optional<int> bit = ReadInteger<int>(in);
      if (!bit.has_value() || *bit > 1 || *bit < 0) {
        in.setstate(std::ios::failbit);
        return std::nullopt;
      }
      return *bit == 1;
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

// The stream buffer a text reader reads through: exactly what is asked of
// the stream's own buffer, nothing ahead, counting bytes, lines and columns
// for the errors. A parse function's values come through it too, on a
// stream of its own. Owns nothing.
class TextSource : public std::streambuf {
 public:
  explicit TextSource(std::streambuf* from) noexcept : from_(from) {}

  const Position& position() const noexcept { return at_; }
  bool ended() const noexcept { return ended_; }

  // The next byte without taking it, or -1 at the end.
  int Peek() {
    const int_type c = from_->sgetc();
    return traits_type::eq_int_type(c, traits_type::eof()) ? -1
                                                           : traits_type::to_char_type(c) & 0xFF;
  }
  // Takes the next byte, which Peek has shown.
  void Skip() { Count(from_->sbumpc()); }

  [[noreturn]] void Fail(const std::string& fault) const { FailAt(fault, at_); }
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
  int_type underflow() override { return from_->sgetc(); }
  int_type uflow() override {
    const int_type c = from_->sbumpc();
    Count(c);
    return c;
  }
  std::streamsize xsgetn(char* to, std::streamsize n) override {
    std::streamsize got = 0;
    while (got < n) {
      const int_type c = uflow();
      if (traits_type::eq_int_type(c, traits_type::eof())) break;
      to[got++] = traits_type::to_char_type(c);
    }
    return got;
  }
  std::streamsize showmanyc() override { return from_->in_avail(); }
  int_type pbackfail(int_type c) override {
    const int_type back = traits_type::eq_int_type(c, traits_type::eof())
                              ? from_->sungetc()
                              : from_->sputbackc(traits_type::to_char_type(c));
    if (!traits_type::eq_int_type(back, traits_type::eof())) {
      --at_.offset;
      if (traits_type::to_char_type(back) == '\n') {
        --at_.line;
        at_.column = previous_column_;
      } else {
        --at_.column;
      }
    }
    return back;
  }

 private:
  void Count(int_type c) noexcept {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      ended_ = true;
      return;
    }
    ++at_.offset;
    if (traits_type::to_char_type(c) == '\n') {
      ++at_.line;
      previous_column_ = at_.column;
      at_.column = 1;
    } else {
      ++at_.column;
    }
  }

  std::streambuf* from_;  // not owned
  Position at_;
  std::uint64_t previous_column_ = 1;
  bool ended_ = false;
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

// Runs `read(source)` over `in`'s stream buffer and returns what it gives.
// On any throw `in` is left failed (with eofbit too when the input ran out)
// and the exception goes on.
template <typename Read>
auto ReadTextForm(std::istream& in, Read&& read) {
  const std::istream::sentry sentry(in, true);
  if (!sentry) throw FormatError("the stream is not ready to read from", 0);
  TextSource source(in.rdbuf());
  return UndoingOnThrow([&] { return read(source); },
                        [&] {
                          format::SetStateQuietly(in, source.ended()
                                                          ? std::ios::failbit | std::ios::eofbit
                                                          : std::ios::failbit);
                        });
}

// Reads one value with `parse` at `source`'s position: a refusal (none, or
// the value stream failed) is a TextFormatError at the value's first byte.
template <typename T, typename Parse>
T ParseValue(TextSource& source, ValueStream& values, Parse& parse) {
  const Position start = source.position();
  std::optional<T> value = parse(static_cast<std::istream&>(values));
  if (!value.has_value() || values.fail()) {
    values.clear();
    if (source.position().offset == start.offset) source.Unexpected("a value");
    source.FailAt("the value here is not readable", start);
  }
  return std::move(*value);
}

}  // namespace text
}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_TEXT_IO_H_
