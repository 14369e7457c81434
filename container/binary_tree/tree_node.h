// TreeNode: one element of a BinaryTree, linked to its two children and its
// parent. A node is a plain record: it owns nothing, not even its children.
#ifndef BINARY_TREE_TREE_NODE_H_
#define BINARY_TREE_TREE_NODE_H_

#include <memory>
#include <type_traits>
#include <utility>

#include "binary_tree/detail/config.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// A T made from `args`, with `allocator` added the way uses-allocator
// construction adds it (leading with std::allocator_arg, or trailing) when
// T uses such an allocator.
template <typename T, typename Alloc, typename... Args>
T MakeUsingAllocator(const Alloc& allocator, Args&&... args) {
  if constexpr (!std::uses_allocator_v<T, Alloc>) {
    (void)allocator;
    return T(std::forward<Args>(args)...);
  } else if constexpr (std::is_constructible_v<T, std::allocator_arg_t, const Alloc&, Args...>) {
    return T(std::allocator_arg, allocator, std::forward<Args>(args)...);
  } else {
    return T(std::forward<Args>(args)..., allocator);
  }
}

}  // namespace detail

template <typename T>
class TreeNode {
 public:
  // Value-initialises `value` (zero for a scalar T); the creator writes it
  // next. Needs a default-constructible T.
  TreeNode() = default;
  explicit TreeNode(const T& initial) : value(initial) {}
  explicit TreeNode(T&& initial) : value(std::move(initial)) {}
  // Constructs `value` in place from `args`.
  template <typename... Args>
  explicit TreeNode(std::in_place_t, Args&&... args) : value(std::forward<Args>(args)...) {}
  // The same, with `allocator` handed on to `value` by uses-allocator
  // construction when T takes one: an allocator whose construct passes
  // itself on (std::pmr::polymorphic_allocator) calls this, so the values of
  // a pmr tree allocate from the tree's resource too.
  template <typename Alloc, typename... Args>
  TreeNode(std::allocator_arg_t, const Alloc& allocator, std::in_place_t, Args&&... args)
      : value(detail::MakeUsingAllocator<T>(allocator, std::forward<Args>(args)...)) {}

  // A node's links describe its place in one tree; a copy would claim the
  // same children and parent without either of them knowing.
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;

  // Releases nothing but the node itself, whatever its links hold: the
  // container's removal walk releases the children.
  ~TreeNode() = default;

  T value{};
  TreeNode* left = nullptr;    // not owned
  TreeNode* right = nullptr;   // not owned
  TreeNode* parent = nullptr;  // not owned; none for the root
};

BINARY_TREE_NAMESPACE_END

// A node takes an allocator exactly when its value does.
template <typename T, typename Alloc>
struct std::uses_allocator<binary_tree::TreeNode<T>, Alloc> : std::uses_allocator<T, Alloc> {};

#endif  // BINARY_TREE_TREE_NODE_H_
