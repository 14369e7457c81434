// The library's debug checks: cheap preconditions checked inside operations,
// on when BINARY_TREE_ASSERTIONS is defined to non-zero, or, when it is not
// defined, unless NDEBUG is. BINARY_TREE_DEEP_ASSERTIONS, off unless defined
// to non-zero, adds the checks that cost more than the operation: that a
// node handed to an insertion, Remove or Extract belongs to this container's
// tree. Translation units of one program may differ in these switches
// (detail/config.h keys the symbols to the mode).
#ifndef BINARY_TREE_DETAIL_ASSERTIONS_H_
#define BINARY_TREE_DETAIL_ASSERTIONS_H_

#include <cstdio>
#include <cstdlib>

#include "binary_tree/detail/config.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

inline constexpr bool kAssertions = BINARY_TREE_ASSERTIONS_ON != 0;
inline constexpr bool kDeepAssertions = BINARY_TREE_DEEP_ASSERTIONS_ON != 0;

[[noreturn]] inline void AssertionFailed(const char* message) noexcept {
  std::fprintf(stderr, "binary_tree: assertion failed: %s\n", message);
  std::abort();
}

// Aborts with `message` when checks are on and `condition` is false. With
// checks off the result is ignored, and a condition free of side effects
// optimises away; a condition that may cost more belongs inside
// `if constexpr (kAssertions)` at the call.
inline void Expects(bool condition, const char* message) noexcept {
  if constexpr (kAssertions) {
    if (!condition) AssertionFailed(message);
  } else {
    (void)condition;
    (void)message;
  }
}

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_ASSERTIONS_H_
