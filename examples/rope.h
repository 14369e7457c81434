// A rope: a text held as an implicit treap, one character per node, whose
// in-order sequence is the text. Positions are not stored: a node's position
// is the size of everything before it, read from subtree counts. Each node
// has a random priority, and every parent's priority is at least its
// children's, which keeps the expected depth logarithmic.
//
// Edits split the tree at a position and merge the parts again, through the
// container's own Extract, AttachLeft/AttachRight and rotations:
// - Split: a sentinel of the highest priority is inserted at the position
//   and rotated to the root; its two subtrees, extracted, are the parts.
// - Merge: a sentinel root takes the two parts as its subtrees and is rotated
//   down (with the child of higher priority) until it is a leaf, then
//   removed.
//
// Rope<Tree> works on a tree with OrderStatistics, whose counts make every
// size O(1) and Extract O(depth), and on a tree without a policy, where each
// size is a walk of the subtree (Extract's too): the benchmark compares the
// two.
#ifndef EXAMPLES_ROPE_H_
#define EXAMPLES_ROPE_H_

#include <binary_tree/binary_tree.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <utility>

namespace rope {

struct Chunk {
  char symbol = 0;
  std::uint32_t priority = 0;
};

using CountedTree =
    binary_tree::BinaryTree<Chunk, std::allocator<Chunk>, binary_tree::OrderStatistics>;
using PlainTree = binary_tree::BinaryTree<Chunk>;

template <typename Tree>
class Rope {
 public:
  using Node = typename Tree::Node;
  static constexpr bool kCounted =
      std::is_same_v<typename Tree::summary_policy, binary_tree::OrderStatistics>;

  explicit Rope(std::uint32_t seed = 1) : random_(seed) {}

  std::int32_t size() const noexcept { return tree_.count; }
  const Tree& tree() const noexcept { return tree_; }

  // Inserts `symbol` before position `at` (0 <= at <= size()).
  void Insert(std::int32_t at, char symbol) {
    Tree right = Split(tree_, at);
    Tree middle;
    if (!middle.CreateRoot(Chunk{symbol, Priority()})) return;
    Merge(tree_, std::move(middle));
    Merge(tree_, std::move(right));
  }

  // Erases the character at position `at` (0 <= at < size()).
  void Erase(std::int32_t at) {
    Tree right = Split(tree_, at);
    Tree rest = Split(right, 1);
    Merge(tree_, std::move(rest));
  }

  // The character at position `at`: Select on the counts, or the same
  // descent with walked sizes.
  char At(std::int32_t at) const {
    if constexpr (kCounted) {
      return binary_tree::Select(tree_, at)->value.symbol;
    } else {
      return NodeAt(tree_.root, at)->value.symbol;
    }
  }

  std::string Text() const {
    std::string text;
    text.reserve(static_cast<std::size_t>(tree_.count));
    for (const auto& node : binary_tree::InOrder(tree_)) text += node.value.symbol;
    return text;
  }

 private:
  static std::int32_t SizeOf(const Node* node) noexcept {
    if (node == nullptr) return 0;
    if constexpr (kCounted) {
      return node->summary;
    } else {
      return binary_tree::SubtreeSize(node);
    }
  }

  // The node at in-order position `at` below `top`.
  static Node* NodeAt(Node* top, std::int32_t at) noexcept {
    Node* node = top;
    for (;;) {
      const std::int32_t left = SizeOf(node->left);
      if (at < left) {
        node = node->left;
      } else if (at == left) {
        return node;
      } else {
        at -= left + 1;
        node = node->right;
      }
    }
  }

  std::uint32_t Priority() {
    // The extremes are the sentinels'.
    return std::uniform_int_distribution<std::uint32_t>(
        1, std::numeric_limits<std::uint32_t>::max() - 1)(random_);
  }

  // Keeps positions [0, at) in `tree` and returns the rest.
  static Tree Split(Tree& tree, std::int32_t at) {
    if (at >= tree.count) return Tree();
    // The sentinel goes in as a leaf just before position `at`: the right
    // end of the left subtree of the node now at `at`.
    Node* node = NodeAt(tree.root, at);
    Node* sentinel = nullptr;
    if (node->left == nullptr) {
      sentinel = tree.EmplaceLeft(node, Chunk{0, std::numeric_limits<std::uint32_t>::max()});
    } else {
      Node* last = node->left;
      while (last->right != nullptr) last = last->right;
      sentinel = tree.EmplaceRight(last, Chunk{0, std::numeric_limits<std::uint32_t>::max()});
    }
    while (sentinel->parent != nullptr) {
      const bool rotated = sentinel->parent->left == sentinel ? tree.RotateRight(sentinel->parent)
                                                              : tree.RotateLeft(sentinel->parent);
      if (!rotated) break;
    }
    Tree right = tree.Extract(sentinel->right);
    Tree left = tree.Extract(sentinel->left);
    (void)tree.Remove(sentinel);
    tree = std::move(left);
    return right;
  }

  // Appends `right` to `tree`.
  static void Merge(Tree& tree, Tree&& right) {
    if (right.root == nullptr) return;
    if (tree.root == nullptr) {
      tree = std::move(right);
      return;
    }
    Tree joined;
    if (!joined.CreateRoot(Chunk{0, 0})) return;
    Node* const sentinel = joined.root;
    (void)joined.AttachLeft(sentinel, std::move(tree));
    (void)joined.AttachRight(sentinel, std::move(right));
    // Down, always under the child of higher priority, to a leaf.
    for (;;) {
      Node* const left = sentinel->left;
      Node* const right_child = sentinel->right;
      if (left == nullptr && right_child == nullptr) break;
      const bool up_left = right_child == nullptr ||
                           (left != nullptr && left->value.priority > right_child->value.priority);
      if (!(up_left ? joined.RotateRight(sentinel) : joined.RotateLeft(sentinel))) break;
    }
    (void)joined.Remove(sentinel);
    tree = std::move(joined);
  }

  Tree tree_;
  std::mt19937 random_;
};

}  // namespace rope

#endif  // EXAMPLES_ROPE_H_
