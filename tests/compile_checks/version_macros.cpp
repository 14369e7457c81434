// The version macros against the CMake project's version, passed in as
// PROJECT_MAJOR, PROJECT_MINOR and PROJECT_PATCH: a release that changes one
// and not the other fails to build. The library's chief header brings the
// macros in, and the preprocessor can compare them.
#include <binary_tree/binary_tree.h>

#if BINARY_TREE_VERSION_MAJOR != PROJECT_MAJOR || BINARY_TREE_VERSION_MINOR != PROJECT_MINOR || \
    BINARY_TREE_VERSION_PATCH != PROJECT_PATCH
#error "version.h says another version than the CMake project"
#endif

#if BINARY_TREE_VERSION != PROJECT_MAJOR * 10000 + PROJECT_MINOR * 100 + PROJECT_PATCH
#error "BINARY_TREE_VERSION is not MAJOR * 10000 + MINOR * 100 + PATCH"
#endif

// The combined number orders releases only while the parts stay below 100.
static_assert(BINARY_TREE_VERSION_MINOR < 100 && BINARY_TREE_VERSION_PATCH < 100,
              "a minor or patch number of 100 or more overlaps the next part");

int main() { return 0; }
