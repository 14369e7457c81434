// Headers that pay only for what their interface needs: the chief header
// leaves <memory_resource> out (the pmr alias is in pmr.h), and the text
// forms leave out <locale> and the binary form (serialize.h); each of those
// costs a user who does not need it a large share of the header's compile
// time (bench/compile_time.py). The standard library's include guards tell
// whether a header was read; with another library the check is moot.
#include <binary_tree/binary_tree.h>

#if defined(_GLIBCXX_MEMORY_RESOURCE) || defined(_LIBCPP_MEMORY_RESOURCE)
#error "<binary_tree/binary_tree.h> includes <memory_resource>: the pmr alias belongs in pmr.h"
#endif

#include <binary_tree/difference.h>
#include <binary_tree/draw.h>
#include <binary_tree/level_order_text.h>
#include <binary_tree/text.h>

#if defined(_GLIBCXX_LOCALE) || defined(_LIBCPP_LOCALE)
#error "the text forms include <locale>: <ios> declares what they use of it"
#endif
#ifdef BINARY_TREE_SERIALIZE_H_
#error "the text forms include serialize.h, the binary form"
#endif
#if defined(_GLIBCXX_MEMORY_RESOURCE) || defined(_LIBCPP_MEMORY_RESOURCE)
#error "the text forms include <memory_resource>"
#endif

// And pmr.h brings what its alias needs.
#include <binary_tree/pmr.h>

static_assert(sizeof(binary_tree::pmr::BinaryTree<int>) > 0);

int main() { return 0; }
