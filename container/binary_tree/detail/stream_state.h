// What the binary form (serialize.h) and the text forms (text_io.h) both
// need of the value types and the streams, apart from either form: which
// types are characters, and setting a stream's state without the exception
// its mask may ask for.
#ifndef BINARY_TREE_DETAIL_STREAM_STATE_H_
#define BINARY_TREE_DETAIL_STREAM_STATE_H_

#include <ios>
#include <type_traits>

#include "binary_tree/detail/config.h"
#include "binary_tree/detail/exceptions.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {
namespace format {

template <typename T>
inline constexpr bool kIsCharacter = std::is_same_v<T, char> || std::is_same_v<T, wchar_t> ||
#if defined(__cpp_char8_t)
                                     std::is_same_v<T, char8_t> ||
#endif
                                     std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;

/// Sets `state` on `stream` without the exception its exceptions() mask may
/// ask for: the error on its way out is the one to report.
inline void SetStateQuietly(std::ios& stream, std::ios::iostate state) noexcept {
  HandlingThrow([&] { stream.setstate(state); }, [] {});
}

}  // namespace format
}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_STREAM_STATE_H_
