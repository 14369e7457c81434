/// @file
/// Formatting a BinaryTree of any summary policy with fmt (an optional
/// dependency: CMake's find_package(fmt), Debian's libfmt-dev; without it
/// this header does not compile, and says so), and with std::format where
/// the standard library has `<format>`.
///
/// @code
///   fmt::format("{}", tree)    // the bracket form, whole (text.h)
///   fmt::format("{:d}", tree)  // the drawing (draw.h), default options
///   fmt::format("{:l}", tree)  // the level-order list (level_order_text.h)
/// @endcode
///
/// Values are shown as those writers show them by default, so T needs what
/// they need (labels.h): a T without operator<< does not compile. Any other format specifier is a
/// format error. Each formatting writes the form to a string first, then to the output.
#ifndef BINARY_TREE_FMT_H_
#define BINARY_TREE_FMT_H_

#if !__has_include(<fmt/format.h>)
#error \
    "<binary_tree/fmt.h> needs fmt: install it (Debian: libfmt-dev) and link fmt::fmt (find_package(fmt))"
#endif

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "binary_tree/binary_tree.h"
#include "binary_tree/draw.h"
#include "binary_tree/level_order_text.h"
#include "binary_tree/text.h"

#if __has_include(<version>)
#include <version>
#endif
#if defined(__cpp_lib_format) && __cpp_lib_format >= 201907L
#include <format>
/// 1 where the standard library has std::format: then std::formatter of a
/// tree is defined too; 0 otherwise.
#define BINARY_TREE_HAVE_STD_FORMAT 1
#else
/// 1 where the standard library has std::format: then std::formatter of a
/// tree is defined too; 0 otherwise.
#define BINARY_TREE_HAVE_STD_FORMAT 0
#endif

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {
namespace text {

/// One of the three forms, by its format specifier's letter: 't' (none given), 'd'
/// or 'l'.
template <typename T, typename A, typename S>
std::string FormOf(const BinaryTree<T, A, S>& tree, char form) {
  std::ostringstream out;
  if (form == 'd') {
    Draw(out, tree);
  } else if (form == 'l') {
    WriteLevelOrder(out, tree);
  } else {
    WriteText(out, tree);
  }
  return out.str();
}

/// The form a format specifier names, and where it ends; `at` is past the
/// end when the specifier is not one of "", "d" and "l".
template <typename Iterator>
constexpr Iterator ParseForm(Iterator at, Iterator end, char& form) {
  form = 't';
  if (at != end && (*at == 'd' || *at == 'l')) form = *at++;
  return at;
}

}  // namespace text
}  // namespace detail
BINARY_TREE_NAMESPACE_END

namespace fmt {

/// fmt's formatter of a tree: `{}` the bracket form, `{:d}` the drawing,
/// `{:l}` the level-order list.
template <typename T, typename A, typename S>
struct formatter<binary_tree::BinaryTree<T, A, S>> {
  char form = 't';  ///< the form asked for: 't', 'd' or 'l'

  /// Reads the form; any other is a fmt::format_error.
  constexpr auto parse(format_parse_context& context) -> decltype(context.begin()) {
    const auto* at = binary_tree::detail::text::ParseForm(context.begin(), context.end(), form);
    if (at != context.end() && *at != '}') {
      // fmt's own way to report a format error, with exceptions or without.
      FMT_THROW(format_error("a BinaryTree takes {}, {:d} (drawn) or {:l} (level order)"));
    }
    return at;
  }

  /// Writes the tree in the form read.
  template <typename FormatContext>
  auto format(const binary_tree::BinaryTree<T, A, S>& tree, FormatContext& context) const
      -> decltype(context.out()) {
    const std::string text = binary_tree::detail::text::FormOf(tree, form);
    return std::copy(text.begin(), text.end(), context.out());
  }
};

}  // namespace fmt

#if BINARY_TREE_HAVE_STD_FORMAT
template <typename T, typename A, typename S>
struct std::formatter<binary_tree::BinaryTree<T, A, S>> {
  char form = 't';

  constexpr auto parse(std::format_parse_context& context) {
    auto at = binary_tree::detail::text::ParseForm(context.begin(), context.end(), form);
    if (at != context.end() && *at != '}') {
#if BINARY_TREE_EXCEPTIONS_ON
      throw std::format_error("a BinaryTree takes {}, {:d} (drawn) or {:l} (level order)");
#else
      std::fprintf(stderr, "a BinaryTree takes {}, {:d} (drawn) or {:l} (level order)\n");
      std::abort();
#endif
    }
    return at;
  }

  template <typename FormatContext>
  auto format(const binary_tree::BinaryTree<T, A, S>& tree, FormatContext& context) const {
    const std::string text = binary_tree::detail::text::FormOf(tree, form);
    return std::copy(text.begin(), text.end(), context.out());
  }
};
#endif

#endif  // BINARY_TREE_FMT_H_
