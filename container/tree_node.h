// TreeNode: one element of a BinaryTree, linked to its two children and its
// parent. A node is a plain record: it owns nothing, not even its children.
#ifndef CONTAINER_TREE_NODE_H_
#define CONTAINER_TREE_NODE_H_

#include <utility>

template <typename T>
class TreeNode {
 public:
  // Value-initialises `value` (zero for a scalar T); the creator writes it
  // next.
  TreeNode() = default;
  explicit TreeNode(const T& initial) : value(initial) {}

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

#endif  // CONTAINER_TREE_NODE_H_
