// How the text forms show a value, shared by every writer (text.h,
// level_order_text.h, draw.h, json.h, difference.h, dot.h): the test of
// whether a type has operator<<, UTF-8 validation, the `\xHH` replacement
// of bytes that are not text, the escaped and quoted forms of strings, and
// the default label. Nothing here throws or needs exceptions.
//
// Values in text: without a label function a value is written with the
// classic locale and default flags, whatever the caller's stream holds, so
// the text is the same everywhere; bool as 0 or 1, character types and bytes
// as numbers, floating-point values with max_digits10 significant digits (so
// they read back equal), std::string quoted (below), anything else by its
// operator<<. Arithmetic values go straight to characters (std::to_chars),
// never through a stream.
//
// The quoted form of a string: `"`, the bytes, `"`; `"` and `\` are written
// `\"` and `\\`, newline, tab and carriage return `\n`, `\t`, `\r`, and every
// other control byte (C0, DEL, C1) and every byte that is not part of valid
// UTF-8 (a stray continuation byte, an overlong form, a surrogate, a code
// point past U+10FFFF, a sequence cut short) `\xHH`, upper-case.
#ifndef BINARY_TREE_DETAIL_LABELS_H_
#define BINARY_TREE_DETAIL_LABELS_H_

#include <charconv>
#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#include "binary_tree/detail/config.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {
namespace text {

// Whether `out << value` compiles for a const T.
template <typename T, typename = void>
struct CanStream : std::false_type {};
template <typename T>
struct CanStream<T,
                 std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>>
    : std::true_type {};

// The label of a T by its operator<<, for the writers that take a label
// function.
struct StreamValue {
  template <typename T>
  void operator()(std::ostream& text, const T& value) const {
    // Only the caller's static_assert reports a T without one.
    if constexpr (CanStream<T>::value) text << value;
  }
};

// Character types and bytes, which the text forms write as numbers.
template <typename T>
inline constexpr bool kIsByteOrCharacter =
    std::is_same_v<T, char> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char> ||
    std::is_same_v<T, wchar_t> ||
#if defined(__cpp_char8_t)
    std::is_same_v<T, char8_t> ||
#endif
    std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

// Whether the default label can show a T: std::string, an arithmetic type,
// or a type with operator<<.
template <typename T>
inline constexpr bool kHasDefaultLabel =
    std::is_same_v<T, std::string> || std::is_arithmetic_v<T> || CanStream<T>::value;

// Whether std::to_chars formats floating-point values here.
#if defined(__cpp_lib_to_chars) || (defined(_LIBCPP_VERSION) && _LIBCPP_VERSION >= 14000)
inline constexpr bool kFloatToChars = true;
#else
inline constexpr bool kFloatToChars = false;
#endif

// The bytes of the UTF-8 sequence `lead` starts (1 for ASCII, 2 to 4), or
// 0 when it starts none: a continuation byte, an overlong lead (C0, C1) or
// one past U+10FFFF (F5 and up).
inline std::size_t Utf8SequenceLength(unsigned char lead) noexcept {
  if (lead < 0x80U) return 1;
  if (lead >= 0xC2U && lead <= 0xDFU) return 2;
  if (lead >= 0xE0U && lead <= 0xEFU) return 3;
  if (lead >= 0xF0U && lead <= 0xF4U) return 4;
  return 0;
}

// Whether `byte` may stand at `index` (1 to 3) of a sequence led by `lead`.
// The second byte's range shuts out overlong forms (E0, F0), surrogates
// (ED) and code points past U+10FFFF (F4).
inline bool Utf8Continues(unsigned char lead, std::size_t index, unsigned char byte) noexcept {
  unsigned char low = 0x80U;
  unsigned char high = 0xBFU;
  if (index == 1) {
    if (lead == 0xE0U) low = 0xA0U;
    if (lead == 0xEDU) high = 0x9FU;
    if (lead == 0xF0U) low = 0x90U;
    if (lead == 0xF4U) high = 0x8FU;
  }
  return byte >= low && byte <= high;
}

// The length (1 to 4) of the valid UTF-8 sequence that starts `bytes` (of
// `size`), or 0 when none does: a stray continuation byte, an overlong form,
// a surrogate, a code point past U+10FFFF, or a sequence cut short.
inline std::size_t Utf8Length(const unsigned char* bytes, std::size_t size) noexcept {
  const std::size_t length = Utf8SequenceLength(bytes[0]);
  if (length == 0 || size < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if (!Utf8Continues(bytes[0], i, bytes[i])) return 0;
  }
  return length;
}

// Whether the valid sequence of `length` at `bytes` is a C1 control
// (U+0080 to U+009F: C2 80 to C2 9F), which is shown as `\xHH` bytes.
inline bool IsC1Control(const unsigned char* bytes, std::size_t length) noexcept {
  return length == 2 && bytes[0] == 0xC2U && bytes[1] < 0xA0U;
}

// Whether `text` is valid UTF-8 throughout.
inline bool IsValidUtf8(const std::string& text) noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8Length(bytes + i, text.size() - i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// `byte` as the four characters `\xHH` at `to`.
inline void HexEscape(char* to, unsigned char byte) noexcept {
  to[0] = '\\';
  to[1] = 'x';
  to[2] = "0123456789ABCDEF"[byte >> 4U];
  to[3] = "0123456789ABCDEF"[byte & 0xFU];
}

inline void PutHex(std::string& to, unsigned char byte) {
  char hex[4];
  HexEscape(hex, byte);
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
      if (length == 0 || IsC1Control(bytes + i, length)) {
        PutHex(to, byte);
        ++i;
      } else {
        to.append(text + i, length);
        i += length;
      }
    }
  }
}

// Appends `value` in the quoted form (see the top).
inline void AppendQuoted(std::string& to, const std::string& value) {
  to += '"';
  AppendEscaped(to, value.data(), value.size(), true);
  to += '"';
}

// `value` in the quoted form, written to `out`.
inline void WriteQuoted(std::ostream& out, const std::string& value) {
  std::string quoted;
  AppendQuoted(quoted, value);
  out.write(quoted.data(), static_cast<std::streamsize>(quoted.size()));
}

// Room for any arithmetic value as the default label writes it: a sign,
// max_digits10 digits, a point and an exponent, or the digits of the widest
// integer.
inline constexpr std::size_t kNumberChars = 64;

// Whether the default label writes T straight to characters (NumberChars);
// long double keeps the stream, since not every library formats it itself.
template <typename T>
inline constexpr bool kIsNumber = std::is_integral_v<T> ||
                                  ((std::is_same_v<T, float> ||
                                    std::is_same_v<T, double>)&&kFloatToChars);

// Writes arithmetic `value` as the top says into `to` (kNumberChars of
// room); returns the end.
template <typename T>
char* NumberChars(char* to, const T& value) noexcept {
  char* const end = to + kNumberChars;
  if constexpr (std::is_same_v<T, bool>) {
    *to = value ? '1' : '0';
    return to + 1;
  } else if constexpr (kIsByteOrCharacter<T>) {
    using Wide = std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>;
    return std::to_chars(to, end, static_cast<Wide>(value)).ptr;
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_chars(to, end, value).ptr;
  } else {
    return std::to_chars(to, end, value, std::chars_format::general,
                         std::numeric_limits<T>::max_digits10)
        .ptr;
  }
}

// T's value as the top says, for any T with operator<<. A T with none is
// refused where the writer is called (kHasDefaultLabel), with a message
// naming the label function to pass.
struct DefaultLabel {
  template <typename T>
  void operator()(std::ostream& text, const T& value) const {
    if constexpr (std::is_same_v<T, std::string>) {
      WriteQuoted(text, value);
    } else if constexpr (kIsNumber<T>) {
      char digits[kNumberChars];
      text.write(digits, NumberChars(digits, value) - digits);
    } else if constexpr (std::is_floating_point_v<T>) {
      text.precision(std::numeric_limits<T>::max_digits10);
      text << value;
    } else if constexpr (CanStream<T>::value) {
      text << value;
    }
  }
};

}  // namespace text
}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_LABELS_H_
