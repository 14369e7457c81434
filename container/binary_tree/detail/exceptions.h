// Failure reporting that works with exceptions and without them
// (-fno-exceptions). With exceptions the library throws, and undoes what a
// failed step began, as each operation documents. Without them a failure the
// library would throw for ends the program with a message on stderr, as the
// standard library does in that mode; an allocator that cannot throw there
// ends the program itself.
#ifndef BINARY_TREE_DETAIL_EXCEPTIONS_H_
#define BINARY_TREE_DETAIL_EXCEPTIONS_H_

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "binary_tree/detail/config.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// Runs `step` and returns what it returns; if it throws, runs `undo` and
// lets the exception go on. Without exceptions nothing leaves `step` but its
// result, so `undo` never runs.
template <typename Step, typename Undo>
decltype(auto) UndoingOnThrow(Step&& step, Undo&& undo) {
#if BINARY_TREE_EXCEPTIONS_ON
  try {
    return std::forward<Step>(step)();
  } catch (...) {
    std::forward<Undo>(undo)();
    throw;
  }
#else
  (void)undo;
  return std::forward<Step>(step)();
#endif
}

// Runs `step`; if it throws, runs `handle` inside the handler, where a
// plain `throw;` passes the exception on (for the stream functions that
// throw again only when the stream's exceptions() asks). Without exceptions
// `handle` never runs.
template <typename Step, typename Handle>
void HandlingThrow(Step&& step, Handle&& handle) {
#if BINARY_TREE_EXCEPTIONS_ON
  try {
    std::forward<Step>(step)();
  } catch (...) {
    std::forward<Handle>(handle)();
  }
#else
  (void)handle;
  std::forward<Step>(step)();
#endif
}

// Runs `step` and returns what it returns; an exception of type E that it
// throws is handed to `translate`, which throws another in its place.
// Without exceptions nothing leaves `step` but its result.
template <typename E, typename Step, typename Translate>
decltype(auto) TranslatingThrow(Step&& step, Translate&& translate) {
#if BINARY_TREE_EXCEPTIONS_ON
  try {
    return std::forward<Step>(step)();
  } catch (const E& error) {
    std::forward<Translate>(translate)(error);
    throw;  // for a `translate` that did not throw
  }
#else
  (void)translate;
  return std::forward<Step>(step)();
#endif
}

// Inside a handler of HandlingThrow: throws the exception being handled
// again. Without exceptions no handler runs, so this is never reached.
[[noreturn]] inline void RethrowCurrent() {
#if BINARY_TREE_EXCEPTIONS_ON
  throw;
#else
  std::abort();
#endif
}

// std::length_error with `message`; without exceptions, the message and
// std::abort.
[[noreturn]] inline void ThrowLengthError(const char* message) {
#if BINARY_TREE_EXCEPTIONS_ON
  throw std::length_error(message);
#else
  std::fprintf(stderr, "%s\n", message);
  std::abort();
#endif
}

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_EXCEPTIONS_H_
