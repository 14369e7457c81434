/// @file
/// binary_tree::pmr::BinaryTree: a BinaryTree whose nodes, and the values
/// that take an allocator, come from a std::pmr::memory_resource. Include it
/// where you use the alias: the chief header leaves it (and
/// `<memory_resource>`) out. libc++ before 16 has no `<memory_resource>`.
#ifndef BINARY_TREE_PMR_H_
#define BINARY_TREE_PMR_H_

#include <memory_resource>

#include "binary_tree/binary_tree.h"
#include "binary_tree/detail/config.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace pmr {

template <typename T>
using BinaryTree = binary_tree::BinaryTree<T, std::pmr::polymorphic_allocator<T>>;

}  // namespace pmr
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_PMR_H_
