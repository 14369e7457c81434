// Whether a whole tree may be forgotten instead of released node by node
// ("winking out"): when its nodes have no destructor to run and the
// allocator's deallocation has no effect, as a monotonic resource's has not
// (its memory goes back only when the resource goes), the walk that gives
// each node back would do nothing but read the tree. A
// std::pmr::polymorphic_allocator on exactly a
// std::pmr::monotonic_buffer_resource is such an allocator; every other
// allocator walks.
//
// Every unit sees the same answer for a pmr tree: the specialisation below is
// declared here, through <vector>'s declaration of polymorphic_allocator, and
// its answer is defined in pmr.h, which a tree on that allocator includes (a
// unit that does not fails to compile, naming pmr.h, instead of silently
// choosing otherwise).
#ifndef BINARY_TREE_DETAIL_WINK_OUT_H_
#define BINARY_TREE_DETAIL_WINK_OUT_H_

#include <type_traits>
#include <vector>

#include "binary_tree/detail/config.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// Whether giving a node back to `allocator` has no effect; specialised
// where an allocator can tell.
template <typename Allocator>
struct DeallocationDoesNothing {
  static bool For(const Allocator& /*allocator*/) noexcept { return false; }
};

#if __has_include(<memory_resource>)
// Defined in pmr.h: whether a polymorphic allocator's resource is exactly a
// monotonic one.
template <typename Allocator>
struct PolymorphicDeallocation;

// Whether pmr.h has defined the answer (a false one stops the build).
template <typename Allocator, typename = void>
struct PmrHeaderIncluded : std::false_type {};
template <typename Allocator>
struct PmrHeaderIncluded<Allocator,
                         std::void_t<decltype(sizeof(PolymorphicDeallocation<Allocator>))> >
    : std::true_type {};

template <typename T>
struct DeallocationDoesNothing<std::pmr::polymorphic_allocator<T> > {
  template <typename Allocator>
  static bool For(const Allocator& allocator) noexcept {
    static_assert(PmrHeaderIncluded<Allocator>::value,
                  "a BinaryTree on std::pmr::polymorphic_allocator needs <binary_tree/pmr.h>");
    return PolymorphicDeallocation<Allocator>::DoesNothing(allocator);
  }
};
#endif

// Whether releasing a whole tree of `Node`s from `allocator` may skip the
// walk.
template <typename Node, typename Allocator>
bool MayWinkOut(const Allocator& allocator) noexcept {
  if constexpr (std::is_trivially_destructible_v<Node>) {
    return DeallocationDoesNothing<Allocator>::For(allocator);
  } else {
    return false;
  }
}

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_WINK_OUT_H_
