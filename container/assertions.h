// The library's debug checks: cheap preconditions checked inside operations,
// on when BINARY_TREE_ASSERTIONS is defined to non-zero, or, when it is not
// defined, unless NDEBUG is. Define BINARY_TREE_ASSERTIONS the same way in
// every translation unit of a program for one behaviour throughout.
// BINARY_TREE_DEEP_ASSERTIONS, off unless defined to non-zero, adds the
// checks that cost more than the operation: that a node handed to an
// insertion, Attach, Remove or Extract belongs to this container's tree.
#ifndef BINARY_TREE_ASSERTIONS_H_
#define BINARY_TREE_ASSERTIONS_H_

#include <cstdio>
#include <cstdlib>

namespace binary_tree::detail {

#if defined(BINARY_TREE_ASSERTIONS)
inline constexpr bool kAssertions = BINARY_TREE_ASSERTIONS != 0;
#elif defined(NDEBUG)
inline constexpr bool kAssertions = false;
#else
inline constexpr bool kAssertions = true;
#endif

#if defined(BINARY_TREE_DEEP_ASSERTIONS)
inline constexpr bool kDeepAssertions = kAssertions && BINARY_TREE_DEEP_ASSERTIONS != 0;
#else
inline constexpr bool kDeepAssertions = false;
#endif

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

}  // namespace binary_tree::detail

#endif  // BINARY_TREE_ASSERTIONS_H_
