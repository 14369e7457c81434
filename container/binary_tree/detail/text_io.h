// What the text forms of a tree share (text.h, level_order_text.h, draw.h,
// json.h): TextFormatError, the counting source their readers read through,
// the block sink their writers write through, the default way a value is
// shown and parsed, and the quoted form of strings.
//
// Values in text: without a label function a value is written by a stream
// of its own with the classic locale and default flags, whatever `out`
// holds, so the text is the same everywhere; character types and bytes as
// numbers, floating-point values with max_digits10 digits (so they read back
// equal), std::string quoted (below), anything else by its operator<<.
// Without a parse function a value is read the same way: integers as an
// optional `-` and decimal digits, range-checked; floating-point values by
// `>>` (so NaN and infinities, which `<<` writes as `nan` and `inf`, do not
// read back); std::string quoted.
//
// The quoted form of a string: `"`, the bytes, `"`; `"` and `\` are written
// `\"` and `\\`, newline, tab and carriage return `\n`, `\t`, `\r`, and every
// other control byte and every byte that is not part of valid UTF-8 `\xHH`.
// Read back, a raw control byte or invalid UTF-8 is refused; `\xHH` gives
// any byte, so every std::string round-trips.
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

#include "binary_tree/detail/byte_sink.h"
#include "binary_tree/detail/config.h"
#include "binary_tree/detail/exceptions.h"
#include "binary_tree/serialize.h"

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

template <typename T, typename = void>
struct CanStream : std::false_type {};
template <typename T>
struct CanStream<T,
                 std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

template <typename T>
inline constexpr bool kIsByteOrCharacter =
    format::kIsCharacter<T> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>;

// The length (1 to 4) of the valid UTF-8 sequence that starts `bytes` (of
// `size`), or 0 when none does: a stray continuation byte, an overlong form,
// a surrogate, a code point past U+10FFFF, or a sequence cut short.
inline std::size_t Utf8Length(const unsigned char* bytes, std::size_t size) noexcept {
  const unsigned char lead = bytes[0];
  if (lead < 0x80U) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80U;
  unsigned char high = 0xBFU;
  if (lead >= 0xC2U && lead <= 0xDFU) {
    length = 2;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    length = 3;
    if (lead == 0xE0U) low = 0xA0U;
    if (lead == 0xEDU) high = 0x9FU;
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    length = 4;
    if (lead == 0xF0U) low = 0x90U;
    if (lead == 0xF4U) high = 0x8FU;
  } else {
    return 0;
  }
  if (size < length || bytes[1] < low || bytes[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (bytes[i] < 0x80U || bytes[i] > 0xBFU) return 0;
  }
  return length;
}

inline void PutHex(std::string& to, unsigned char byte) {
  const char hex[] = {'\\', 'x', "0123456789ABCDEF"[byte >> 4U], "0123456789ABCDEF"[byte & 0xFU]};
  to.append(hex, sizeof hex);
}

// Appends `bytes` with every control byte (C0, DEL, C1) and every byte
// outside valid UTF-8 as `\xHH`, newline, tab and carriage return as `\n`,
// `\t`, `\r`, and, when `quote`, `"` and `\` escaped too.
inline void AppendEscaped(std::string& to, const char* text, std::size_t size, bool quote) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (std::size_t i = 0; i < size;) {
    const unsigned char byte = bytes[i];
    if (byte == '\n' || byte == '\t' || byte == '\r') {
      to += '\\';
      to += byte == '\n' ? 'n' : byte == '\t' ? 't' : 'r';
      ++i;
    } else if (quote && (byte == '"' || byte == '\\')) {
      to += '\\';
      to += static_cast<char>(byte);
      ++i;
    } else if (byte < 0x20U || byte == 0x7FU) {
      PutHex(to, byte);
      ++i;
    } else {
      const std::size_t length = Utf8Length(bytes + i, size - i);
      // C1 controls are U+0080 to U+009F: C2 80 to C2 9F.
      if (length == 0 || (length == 2 && byte == 0xC2U && bytes[i + 1] < 0xA0U)) {
        PutHex(to, byte);
        ++i;
      } else {
        to.append(text + i, length);
        i += length;
      }
    }
  }
}

// `value` in the quoted form (see the top).
inline void WriteQuoted(std::ostream& out, const std::string& value) {
  std::string quoted = "\"";
  AppendEscaped(quoted, value.data(), value.size(), true);
  quoted += '"';
  out.write(quoted.data(), static_cast<std::streamsize>(quoted.size()));
}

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
      if (have != length || Utf8Length(sequence, have) != length ||
          (sequence[0] == 0xC2U && sequence[1] < 0xA0U)) {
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

// T's value as the top says, for any T with operator<<.
struct DefaultLabel {
  template <typename T>
  void operator()(std::ostream& text, const T& value) const {
    if constexpr (std::is_same_v<T, std::string>) {
      WriteQuoted(text, value);
    } else if constexpr (std::is_same_v<T, bool>) {
      text << (value ? '1' : '0');
    } else if constexpr (kIsByteOrCharacter<T>) {
      if constexpr (std::is_signed_v<T>) {
        text << static_cast<long long>(value);
      } else {
        text << static_cast<unsigned long long>(value);
      }
    } else if constexpr (std::is_floating_point_v<T>) {
      text.precision(std::numeric_limits<T>::max_digits10);
      text << value;
    } else if constexpr (CanStream<T>::value) {
      text << value;
    }
  }
};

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

// Bytes on their way to a stream buffer through the one byte sink
// (byte_sink.h), up to a limit: once `limit` bytes have been offered, the
// rest is dropped and cut() turns true. failed() turns true for good once
// the buffer takes less than it was given, or throws.
class TextSink {
 public:
  explicit TextSink(std::streambuf* to,
                    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max()) noexcept
      : bytes_(to), room_(limit) {}
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;
  ~TextSink() = default;

  void Write(const char* text, std::size_t size) {
    if (size > room_) {
      size = static_cast<std::size_t>(room_);
      cut_ = true;
    }
    room_ -= size;
    bytes_.Put(text, size);
  }
  void Write(const char* text) { Write(text, std::strlen(text)); }
  void Write(const std::string& text) { Write(text.data(), text.size()); }
  void Put(char c) { Write(&c, 1); }

  // Whatever the limit says, `text` goes out (the `...` after a cut).
  void WriteBeyondLimit(const char* text) {
    room_ = std::strlen(text);
    Write(text);
  }

  bool Flush() { return bytes_.Flush(); }
  bool failed() const noexcept { return bytes_.failed(); }
  bool cut() const noexcept { return cut_; }
  // Whether writing on is of no use.
  bool stopped() const noexcept { return failed() || cut_; }

 private:
  ByteSink<1024> bytes_;
  std::uint64_t room_;
  bool cut_ = false;
};

// A stream buffer that gathers what is written to it in a string, so one
// label at a time can be measured or escaped. Owns the string.
class LabelBuffer : public std::streambuf {
 public:
  std::string& text() noexcept { return text_; }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) text_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    text_.append(text, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::string text_;
};

// Each value's text, written by `label` on a stream of its own (classic
// locale, default flags, restored for every value). Owns the stream and
// its buffer; holds the label function.
template <typename Label>
class Labels {
 public:
  explicit Labels(Label& label) : label_(label), stream_(&buffer_) {
    stream_.imbue(std::locale::classic());
    defaults_.copyfmt(stream_);
  }

  // The text of `value`, or none when the label function failed the stream.
  template <typename T>
  const std::string* Of(const T& value) {
    buffer_.text().clear();
    stream_.clear();
    stream_.flags(defaults_.flags());
    stream_.precision(defaults_.precision());
    stream_.width(0);
    label_(static_cast<std::ostream&>(stream_), value);
    if (!stream_) return nullptr;
    return &buffer_.text();
  }

 private:
  Label& label_;  // not owned
  LabelBuffer buffer_;
  std::ostream stream_;
  std::ios defaults_{nullptr};
};

// Runs `write(sink)` for `out` as a formatted output function does: nothing
// unless `out` is good, then failbit when a label failed (write returns
// false) and badbit when the stream buffer refused output. An exception from
// the stream buffer or a label sets badbit and is thrown again only when
// out.exceptions() includes badbit.
template <typename Write>
std::ostream& WriteTextForm(std::ostream& out, std::uint64_t limit, Write&& write) {
  const std::ostream::sentry ready(out);
  if (!ready) return out;
  std::ios::iostate state = std::ios::goodbit;
  HandlingThrow(
      [&] {
        TextSink sink(out.rdbuf(), limit);
        const bool labels_ok = write(sink);
        if (labels_ok && sink.cut()) sink.WriteBeyondLimit("...");
        if (!sink.Flush()) state |= std::ios::badbit;
        if (!labels_ok) state |= std::ios::failbit;
      },
      [&] {
        format::SetStateQuietly(out, std::ios::badbit);
        if ((out.exceptions() & std::ios::badbit) != 0) throw;
      });
  if (state != std::ios::goodbit) out.setstate(state);
  return out;
}

}  // namespace text
}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_TEXT_IO_H_
