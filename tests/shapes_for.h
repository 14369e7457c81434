// The shapes of tree_shapes.h for a BinaryTree of any value type, each value
// made by a caller's function of its insertion index and emplaced, so
// move-only and non-default-constructible values work; and recursive
// references (small trees only) that compare shapes and positions.
#ifndef TESTS_SHAPES_FOR_H_
#define TESTS_SHAPES_FOR_H_

#include <binary_tree/binary_tree.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tree_shapes.h"

namespace shapes_for {

using tree_shapes::Shape;

inline const Shape kAllShapes[] = {Shape::kEmpty,      Shape::kOne,    Shape::kLeftChain,
                                   Shape::kRightChain, Shape::kZigZag, Shape::kComplete,
                                   Shape::kRandom};

// Fills an empty `tree` with `n` nodes of `shape`, linked exactly as
// tree_shapes::Build links them; the node inserted i-th holds make(i).
template <typename Tree, typename Make>
void Build(Tree& tree, Shape shape, std::int32_t n, Make make, unsigned seed = 1) {
  using Node = typename Tree::Node;
  if (shape == Shape::kEmpty || n <= 0) return;
  tree.EmplaceRoot(make(0));
  if (shape == Shape::kOne) return;
  Node* last = tree.root;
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

// The links alone, e.g. "((,),)" for a root with a left leaf.
template <typename N>
std::string ShapeOf(const N* node) {
  if (node == nullptr) return "";
  return "(" + ShapeOf(node->left) + "," + ShapeOf(node->right) + ")";
}

// The structure with each value as `show` prints it.
template <typename N, typename Show>
std::string Describe(const N* node, Show show) {
  if (node == nullptr) return "";
  return show(node->value) + "(" + Describe(node->left, show) + "," + Describe(node->right, show) +
         ")";
}

// The nodes in pre-order, by recursion.
template <typename N>
void AppendPreOrder(N* node, std::vector<N*>& out) {
  if (node == nullptr) return;
  out.push_back(node);
  AppendPreOrder<N>(node->left, out);
  AppendPreOrder<N>(node->right, out);
}
template <typename N>
std::vector<N*> PreOrderNodes(N* node) {
  std::vector<N*> out;
  AppendPreOrder(node, out);
  return out;
}

// The nodes in in-order, by recursion.
template <typename N>
void AppendInOrder(N* node, std::vector<N*>& out) {
  if (node == nullptr) return;
  AppendInOrder<N>(node->left, out);
  out.push_back(node);
  AppendInOrder<N>(node->right, out);
}
template <typename N>
std::vector<N*> InOrderNodes(N* node) {
  std::vector<N*> out;
  AppendInOrder(node, out);
  return out;
}

// The way down from the top of `node`'s tree: 'L' and 'R' per link.
template <typename N>
std::string PathTo(const N* node) {
  std::string path;
  for (; node != nullptr && node->parent != nullptr; node = node->parent) {
    path.insert(path.begin(), node->parent->left == node ? 'L' : 'R');
  }
  return path;
}

// The node at `path` below `top`, or none when the path leaves the tree.
template <typename N>
N* At(N* top, const std::string& path) {
  for (const char step : path) {
    if (top == nullptr) return nullptr;
    top = step == 'L' ? top->left : top->right;
  }
  return top;
}

// Recursive references for the measures.
template <typename N>
std::int32_t SizeOf(const N* node) {
  return node == nullptr ? 0 : 1 + SizeOf(node->left) + SizeOf(node->right);
}
template <typename N>
std::int32_t HeightOf(const N* node) {
  if (node == nullptr) return -1;
  return 1 + std::max(HeightOf(node->left), HeightOf(node->right));
}

// A tree of int32 values from the notation tree_shapes::Describe prints,
// e.g. "1(2(,),)", built through the insertions.
inline tree_shapes::Tree Parse(const std::string& text) {
  using Node = tree_shapes::Node;
  tree_shapes::Tree tree;
  std::size_t at = 0;
  // Reads one subtree into the slot `left` of `parent` (or the root).
  auto read = [&](auto& self, Node* parent, bool left) -> void {
    if (at >= text.size() || text[at] == ',' || text[at] == ')') return;
    std::size_t digits = 0;
    const std::int32_t value = std::stoi(text.substr(at), &digits);
    at += digits;
    Node* const node = parent == nullptr ? tree.EmplaceRoot(value)
                       : left            ? tree.EmplaceLeft(parent, value)
                                         : tree.EmplaceRight(parent, value);
    ++at;  // '('
    self(self, node, true);
    ++at;  // ','
    self(self, node, false);
    ++at;  // ')'
  };
  read(read, nullptr, true);
  return tree;
}

}  // namespace shapes_for

#endif  // TESTS_SHAPES_FOR_H_
