// BinaryTree: a tree of TreeNode records linked to their children and their
// parent, with a working node, a node count and up to three owned auxiliary
// lists. This is the library's chief header; it includes the records and the
// walks (traversal.h) too.
//
// Handles: a node handle (TreeNode<T>*) stays valid until the node is removed,
// by Remove of it or of an ancestor, by CreateRoot on a container that held
// a tree, or by the container's destruction or move-assignment. Insertions
// leave every handle valid. A move hands the nodes, and the handles to them,
// to the new container.
#ifndef CONTAINER_BINARY_TREE_H_
#define CONTAINER_BINARY_TREE_H_

#include <cassert>
#include <cstdint>

#include "linked_list.h"
#include "tree_node.h"
#include "walk_steps.h"

// Owns every node reachable from `root` (each allocated on its own with
// `new`) and each list that `auxList1`, `auxList2` and `auxList3` refer to
// (each allocated with `new LinkedList`); releases all of them when
// destroyed. `current` is a non-owning handle into the tree, or none.
//
// Invariants, as long as the tree changes only through its operations:
// `root` has no parent; every other node's `parent` is the node whose `left`
// or `right` refers to it; `count` is the number of nodes reachable from
// `root`. Callers may also link nodes directly, keeping these true.
template <typename T>
class BinaryTree {
 public:
  using Node = TreeNode<T>;

  BinaryTree() noexcept = default;

  // A copy would release the same nodes and lists twice.
  BinaryTree(const BinaryTree&) = delete;
  BinaryTree& operator=(const BinaryTree&) = delete;

  // Takes the other container's tree and lists and leaves it empty.
  BinaryTree(BinaryTree&& other) noexcept { TakeFrom(other); }

  // Releases this container's tree and lists, then takes the other's.
  BinaryTree& operator=(BinaryTree&& other) noexcept {
    if (this != &other) {
      ReleaseAll();
      TakeFrom(other);
    }
    return *this;
  }

  // Releases the tree, children before parents, then auxList1, auxList2 and
  // auxList3 in that order. Constant stack at any depth.
  ~BinaryTree() { ReleaseAll(); }

  // Makes a one-node tree holding a copy of `value`, which becomes `root`
  // and `current`, with `count` 1. A tree held before is released, after
  // the new node has been obtained: if allocating it (or copying `value`)
  // throws, the container is unchanged. Returns true.
  bool CreateRoot(const T& value) {
    Node* fresh = new Node(value);
    Remove(root);
    root = fresh;
    current = fresh;
    count = 1;
    return true;
  }

  // Adds a new node holding a copy of `value` as the left (right) child of
  // `node`, and makes it `current`. Returns false, changing nothing, when
  // `node` is none or already has that child. Throws std::bad_alloc with the
  // container unchanged when no node can be allocated.
  bool InsertLeft(Node* node, const T& value) { return Insert(node, &Node::left, value); }
  bool InsertRight(Node* node, const T& value) { return Insert(node, &Node::right, value); }

  // Navigation reads; `node` must not be none.
  Node* Parent(Node* node) const noexcept {
    assert(node != nullptr && "Parent of no node");
    return node->parent;
  }
  Node* LeftChild(Node* node) const noexcept {
    assert(node != nullptr && "LeftChild of no node");
    return node->left;
  }
  Node* RightChild(Node* node) const noexcept {
    assert(node != nullptr && "RightChild of no node");
    return node->right;
  }

  // Releases `node` and its whole subtree: left subtree before right, each
  // child unlinked from its parent and released after its own subtree.
  // Clears the one link of the parent that referred to `node`, lowers
  // `count` by the subtree's size and leaves `current` on the former parent
  // (none when `node` was the root). Handles into the subtree dangle after.
  // Returns true; none is removed as a no-op. Returns false, changing
  // nothing, for a node that is neither `root` nor has a parent. `node` must
  // belong to this container's tree. Constant stack, no allocation.
  bool Remove(Node* node) noexcept {
    if (node == nullptr) return true;
    Node* parent = node->parent;
    if (node == root) {
      root = nullptr;
    } else if (parent == nullptr) {
      return false;
    } else {
      assert(InThisTree(node) && "Remove of a node outside this tree");
      if (parent->left == node) {
        parent->left = nullptr;
      } else {
        parent->right = nullptr;
      }
    }
    ReleaseSubtree(node);
    current = parent;
    return true;
  }

  // Checks the invariants above with a walk of the whole tree, and that
  // `current` is none or one of its nodes. Meant for tests and fuzzing; the
  // container itself never calls it. Stops early on a corrupt tree, so it
  // terminates even on a cycle.
  bool Verify() const noexcept {
    if (root == nullptr) return count == 0 && current == nullptr;
    if (root->parent != nullptr || count <= 0) return false;
    bool current_seen = current == nullptr;
    std::int32_t seen = 0;
    const Node* const top = root;
    const Node* node = top;
    while (node != nullptr) {
      if (++seen > count) return false;
      if (node == current) current_seen = true;
      if (node->left != nullptr && node->left->parent != node) return false;
      if (node->right != nullptr && node->right->parent != node) return false;
      node = traversal_detail::PreOrderSteps::Next(node, top);
    }
    return seen == count && current_seen;
  }

  Node* current = nullptr;  // not owned
  Node* root = nullptr;     // owned, with every node below it
  std::int32_t count = 0;
  LinkedList* auxList1 = nullptr;  // owned
  LinkedList* auxList2 = nullptr;  // owned
  LinkedList* auxList3 = nullptr;  // owned

 private:
  bool Insert(Node* node, Node* Node::*slot, const T& value) {
    if (node == nullptr || node->*slot != nullptr) return false;
    assert((node == root || node->parent != nullptr) && "Insert below a node outside this tree");
    Node* child = new Node(value);
    child->parent = node;
    node->*slot = child;
    ++count;
    current = child;
    return true;
  }

  // Post-order release of a subtree already unlinked from its parent. The
  // parent links lead back up, so no stack is needed: each child's link is
  // cleared on the way down, which makes its parent a leaf again once the
  // child's subtree is gone.
  void ReleaseSubtree(Node* top) noexcept {
    Node* node = top;
    for (;;) {
      // Down to the next node to release, the first leaf of `node`'s subtree
      // in post-order. A right child met on the way is fetched ahead: it is
      // visited only after the whole left subtree is gone.
      for (;;) {
        Node* left = node->left;
        Node* right = node->right;
        if (left != nullptr) {
          Prefetch(right);
          node->left = nullptr;
          node = left;
        } else if (right != nullptr) {
          node->right = nullptr;
          node = right;
        } else {
          break;
        }
      }
      // Up, releasing, until a node still has a right subtree. Coming back
      // to a parent, its left link is already clear: either that side was
      // just released or it was released before its right side began.
      for (;;) {
        Node* up = node == top ? nullptr : node->parent;
        delete node;
        --count;
        if (up == nullptr) return;
        node = up;
        if (Node* right = node->right) {
          node->right = nullptr;
          node = right;
          break;
        }
      }
    }
  }

  // A hint to start loading `node`'s record; none is allowed.
  static void Prefetch(const Node* node) noexcept {
#if defined(__GNUC__)
    __builtin_prefetch(node);
#else
    (void)node;
#endif
  }

  bool InThisTree(const Node* node) const noexcept {
    while (node->parent != nullptr) node = node->parent;
    return node == root;
  }

  void ReleaseAll() noexcept {
    Remove(root);
    root = nullptr;
    current = nullptr;
    count = 0;
    ReleaseList(auxList1);
    ReleaseList(auxList2);
    ReleaseList(auxList3);
  }

  static void ReleaseList(LinkedList*& list) noexcept {
    delete list;
    list = nullptr;
  }

  void TakeFrom(BinaryTree& other) noexcept {
    current = other.current;
    root = other.root;
    count = other.count;
    auxList1 = other.auxList1;
    auxList2 = other.auxList2;
    auxList3 = other.auxList3;
    other.current = nullptr;
    other.root = nullptr;
    other.count = 0;
    other.auxList1 = nullptr;
    other.auxList2 = nullptr;
    other.auxList3 = nullptr;
  }
};

// The walks build on BinaryTree, so they come after it.
#include "traversal.h"

#endif  // CONTAINER_BINARY_TREE_H_
