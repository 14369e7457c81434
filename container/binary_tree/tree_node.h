/// @file
/// TreeNode: one element of a BinaryTree, linked to its two children and its
/// parent. A node is a plain record: it owns nothing, not even its children.
/// It runs no debug check and catches nothing, so it is the same type in
/// every build mode (binary_tree::TreeNode, outside the mode namespace of
/// detail/config.h), and so are the helpers its constructors call.
#ifndef BINARY_TREE_TREE_NODE_H_
#define BINARY_TREE_TREE_NODE_H_

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace binary_tree {
/// Not `detail`: that name belongs to the mode namespace's helpers.
namespace record_detail {

///@{
/// Uses-allocator construction ([allocator.uses.construction]) of a T from
/// `args`: `allocator` is added the way T takes it (leading with
/// std::allocator_arg, or trailing) when T uses such an allocator, and handed
/// on to both members of a std::pair (nested pairs too), which take none
/// themselves: what C++20's std::make_obj_using_allocator does, written out
/// so that one body serves C++17 and C++20 alike (one name, one definition,
/// whichever standard each translation unit is built with).
template <typename T>
struct IsPair : std::false_type {};
template <typename A, typename B>
struct IsPair<std::pair<A, B> > : std::true_type {};
///@}

/// The arguments to construct a T with, `allocator` added, as a tuple that
/// refers to `args` (std::uses_allocator_construction_args in C++20).
template <typename T, typename Alloc, typename... Args>
auto UsesAllocatorArgs(const Alloc& allocator, Args&&... args);

///@{
/// A pair is built piecewise from each member's own arguments.
template <typename Pair, typename Alloc, typename First, typename Second>
auto PairArgs(const Alloc& allocator, std::piecewise_construct_t, First&& first, Second&& second) {
  return std::make_tuple(std::piecewise_construct,
                         std::apply(
                             [&allocator](auto&&... of_first) {
                               return UsesAllocatorArgs<typename Pair::first_type>(
                                   allocator, std::forward<decltype(of_first)>(of_first)...);
                             },
                             std::forward<First>(first)),
                         std::apply(
                             [&allocator](auto&&... of_second) {
                               return UsesAllocatorArgs<typename Pair::second_type>(
                                   allocator, std::forward<decltype(of_second)>(of_second)...);
                             },
                             std::forward<Second>(second)));
}
template <typename Pair, typename Alloc>
auto PairArgs(const Alloc& allocator) {
  return PairArgs<Pair>(allocator, std::piecewise_construct, std::tuple<>(), std::tuple<>());
}
template <typename Pair, typename Alloc, typename U, typename V>
auto PairArgs(const Alloc& allocator, U&& first, V&& second) {
  return PairArgs<Pair>(allocator, std::piecewise_construct,
                        std::forward_as_tuple(std::forward<U>(first)),
                        std::forward_as_tuple(std::forward<V>(second)));
}
template <typename Pair, typename Alloc, typename U, typename V>
auto PairArgs(const Alloc& allocator, std::pair<U, V>& other) {
  return PairArgs<Pair>(allocator, std::piecewise_construct, std::forward_as_tuple(other.first),
                        std::forward_as_tuple(other.second));
}
template <typename Pair, typename Alloc, typename U, typename V>
auto PairArgs(const Alloc& allocator, const std::pair<U, V>& other) {
  return PairArgs<Pair>(allocator, std::piecewise_construct, std::forward_as_tuple(other.first),
                        std::forward_as_tuple(other.second));
}
template <typename Pair, typename Alloc, typename U, typename V>
auto PairArgs(const Alloc& allocator, std::pair<U, V>&& other) {
  return PairArgs<Pair>(allocator, std::piecewise_construct,
                        std::forward_as_tuple(std::forward<U>(other.first)),
                        std::forward_as_tuple(std::forward<V>(other.second)));
}
///@}

template <typename T, typename Alloc, typename... Args>
auto UsesAllocatorArgs(const Alloc& allocator, Args&&... args) {
  using Value = std::remove_cv_t<T>;
  if constexpr (IsPair<Value>::value) {
    return PairArgs<Value>(allocator, std::forward<Args>(args)...);
  } else if constexpr (!std::uses_allocator_v<Value, Alloc>) {
    (void)allocator;
    return std::forward_as_tuple(std::forward<Args>(args)...);
  } else if constexpr (std::is_constructible_v<T, std::allocator_arg_t, const Alloc&, Args...>) {
    return std::tuple<std::allocator_arg_t, const Alloc&, Args&&...>(std::allocator_arg, allocator,
                                                                     std::forward<Args>(args)...);
  } else {
    static_assert(std::is_constructible_v<T, Args..., const Alloc&>,
                  "a value that uses the allocator must take it, leading or trailing");
    return std::tuple<Args&&..., const Alloc&>(std::forward<Args>(args)..., allocator);
  }
}

template <typename T, typename Alloc, typename... Args>
T MakeUsingAllocator(const Alloc& allocator, Args&&... args) {
  return std::make_from_tuple<T>(UsesAllocatorArgs<T>(allocator, std::forward<Args>(args)...));
}

}  // namespace record_detail

/// One element of a BinaryTree: a value linked to its two children and its parent. A plain record:
/// it owns nothing, not even its children.
template <typename T>
class TreeNode {
 public:
  ///@{
  /// Value-initialises `value` (zero for a scalar T); the creator writes it
  /// next. Needs a default-constructible T.
  TreeNode() = default;
  explicit TreeNode(const T& initial) : value(initial) {}
  explicit TreeNode(T&& initial) : value(std::move(initial)) {}
  ///@}
  /// Constructs `value` in place from `args`.
  template <typename... Args>
  explicit TreeNode(std::in_place_t, Args&&... args) : value(std::forward<Args>(args)...) {}
  ///@{
  /// The same by uses-allocator construction: `allocator` is handed on to
  /// `value` when T takes one, and to the members of a std::pair. An
  /// allocator whose construct passes itself on
  /// (std::pmr::polymorphic_allocator) calls these, so the values of a pmr
  /// tree allocate from the tree's resource too. Each constructor above has
  /// such a twin.
  template <typename Alloc, typename... Args>
  TreeNode(std::allocator_arg_t, const Alloc& allocator, std::in_place_t, Args&&... args)
      : value(record_detail::MakeUsingAllocator<T>(allocator, std::forward<Args>(args)...)) {}
  template <typename Alloc>
  TreeNode(std::allocator_arg_t, const Alloc& allocator)
      : value(record_detail::MakeUsingAllocator<T>(allocator)) {}
  template <typename Alloc>
  TreeNode(std::allocator_arg_t, const Alloc& allocator, const T& initial)
      : value(record_detail::MakeUsingAllocator<T>(allocator, initial)) {}
  template <typename Alloc>
  TreeNode(std::allocator_arg_t, const Alloc& allocator, T&& initial)
      : value(record_detail::MakeUsingAllocator<T>(allocator, std::move(initial))) {}
  ///@}

  ///@{
  /// A node's links describe its place in one tree; a copy would claim the
  /// same children and parent without either of them knowing.
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;
  ///@}

  /// Releases nothing but the node itself, whatever its links hold: the
  /// container's removal walk releases the children.
  ~TreeNode() = default;

  ///@{
  /// First, so that a value whose construction throws leaves nothing else
  /// made: the constructors need no cleanup, with exceptions or without.
  T value{};
  TreeNode* left = nullptr;    ///< not owned
  TreeNode* right = nullptr;   ///< not owned
  TreeNode* parent = nullptr;  ///< not owned; none for the root
  ///@}
};

}  // namespace binary_tree

/// Every node takes an allocator, to hand on to its value: a value that does
/// not use one is made as it would be without (uses-allocator construction
/// leaves it alone), while a std::pair, which uses none itself, passes it to
/// its members.
template <typename T, typename Alloc>
struct std::uses_allocator<binary_tree::TreeNode<T>, Alloc> : std::true_type {};

#endif  // BINARY_TREE_TREE_NODE_H_
