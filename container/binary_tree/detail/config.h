// The library's build modes (debug checks, exceptions), and the namespace
// that keys to the mode what behaves differently in each.
//
// BINARY_TREE_ASSERTIONS (0 or 1; when undefined, 1 unless NDEBUG is defined)
// turns the debug checks on; BINARY_TREE_DEEP_ASSERTIONS (0 or 1, default 0)
// adds the checks that cost more than the operation they guard; without
// exceptions (-fno-exceptions) a failure the library would throw for ends
// the program. All three are read by inline functions, so translation units
// built in different modes would otherwise define the same symbols
// differently, and the linker would keep one of them for the whole program.
//
// The identity rule: what behaves differently by mode lives in an inline
// namespace named after the mode (binary_tree::checked, unchecked,
// deep_checked, each also _no_exceptions), so each translation unit keeps
// the behaviour it was built with, and a container handed between units of
// different modes is a link error rather than a silent change of
// behaviour. That is every function and every class with code that checks
// or undoes: BinaryTree, the walks and their iterators, LinkedList (whose
// copy frees a half-made chain when an allocation throws, a path only
// builds with exceptions have), the measures. What behaves the same in
// every mode has one identity, directly in namespace binary_tree, so that
// units of different modes share it:
// - the exception types (errors.h: FormatError; detail/text_io.h:
//   TextFormatError), or a unit built with NDEBUG would throw what a unit
//   built without it cannot catch; only units with exceptions see them, so
//   their code never differs;
// - the summary records and policies (summary.h: SummaryNode, NoSummary,
//   OrderStatistics, Heights, Summaries), whose code runs no check, and the
//   plain enumerations and options (traverse.h: Visit, TraverseEvent;
//   draw.h: DrawOptions), so that a user's function taking one links
//   across units of different modes;
// - the records TreeNode and ListEntry, plain data whose constructors run
//   no check and catch nothing, and need no cleanup (TreeNode's value is
//   its first member), so the same code with exceptions or without; and the
//   uses-allocator helper TreeNode's constructors call (tree_node.h's
//   record_detail), one body for C++17 and C++20 alike.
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

// Whether the translation unit is built with exceptions (detail/exceptions.h).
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
// binary_tree::X names binary_tree::<mode>::X. What has one identity in
// every mode is declared in a plain `namespace binary_tree`.
#define BINARY_TREE_NAMESPACE_BEGIN \
  namespace binary_tree {           \
  inline namespace BINARY_TREE_MODE_NAMESPACE {
#define BINARY_TREE_NAMESPACE_END \
  }                               \
  }

#endif  // BINARY_TREE_DETAIL_CONFIG_H_
