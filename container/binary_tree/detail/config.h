// The library's build modes (debug checks, exceptions), and the namespace
// that keys every symbol to the mode it was compiled in.
//
// BINARY_TREE_ASSERTIONS (0 or 1; when undefined, 1 unless NDEBUG is defined)
// turns the debug checks on; BINARY_TREE_DEEP_ASSERTIONS (0 or 1, default 0)
// adds the checks that cost more than the operation they guard. Both are
// read by inline functions, so translation units built in different modes
// would otherwise define the same symbols differently, and the linker would
// keep one of them for the whole program. Everything the library declares
// therefore lives in an inline namespace named after the mode: a program may
// mix modes, each translation unit getting the behaviour it was built with,
// and a tree handed between translation units of different modes is a link
// error rather than a silent change of behaviour.
#ifndef BINARY_TREE_DETAIL_CONFIG_H_
#define BINARY_TREE_DETAIL_CONFIG_H_

#if defined(BINARY_TREE_ASSERTIONS)
#if BINARY_TREE_ASSERTIONS
#define BINARY_TREE_ASSERTIONS_ON 1
#else
#define BINARY_TREE_ASSERTIONS_ON 0
#endif
#elif defined(NDEBUG)
#define BINARY_TREE_ASSERTIONS_ON 0
#else
#define BINARY_TREE_ASSERTIONS_ON 1
#endif

#if BINARY_TREE_ASSERTIONS_ON && defined(BINARY_TREE_DEEP_ASSERTIONS)
#if BINARY_TREE_DEEP_ASSERTIONS
#define BINARY_TREE_DEEP_ASSERTIONS_ON 1
#endif
#endif
#ifndef BINARY_TREE_DEEP_ASSERTIONS_ON
#define BINARY_TREE_DEEP_ASSERTIONS_ON 0
#endif

// Whether the translation unit is built with exceptions; without them
// (-fno-exceptions) the failures the library would throw for end the
// program (detail/exceptions.h), so that mode is keyed too.
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS) || defined(_CPPUNWIND)
#define BINARY_TREE_EXCEPTIONS_ON 1
#else
#define BINARY_TREE_EXCEPTIONS_ON 0
#endif

#if BINARY_TREE_EXCEPTIONS_ON
#if BINARY_TREE_DEEP_ASSERTIONS_ON
#define BINARY_TREE_MODE_NAMESPACE deep_checked
#elif BINARY_TREE_ASSERTIONS_ON
#define BINARY_TREE_MODE_NAMESPACE checked
#else
#define BINARY_TREE_MODE_NAMESPACE unchecked
#endif
#else
#if BINARY_TREE_DEEP_ASSERTIONS_ON
#define BINARY_TREE_MODE_NAMESPACE deep_checked_no_exceptions
#elif BINARY_TREE_ASSERTIONS_ON
#define BINARY_TREE_MODE_NAMESPACE checked_no_exceptions
#else
#define BINARY_TREE_MODE_NAMESPACE unchecked_no_exceptions
#endif
#endif

// Opens and closes namespace binary_tree with its mode namespace inside:
// binary_tree::X names binary_tree::<mode>::X.
#define BINARY_TREE_NAMESPACE_BEGIN \
  namespace binary_tree {           \
  inline namespace BINARY_TREE_MODE_NAMESPACE {
#define BINARY_TREE_NAMESPACE_END \
  }                               \
  }

#endif  // BINARY_TREE_DETAIL_CONFIG_H_
