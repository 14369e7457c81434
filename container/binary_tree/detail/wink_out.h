// Whether a whole tree may be forgotten instead of released node by node
// ("winking out"): when its nodes have no destructor to run and the
// allocator's deallocation has no effect, as a monotonic resource's has not
// (its memory goes back only when the resource goes), the walk that gives
// each node back would do nothing but read the tree. pmr.h says so for a
// std::pmr::polymorphic_allocator on exactly a
// std::pmr::monotonic_buffer_resource; every other allocator walks.
#ifndef BINARY_TREE_DETAIL_WINK_OUT_H_
#define BINARY_TREE_DETAIL_WINK_OUT_H_

#include <type_traits>

#include "binary_tree/detail/config.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// Whether giving a node back to `allocator` has no effect; specialised
// where an allocator can tell.
template <typename Allocator>
struct DeallocationDoesNothing {
  static bool For(const Allocator& /*allocator*/) noexcept { return false; }
};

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
