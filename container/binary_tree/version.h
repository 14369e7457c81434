/// @file
/// The library's version, for code that must know which release it is built
/// against: BINARY_TREE_VERSION_MAJOR, _MINOR and _PATCH, and
/// BINARY_TREE_VERSION, one number that orders releases
/// (MAJOR * 10000 + MINOR * 100 + PATCH: 0.1.0 is 100, 1.2.3 is 10203), for
/// `#if BINARY_TREE_VERSION >= 100`. Plain integer literals, so the
/// preprocessor can compare them. A test keeps them equal to the CMake
/// project's version, which the package and the .pc file report; what a
/// release may change is in docs/api-policy.md.
#ifndef BINARY_TREE_VERSION_H_
#define BINARY_TREE_VERSION_H_

///@{
/// The release's major, minor and patch numbers.
#define BINARY_TREE_VERSION_MAJOR 0
#define BINARY_TREE_VERSION_MINOR 1
#define BINARY_TREE_VERSION_PATCH 0
///@}

/// Minor and patch numbers stay below 100, so the number grows with every
/// release.
#define BINARY_TREE_VERSION \
  (BINARY_TREE_VERSION_MAJOR * 10000 + BINARY_TREE_VERSION_MINOR * 100 + BINARY_TREE_VERSION_PATCH)

#endif  // BINARY_TREE_VERSION_H_
