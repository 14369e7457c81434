/// @file
/// LevelOrder: the breadth-first walk of a BinaryTree or of one of its
/// subtrees, each level left to right, top level first.
///
/// @code
///   for (auto& node : LevelOrder(tree)) node.value += 1;
///   for (const auto& node : LevelOrder(std::as_const(tree))) use(node);
/// @endcode
///
/// Unlike the depth-first walks (traversal.h), it keeps a queue: the nodes of
/// the level it is on that are still to come, and the children of the nodes
/// of that level already visited. So it is an input range whose iterators
/// refer to the walk object, which must outlive them and is move-only; and
/// stepping it can throw.
///
/// Memory and errors: the queue is two std::vectors of node pointers, together
/// at most the two widest adjacent levels, so O(widest level); the walk
/// takes O(n) time. They come from the allocator passed as the walk's second
/// argument (rebound to pointers), std::allocator when none is: never from
/// the tree's own allocator unless the caller passes it,
/// LevelOrder(tree, tree.get_allocator()). So a walk of a const tree leaves
/// the tree's allocator alone, as every const operation does: walks from
/// many threads at once are safe with a memory resource made for one thread
/// (std::pmr::unsynchronized_pool_resource), and no walk grows a resource
/// that never gives memory back (std::pmr::monotonic_buffer_resource). A
/// walk of a mutable tree does the same: the two walks of one tree differ in
/// the constness of their nodes only, not in where their memory comes from.
/// begin() allocates nothing; each step may grow a vector, and throws what the
/// allocator throws (std::bad_alloc) with the iterator still on the node it
/// was on and nothing lost, so the step can be tried again (without
/// exceptions, a failed allocation ends the program). A one-node tree and a
/// chain allocate at most one small block per vector.
///
/// While the tree changes: the queue holds nodes found but not yet visited,
/// so removing or moving nodes during the walk leaves it holding stale
/// handles. Change values only, or restart the walk (begin() again) after a
/// change of links.
#ifndef BINARY_TREE_LEVEL_ORDER_H_
#define BINARY_TREE_LEVEL_ORDER_H_

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

#include "binary_tree/detail/assertions.h"
#include "binary_tree/detail/exceptions.h"
#include "binary_tree/summary.h"
#include "binary_tree/tree_node.h"

BINARY_TREE_NAMESPACE_BEGIN

template <typename T, typename Allocator, typename Summary>
class BinaryTree;

/// One breadth-first walk: the whole tree whose root pointer it refers to
/// (read by begin()), or the subtree below a fixed top node. Owns its queue;
/// holds the nodes without owning them. `NodeT` is TreeNode<T> or
/// const TreeNode<T>; `Allocator`, the queue's, is rebound to pointers.
template <typename NodeT, typename Allocator>
class LevelOrderWalk {
  using PointerAllocator = typename std::allocator_traits<Allocator>::template rebind_alloc<NodeT*>;
  using Queue = std::vector<NodeT*, PointerAllocator>;

 public:
  /// The walk's input iterator: it refers to the walk, which holds the queue.
  class iterator {
   public:
    ///@{
    /// The standard iterator types (std::iterator_traits).
    using iterator_category = std::input_iterator_tag;
    using iterator_concept = std::input_iterator_tag;
    using value_type = std::remove_const_t<NodeT>;
    using difference_type = std::ptrdiff_t;
    using pointer = NodeT*;
    using reference = NodeT&;
    ///@}

    /// The end.
    iterator() noexcept = default;

    /// The node the iterator stands on.
    reference operator*() const noexcept {
      detail::Expects(!AtEnd(), "dereference of a walk's end");
      return *walk_->node_;
    }
    /// The node the iterator stands on, as a pointer.
    pointer operator->() const noexcept {
      detail::Expects(!AtEnd(), "dereference of a walk's end");
      return walk_->node_;
    }
    /// Throws what the queue's allocator throws; the iterator then stays on
    /// its node.
    iterator& operator++() {
      detail::Expects(!AtEnd(), "increment past a walk's end");
      walk_->Advance();
      return *this;
    }
    ///@{
    /// An input iterator's post-increment: the result dereferences to the
    /// node the iterator was on.
    class Previous {
     public:
      /// The node the iterator stands on.
      reference operator*() const noexcept { return *node_; }

     private:
      friend class iterator;
      explicit Previous(NodeT* node) noexcept : node_(node) {}
      NodeT* node_;
    };
    /// Steps onto the next node; returns the iterator as it was.
    Previous operator++(int) {
      detail::Expects(!AtEnd(), "increment past a walk's end");
      Previous before(walk_->node_);
      walk_->Advance();
      return before;
    }
    ///@}

    ///@{
    /// Equal when both are at the end, or both on one walk.
    friend bool operator==(const iterator& a, const iterator& b) noexcept {
      return a.AtEnd() ? b.AtEnd() : a.walk_ == b.walk_;
    }
    /// The negation of ==.
    friend bool operator!=(const iterator& a, const iterator& b) noexcept { return !(a == b); }
    ///@}

   private:
    friend class LevelOrderWalk;
    explicit iterator(LevelOrderWalk* walk) noexcept : walk_(walk) {}
    bool AtEnd() const noexcept { return walk_ == nullptr || walk_->node_ == nullptr; }

    LevelOrderWalk* walk_ = nullptr;  ///< not owned; none at the end
  };

  ///@{
  /// The walk of the tree whose root pointer `root` refers to, or of the
  /// subtree below `top` (none: an empty walk); the queue from `allocator`.
  static LevelOrderWalk OfTree(NodeT* const* root, const Allocator& allocator) noexcept {
    return LevelOrderWalk(root, nullptr, allocator);
  }
  static LevelOrderWalk OfSubtree(NodeT* top, const Allocator& allocator) noexcept {
    return LevelOrderWalk(nullptr, top, allocator);
  }
  ///@}

  ///@{
  /// Iterators refer to the walk and its queue: a copy would not be the same
  /// walk, and a move invalidates them.
  LevelOrderWalk(const LevelOrderWalk&) = delete;
  LevelOrderWalk& operator=(const LevelOrderWalk&) = delete;
  LevelOrderWalk(LevelOrderWalk&&) noexcept = default;
  LevelOrderWalk& operator=(LevelOrderWalk&&) noexcept(std::is_nothrow_move_assignable_v<Queue>) =
      default;
  ~LevelOrderWalk() = default;
  ///@}

  ///@{
  /// (Re)starts the walk on its top node; allocates nothing (the queue keeps
  /// the memory it has).
  iterator begin() noexcept {
    level_.clear();
    below_.clear();
    next_ = 0;
    node_ = Top();
    return iterator(this);
  }
  /// The end: past the last node.
  iterator end() noexcept { return iterator(); }
  /// Whether there is no node to visit.
  bool empty() const noexcept { return Top() == nullptr; }
  ///@}

 private:
  LevelOrderWalk(NodeT* const* root, NodeT* top, const Allocator& allocator) noexcept
      : root_(root),
        top_(top),
        level_(PointerAllocator(allocator)),
        below_(level_.get_allocator()) {}
  NodeT* Top() const noexcept { return root_ != nullptr ? *root_ : top_; }

  /// Queues the children of the node the walk is on, then moves to the next
  /// node of its level, or to the first of the level below.
  void Advance() {
    NodeT* const node = node_;
    const std::size_t queued = below_.size();
    detail::UndoingOnThrow(
        [&] {
          if (node->left != nullptr) below_.push_back(node->left);
          if (node->right != nullptr) below_.push_back(node->right);
        },
        [&] {
          if (below_.size() > queued) below_.pop_back();
        });
    if (next_ == level_.size()) {
      level_.swap(below_);
      below_.clear();
      next_ = 0;
    }
    node_ = next_ < level_.size() ? level_[next_++] : nullptr;
  }

  NodeT* const* root_ = nullptr;  ///< not owned; a container's `root`, or none
  NodeT* top_ = nullptr;          ///< not owned; used when `root_` is none
  NodeT* node_ = nullptr;         ///< not owned; the node the walk is on, none at the end
  Queue level_;                   ///< the current level; those from `next_` on are to come
  Queue below_;                   ///< the children of the current level's visited nodes
  std::size_t next_ = 0;
};

///@{
/// Top level first, each level left to right; the queue from `allocator`
/// (std::allocator unless one is passed), whether the walk is of a tree or
/// below a node handle.
template <typename T, typename A, typename S, typename QueueAllocator = std::allocator<T>>
LevelOrderWalk<typename BinaryTree<T, A, S>::Node, QueueAllocator> LevelOrder(
    BinaryTree<T, A, S>& tree, const QueueAllocator& allocator = QueueAllocator()) noexcept {
  return LevelOrderWalk<typename BinaryTree<T, A, S>::Node, QueueAllocator>::OfTree(&tree.root,
                                                                                    allocator);
}
template <typename T, typename A, typename S, typename QueueAllocator = std::allocator<T>>
LevelOrderWalk<const typename BinaryTree<T, A, S>::Node, QueueAllocator> LevelOrder(
    const BinaryTree<T, A, S>& tree, const QueueAllocator& allocator = QueueAllocator()) noexcept {
  return LevelOrderWalk<const typename BinaryTree<T, A, S>::Node, QueueAllocator>::OfTree(
      &tree.root, allocator);
}
///@}
/// `top` is a TreeNode or a SummaryNode, const or not.
template <typename N, typename QueueAllocator = std::allocator<detail::ValueOf<N>>,
          detail::IfNode<N> = 0>
LevelOrderWalk<N, QueueAllocator> LevelOrder(
    N* top, const QueueAllocator& allocator = QueueAllocator()) noexcept {
  return LevelOrderWalk<N, QueueAllocator>::OfSubtree(top, allocator);
}

/// A walk of a temporary container would outlive its nodes.
template <typename T, typename A, typename S, typename QueueAllocator = std::allocator<T>>
void LevelOrder(const BinaryTree<T, A, S>&&, const QueueAllocator& = QueueAllocator()) = delete;

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_LEVEL_ORDER_H_
