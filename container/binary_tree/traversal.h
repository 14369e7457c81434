// Pre-order, in-order and post-order walks of a BinaryTree or of one of its
// subtrees, as iterator ranges for a range-based `for`, built on the parent
// links: constant stack at any depth, no allocation, nothing that throws.
//
//   for (auto& node : PreOrder(tree)) node.value += 1;      // TreeNode<T>&
//   for (const auto& node : InOrder(std::as_const(tree)))   // const TreeNode<T>&
//   for (auto& node : PostOrder(tree.LeftChild(tree.root)))  // that subtree only
//
// A walk yields the nodes themselves, not only their values: `node.value` is
// the value and `&node` is the handle that InsertLeft, InsertRight and Remove
// take. Walking a const tree (or from a const node) yields const nodes.
//
// To visit every node of a walk, ForEach is faster than a range-based `for`:
//   ForEach(InOrder(tree), [](auto& node) { node.value += 1; });
// It keeps a bounded record of the way back, as a recursion would, where an
// iterator (as cheap to copy as a pointer pair) climbs through the parent
// links after each subtree.
//
// A walk of a subtree visits its top node and its descendants only; it never
// climbs above the top. A walk from a null node handle is empty. Walks never
// change `current` or `count`.
//
// In-order iterators are bidirectional: `--it` steps back, and from a walk's
// end() onto its last node, as std::set's do (so std::prev(walk.end()) and
// std::make_reverse_iterator work); pre- and post-order ones are forward.
// `walk.iterator_to(node)` is the iterator of any walk standing on a node
// of its subtree, O(1): `tree.Erase(PreOrder(tree).iterator_to(node))`.
// Navigation from a node without a walk (Next, Prev, Ancestors,
// LowestCommonAncestor) is in navigation.h, the Euler tour in traverse.h.
//
// Compiled as C++20, every walk is a std::ranges::view and a borrowed range
// (its iterators refer to nodes, never to the range object), so it composes
// with std::views and the range algorithms:
//   auto it = std::ranges::find_if(PreOrder(tree), [](auto& n) { return n.value > 2; });
//
// Iterators and ranges held while the container changes:
// - An iterator refers to one node and to the top of its walk, not to the
//   container. Each step reads the links as they are at that moment, so a
//   walk stays valid across changes that keep its node and top alive.
// - CreateRoot on a container that holds a tree releases every node: all
//   iterators on them, and ranges over their subtrees, become invalid. On an
//   empty container there is nothing to invalidate.
// - InsertLeft, InsertRight: every iterator stays valid. Inserting a leaf
//   keeps the relative order of the other nodes in all three orders, so a
//   walk in progress still visits each earlier node once, and visits the new
//   node exactly when it comes after the iterator's position (in pre-order,
//   a left child inserted under the node just reached is visited next, a
//   right child after that node's left subtree).
// - Remove(node): iterators on the removed nodes become invalid (only
//   assignment and destruction remain allowed); all others stay valid and
//   continue in the pruned tree. To remove nodes during a walk, walk in
//   post-order and step past a node before removing it: the next node in
//   post-order never lies in the removed subtree.
//       for (auto it = begin(walk); it != end(walk);) {
//         auto& node = *it++;
//         if (Unwanted(node)) tree.Remove(&node);
//       }
//   In any order, tree.erase(it) removes the node the iterator is on (with
//   its subtree) and returns the iterator on the next node outside it.
// - Move construction and move assignment hand the nodes to the other
//   container: iterators on them stay valid and now walk that container's
//   tree. Move assignment then releases the nodes the destination held
//   (after taking the source's, which may live inside them), invalidating
//   iterators on those. Between unequal allocators that do not
//   propagate, the values move into new nodes instead and the source's
//   nodes are released: iterators on them become invalid.
// - Destruction releases every node: all iterators on them become invalid.
// - RotateLeft, RotateRight, Extract: every iterator stays valid, and a
//   walk in progress follows the links as they now are, by this rule: a
//   step climbs no higher than the walk's top, and a step that would climb
//   from a node with no parent ends the walk instead. So a walk whose node
//   a rotation has moved out from under its top goes on until its climb
//   reaches the top of the tree and ends there; a walk on a node that
//   Extract cut out (or below it) goes on in the cut subtree and ends at its
//   top. Such a walk may skip or repeat nodes, but never leaves the trees
//   its nodes are in. The README's "Walks held while the tree changes"
//   gives the same rule; the step functions (detail/walk_steps.h) point
//   here.
// - AttachLeft/AttachRight move nodes between containers: iterators on
//   them stay valid and walk the tree the nodes are now in (a walk whose
//   top was the attached root never climbs above it).
// - Parent, LeftChild, RightChild, Verify, == and the measures only read.
// - A range over a whole tree refers to the container and reads `root` each
//   time begin() is called, so it stays usable as long as the container
//   lives, whatever the operations in between; a range over a subtree holds
//   its top node and is usable while that node lives.
// - Links edited by hand during a walk: the walk follows whatever links it
//   finds, and may then skip or repeat nodes. A walk over links that form a
//   cycle does not end; Verify() detects such trees.
#ifndef BINARY_TREE_TRAVERSAL_H_
#define BINARY_TREE_TRAVERSAL_H_

#include <cstddef>
#include <iterator>
#include <type_traits>

#include "binary_tree/detail/assertions.h"
#include "binary_tree/detail/walk_steps.h"
#include "binary_tree/detail/walker.h"
#include "binary_tree/summary.h"
#include "binary_tree/tree_node.h"

#if __cplusplus >= 202002L
#include <ranges>
#endif

BINARY_TREE_NAMESPACE_BEGIN

template <typename T, typename Allocator, typename Summary>
class BinaryTree;

// An iterator over the nodes of one walk: bidirectional for an order that
// walks backwards (in-order), forward for the others. Holds, without owning,
// the node it is on (none at the end) and the top of the walk, which is how
// `--` on the end finds the last node. `NodeT` is TreeNode<T> or const
// TreeNode<T> (or any node record with left, right and parent links);
// `Steps` is one of the orders of walk_steps.h.
template <typename NodeT, typename Steps>
class TreeIterator {
  using Category = std::conditional_t<detail::kBackwards<Steps>, std::bidirectional_iterator_tag,
                                      std::forward_iterator_tag>;

 public:
  using iterator_category = Category;
  using iterator_concept = Category;
  using value_type = std::remove_const_t<NodeT>;
  using difference_type = std::ptrdiff_t;
  using pointer = NodeT*;
  using reference = NodeT&;

  // The end of every walk of this order (equal to any walk's end; `--` on
  // it is not allowed, as it knows no walk).
  TreeIterator() noexcept = default;

  // The walk below `top` (none: an empty walk), on its first node.
  static TreeIterator Begin(NodeT* top) noexcept { return TreeIterator(Steps::First(top), top); }

  // A walk over mutable nodes converts, implicitly as a pointer would, to the
  // same walk over const nodes.
  template <typename Other, typename = std::enable_if_t<std::is_same_v<const Other, NodeT> &&
                                                        !std::is_same_v<Other, NodeT>>>
  TreeIterator(const TreeIterator<Other, Steps>& other) noexcept
      : node_(other.node_), top_(other.top_) {}

  reference operator*() const noexcept {
    detail::Expects(node_ != nullptr, "dereference of a walk's end");
    return *node_;
  }
  pointer operator->() const noexcept {
    detail::Expects(node_ != nullptr, "dereference of a walk's end");
    return node_;
  }

  TreeIterator& operator++() noexcept {
    detail::Expects(node_ != nullptr, "increment past a walk's end");
    node_ = Steps::Next(node_, top_);
    return *this;
  }
  TreeIterator operator++(int) noexcept {
    TreeIterator before = *this;
    ++*this;
    return before;
  }

  // Backwards, in an order that walks backwards: from the end onto the
  // last node (as std::set's iterators do), from any other node onto the
  // one before it. O(height) worst, O(1) amortised over a whole walk.
  // Before the first node is a debug check, as is the end of an empty walk
  // or of a default-constructed iterator.
  template <typename S = Steps, typename = std::enable_if_t<detail::kBackwards<S>>>
  TreeIterator& operator--() noexcept {
    if (node_ == nullptr) {
      detail::Expects(top_ != nullptr, "decrement of an empty walk's end");
      node_ = S::Last(top_);
    } else {
      node_ = S::Prev(node_, top_);
      detail::Expects(node_ != nullptr, "decrement before a walk's first node");
    }
    return *this;
  }
  template <typename S = Steps, typename = std::enable_if_t<detail::kBackwards<S>>>
  TreeIterator operator--(int) noexcept {
    TreeIterator before = *this;
    --*this;
    return before;
  }

  friend bool operator==(const TreeIterator& a, const TreeIterator& b) noexcept {
    return a.node_ == b.node_;
  }
  friend bool operator!=(const TreeIterator& a, const TreeIterator& b) noexcept {
    return a.node_ != b.node_;
  }

 private:
  template <typename, typename>
  friend class TreeIterator;
  // erase reads and makes iterators of its own walks.
  template <typename, typename, typename>
  friend class BinaryTree;
  template <typename, typename>
  friend class TreeWalk;

  TreeIterator(NodeT* node, NodeT* top) noexcept : node_(node), top_(top) {}

  NodeT* node_ = nullptr;  // not owned; none at the end
  NodeT* top_ = nullptr;   // not owned; the walk never climbs above it
};

// One walk, as a range: either of a whole tree, through a pointer to the
// container's `root` that begin() reads, or of the subtree below a fixed
// top node. Owns nothing; a default-constructed walk is empty.
template <typename NodeT, typename Steps>
class TreeWalk;

template <typename NodeT, typename Steps, typename F>
F ForEach(TreeWalk<NodeT, Steps> walk, F f);

template <typename NodeT, typename Steps>
class TreeWalk {
 public:
  using iterator = TreeIterator<NodeT, Steps>;
  using const_iterator = TreeIterator<const NodeT, Steps>;

  TreeWalk() noexcept = default;

  // The walk of the tree whose root pointer `root` refers to.
  static TreeWalk OfTree(NodeT* const* root) noexcept { return TreeWalk(root, nullptr); }
  // The walk of the subtree below `top` (none: an empty walk).
  static TreeWalk OfSubtree(NodeT* top) noexcept { return TreeWalk(nullptr, top); }

  // A walk over mutable nodes converts to the same walk over const nodes.
  template <typename Other, typename = std::enable_if_t<std::is_same_v<const Other, NodeT> &&
                                                        !std::is_same_v<Other, NodeT>>>
  TreeWalk(const TreeWalk<Other, Steps>& other) noexcept : root_(other.root_), top_(other.top_) {}

  iterator begin() const noexcept { return iterator::Begin(Top()); }
  // Knows the walk's top, for `--` onto the last node; equal to every other
  // end of this order.
  iterator end() const noexcept { return iterator(nullptr, Top()); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  bool empty() const noexcept { return Top() == nullptr; }

  // The iterator of this walk standing on `node`, which must lie in the
  // walk's subtree (the whole tree, or the subtree below the walk's top):
  // stepping it goes on as if the walk had reached `node` from begin().
  // O(1). Debug checks, at O(1): `node` is not none, the walk is not empty,
  // and `node` is the walk's top or has a parent. Not checked (it costs
  // O(depth)): that `node` lies below the top; an iterator on a node
  // outside walks on until a climb finds no parent, as a walk whose node was
  // moved out from under its top does (see the top of this header).
  iterator iterator_to(NodeT* node) const noexcept {
    NodeT* const top = Top();
    detail::Expects(node != nullptr, "iterator_to of no node");
    detail::Expects(top != nullptr, "iterator_to on an empty walk");
    detail::Expects(node == top || node->parent != nullptr,
                    "iterator_to of a node outside the walk's subtree");
    return iterator(node, top);
  }

 private:
  template <typename, typename>
  friend class TreeWalk;
  template <typename N, typename S, typename F>
  friend F ForEach(TreeWalk<N, S> walk, F f);

  TreeWalk(NodeT* const* root, NodeT* top) noexcept : root_(root), top_(top) {}
  NodeT* Top() const noexcept { return root_ != nullptr ? *root_ : top_; }

  NodeT* const* root_ = nullptr;  // not owned; a container's `root`, or none
  NodeT* top_ = nullptr;          // not owned; used when `root_` is none
};

template <typename T>
using PreOrderWalk = TreeWalk<TreeNode<T>, detail::PreOrderSteps>;
template <typename T>
using InOrderWalk = TreeWalk<TreeNode<T>, detail::InOrderSteps>;
template <typename T>
using PostOrderWalk = TreeWalk<TreeNode<T>, detail::PostOrderSteps>;
template <typename T>
using ConstPreOrderWalk = TreeWalk<const TreeNode<T>, detail::PreOrderSteps>;
template <typename T>
using ConstInOrderWalk = TreeWalk<const TreeNode<T>, detail::InOrderSteps>;
template <typename T>
using ConstPostOrderWalk = TreeWalk<const TreeNode<T>, detail::PostOrderSteps>;

// Node before its subtrees, left subtree before right.
template <typename T, typename A, typename S>
TreeWalk<typename BinaryTree<T, A, S>::Node, detail::PreOrderSteps> PreOrder(
    BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<typename BinaryTree<T, A, S>::Node, detail::PreOrderSteps>::OfTree(&tree.root);
}
template <typename T, typename A, typename S>
TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::PreOrderSteps> PreOrder(
    const BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::PreOrderSteps>::OfTree(
      &tree.root);
}
// `top` is a TreeNode or a SummaryNode, const or not.
template <typename N, detail::IfNode<N> = 0>
TreeWalk<N, detail::PreOrderSteps> PreOrder(N* top) noexcept {
  return TreeWalk<N, detail::PreOrderSteps>::OfSubtree(top);
}

// Left subtree, then the node, then the right subtree.
template <typename T, typename A, typename S>
TreeWalk<typename BinaryTree<T, A, S>::Node, detail::InOrderSteps> InOrder(
    BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<typename BinaryTree<T, A, S>::Node, detail::InOrderSteps>::OfTree(&tree.root);
}
template <typename T, typename A, typename S>
TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::InOrderSteps> InOrder(
    const BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::InOrderSteps>::OfTree(
      &tree.root);
}
// `top` is a TreeNode or a SummaryNode, const or not.
template <typename N, detail::IfNode<N> = 0>
TreeWalk<N, detail::InOrderSteps> InOrder(N* top) noexcept {
  return TreeWalk<N, detail::InOrderSteps>::OfSubtree(top);
}

// Left subtree, then right subtree, then the node: the order Remove
// releases nodes in.
template <typename T, typename A, typename S>
TreeWalk<typename BinaryTree<T, A, S>::Node, detail::PostOrderSteps> PostOrder(
    BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<typename BinaryTree<T, A, S>::Node, detail::PostOrderSteps>::OfTree(&tree.root);
}
template <typename T, typename A, typename S>
TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::PostOrderSteps> PostOrder(
    const BinaryTree<T, A, S>& tree) noexcept {
  return TreeWalk<const typename BinaryTree<T, A, S>::Node, detail::PostOrderSteps>::OfTree(
      &tree.root);
}
// `top` is a TreeNode or a SummaryNode, const or not.
template <typename N, detail::IfNode<N> = 0>
TreeWalk<N, detail::PostOrderSteps> PostOrder(N* top) noexcept {
  return TreeWalk<N, detail::PostOrderSteps>::OfSubtree(top);
}

// Calls `f(node)` on each node of `walk` (a PreOrder, InOrder or PostOrder
// walk of a tree or subtree, const or not) in that walk's order, and
// returns `f`, as std::for_each does. The same nodes in the same order as a
// range-based `for` over `walk`, faster (see the top of this header);
// constant stack at any depth, no allocation. `f` may change the values,
// not the links, and throws through ForEach.
template <typename NodeT, typename Steps, typename F>
F ForEach(TreeWalk<NodeT, Steps> walk, F f) {
  NodeT* const top = walk.Top();
  const auto visit = [&f](NodeT& node) {
    f(node);
    return true;
  };
  if constexpr (std::is_same_v<Steps, detail::PreOrderSteps>) {
    detail::PreOrderVisit(top, visit);
  } else if constexpr (std::is_same_v<Steps, detail::InOrderSteps>) {
    detail::InOrderVisit(top, visit);
  } else if constexpr (std::is_same_v<Steps, detail::PostOrderSteps>) {
    detail::PostOrderVisit(top, visit);
  } else {
    for (NodeT& node : walk) f(node);
  }
  return f;
}

// A walk of a temporary container would outlive its nodes.
template <typename T, typename A, typename S>
void PreOrder(const BinaryTree<T, A, S>&&) = delete;
template <typename T, typename A, typename S>
void InOrder(const BinaryTree<T, A, S>&&) = delete;
template <typename T, typename A, typename S>
void PostOrder(const BinaryTree<T, A, S>&&) = delete;

BINARY_TREE_NAMESPACE_END

#if __cplusplus >= 202002L && defined(__cpp_lib_ranges)
// A walk is a cheap handle on nodes it does not own, and its iterators never
// refer back to it.
template <typename NodeT, typename Steps>
inline constexpr bool std::ranges::enable_view<binary_tree::TreeWalk<NodeT, Steps>> = true;
template <typename NodeT, typename Steps>
inline constexpr bool std::ranges::enable_borrowed_range<binary_tree::TreeWalk<NodeT, Steps>> =
    true;
#endif

#endif  // BINARY_TREE_TRAVERSAL_H_
