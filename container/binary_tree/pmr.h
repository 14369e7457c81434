/// @file
/// binary_tree::pmr::BinaryTree: a BinaryTree whose nodes, and the values
/// that take an allocator, come from a std::pmr::memory_resource. Include it
/// where you use the alias: the chief header leaves it (and
/// `<memory_resource>`) out. libc++ before 16 has no `<memory_resource>`.
/// A tree on a pmr allocator needs this header (the chief header stops
/// with a message without it). A whole tree of trivially destructible
/// values on exactly a std::pmr::monotonic_buffer_resource is released
/// without a walk (its deallocations do nothing); any other resource, a
/// class derived from that one included, gets every node back.
#ifndef BINARY_TREE_PMR_H_
#define BINARY_TREE_PMR_H_

#include <memory_resource>
#include <typeinfo>

#include "binary_tree/binary_tree.h"
#include "binary_tree/detail/config.h"
#include "binary_tree/detail/wink_out.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace pmr {

template <typename T>
using BinaryTree = binary_tree::BinaryTree<T, std::pmr::polymorphic_allocator<T>>;

}  // namespace pmr

namespace detail {
// A monotonic resource's deallocate has no effect; a class derived from it
// may give it one, so only the resource's exact type counts. Without RTTI
// nothing can tell, and every tree walks.
template <typename T>
struct PolymorphicDeallocation<std::pmr::polymorphic_allocator<T>> {
  static bool DoesNothing(const std::pmr::polymorphic_allocator<T>& allocator) noexcept {
#if defined(__cpp_rtti) || defined(__GXX_RTTI)
    return typeid(*allocator.resource()) == typeid(std::pmr::monotonic_buffer_resource);
#else
    (void)allocator;
    return false;
#endif
  }
};
}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_PMR_H_
