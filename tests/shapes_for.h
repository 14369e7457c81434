// Recursive references for trees of any value type (small trees only) that
// compare shapes and positions; tree_shapes::BuildWith builds the shapes.
#ifndef TESTS_SHAPES_FOR_H_
#define TESTS_SHAPES_FOR_H_

#include <binary_tree/binary_tree.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tree_shapes.h"

namespace shapes_for {

using tree_shapes::Shape;

inline const Shape kAllShapes[] = {Shape::kEmpty,      Shape::kOne,    Shape::kLeftChain,
                                   Shape::kRightChain, Shape::kZigZag, Shape::kComplete,
                                   Shape::kRandom};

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
