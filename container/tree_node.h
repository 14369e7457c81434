// TreeNode: one element of a BinaryTree, linked to its two children and its
// parent. A node is a plain record: it owns nothing, not even its children.
#ifndef BINARY_TREE_TREE_NODE_H_
#define BINARY_TREE_TREE_NODE_H_

#include <utility>

namespace binary_tree {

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

}  // namespace binary_tree

#endif  // BINARY_TREE_TREE_NODE_H_
