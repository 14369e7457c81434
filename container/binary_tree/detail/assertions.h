// The library's debug checks: cheap preconditions checked inside operations,
// on when BINARY_TREE_ASSERTIONS is defined to non-zero, or, when it is not
// defined, unless NDEBUG is. Whether a node handed to an operation belongs
// to the container's tree is checked by a climb of at most
// kMembershipClimb links, which sees a node of another tree unless it lies
// deeper than that below its root. BINARY_TREE_DEEP_ASSERTIONS, off unless
// defined to non-zero, makes that climb go all the way, which costs the
// node's depth. Translation units of one program may differ in these switches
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

// The most parent links the membership check climbs without the deep
// checks: a fixed bound, so that it costs O(1) inside O(1) operations.
inline constexpr int kMembershipClimb = 64;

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
