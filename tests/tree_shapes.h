// Tree shapes for tests and benchmarks, built through the container's own
// insertions, and small recursive references to check the container against.
#ifndef TESTS_TREE_SHAPES_H_
#define TESTS_TREE_SHAPES_H_

#include <binary_tree/binary_tree.h>
#include <binary_tree/detail/config.h>
// GoogleTest prints trees through text.h's PrintTo; every test file that
// prints a tree must see it, or the files' printers disagree (one program,
// two definitions of one printer), so it comes with the shapes every suite
// includes. Without exceptions (text.h needs them) trees print as bytes.
#if BINARY_TREE_EXCEPTIONS_ON
#include <binary_tree/text.h>
#endif

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tree_shapes {

enum class Shape { kEmpty, kOne, kLeftChain, kRightChain, kZigZag, kComplete, kRandom };

inline const char* Name(Shape shape) {
  switch (shape) {
    case Shape::kEmpty:
      return "Empty";
    case Shape::kOne:
      return "One";
    case Shape::kLeftChain:
      return "LeftChain";
    case Shape::kRightChain:
      return "RightChain";
    case Shape::kZigZag:
      return "ZigZag";
    case Shape::kComplete:
      return "Complete";
    case Shape::kRandom:
      return "Random";
  }
  return "?";
}

using Tree = binary_tree::BinaryTree<std::int32_t>;
using Node = Tree::Node;

inline void PrintTo(Shape shape, std::ostream* out) { *out << Name(shape); }

// Fills an empty BinaryTree of any value type with `n` nodes of the given
// shape (Empty ignores n, One makes a single node); the node inserted i-th
// holds make(i), emplaced, so move-only and non-default-constructible values
// work.
template <typename AnyTree, typename Make>
void BuildWith(AnyTree& tree, Shape shape, std::int32_t n, Make make, unsigned seed = 1) {
  using Node = typename AnyTree::Node;
  if (shape == Shape::kEmpty || n <= 0) return;
  Node* last = tree.EmplaceRoot(make(0));
  if (shape == Shape::kOne) return;
  switch (shape) {
    case Shape::kLeftChain:
    case Shape::kRightChain:
    case Shape::kZigZag:
      for (std::int32_t i = 1; i < n; ++i) {
        const bool left = shape == Shape::kLeftChain || (shape == Shape::kZigZag && i % 2 == 1);
        last = left ? tree.EmplaceLeft(last, make(i)) : tree.EmplaceRight(last, make(i));
      }
      break;
    case Shape::kComplete: {
      std::vector<Node*> nodes{tree.root};
      nodes.reserve(static_cast<std::size_t>(n));
      for (std::int32_t i = 1; i < n; ++i) {
        Node* parent = nodes[static_cast<std::size_t>((i - 1) / 2)];
        nodes.push_back(i % 2 == 1 ? tree.EmplaceLeft(parent, make(i))
                                   : tree.EmplaceRight(parent, make(i)));
      }
      break;
    }
    case Shape::kRandom: {
      // Each new node hangs from a free child slot chosen at random.
      std::mt19937 random(seed);
      std::vector<std::pair<Node*, bool>> free_slots{{tree.root, true}, {tree.root, false}};
      for (std::int32_t i = 1; i < n; ++i) {
        std::uniform_int_distribution<std::size_t> pick(0, free_slots.size() - 1);
        const std::size_t k = pick(random);
        const auto [parent, left] = free_slots[k];
        free_slots[k] = free_slots.back();
        free_slots.pop_back();
        Node* child = left ? tree.EmplaceLeft(parent, make(i)) : tree.EmplaceRight(parent, make(i));
        free_slots.emplace_back(child, true);
        free_slots.emplace_back(child, false);
      }
      break;
    }
    default:
      break;
  }
}

// The same shapes with values 0, 1, 2, ... in insertion order.
inline void Build(Tree& tree, Shape shape, std::int32_t n, unsigned seed = 1) {
  BuildWith(
      tree, shape, n, [](std::int32_t i) { return i; }, seed);
}

// Post-order (left, right, node) by plain recursion: the reference for
// small trees only.
inline void PostOrder(const Node* node, std::vector<const void*>& out) {
  if (node == nullptr) return;
  PostOrder(node->left, out);
  PostOrder(node->right, out);
  out.push_back(node);
}

// The tree's structure and values as text, e.g. "1(2(,),)", by recursion.
inline std::string Describe(const Node* node) {
  if (node == nullptr) return "";
  return std::to_string(node->value) + "(" + Describe(node->left) + "," + Describe(node->right) +
         ")";
}

// The three depth-first orders, and each by plain recursion: the reference
// the walks are checked against (small trees only).
enum class Order { kPre, kIn, kPost };
inline constexpr Order kOrders[] = {Order::kPre, Order::kIn, Order::kPost};

inline const char* Name(Order order) {
  switch (order) {
    case Order::kPre:
      return "PreOrder";
    case Order::kIn:
      return "InOrder";
    case Order::kPost:
      return "PostOrder";
  }
  return "?";
}

inline void Reference(Order order, const Node* node, std::vector<const Node*>& out) {
  if (node == nullptr) return;
  if (order == Order::kPre) out.push_back(node);
  Reference(order, node->left, out);
  if (order == Order::kIn) out.push_back(node);
  Reference(order, node->right, out);
  if (order == Order::kPost) out.push_back(node);
}

inline std::vector<const Node*> Reference(Order order, const Node* top) {
  std::vector<const Node*> out;
  Reference(order, top, out);
  return out;
}

}  // namespace tree_shapes

#endif  // TESTS_TREE_SHAPES_H_
