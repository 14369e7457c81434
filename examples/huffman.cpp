// Huffman coding with binary_tree: builds the code tree bottom-up from the
// symbol frequencies of a text (the command line's, or a sample), prints each
// symbol's code, then encodes and decodes the text by walking the tree.
#include <binary_tree/binary_tree.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Symbol {
  std::size_t weight;
  int byte;  // -1 for an inner node
};
using Tree = binary_tree::BinaryTree<Symbol>;
using Node = Tree::Node;

// Merges the two lightest trees of the forest under a new root until one
// tree is left. Each tree is moved into its new parent: no node is copied.
Tree BuildCodeTree(const std::string& text) {
  std::array<std::size_t, 256> weights{};
  for (unsigned char c : text) ++weights[c];

  std::vector<Tree> forest;
  for (int byte = 0; byte < 256; ++byte) {
    if (weights[byte] == 0) continue;
    forest.emplace_back().EmplaceRoot(Symbol{weights[byte], byte});
  }
  auto heavier = [](const Tree& a, const Tree& b) {
    return a.root->value.weight > b.root->value.weight;
  };
  std::make_heap(forest.begin(), forest.end(), heavier);
  auto pop_lightest = [&] {
    std::pop_heap(forest.begin(), forest.end(), heavier);
    Tree lightest = std::move(forest.back());
    forest.pop_back();
    return lightest;
  };
  while (forest.size() > 1) {
    Tree left = pop_lightest();
    Tree right = pop_lightest();
    Tree parent;
    parent.EmplaceRoot(Symbol{left.root->value.weight + right.root->value.weight, -1});
    parent.AttachLeft(parent.root, std::move(left));
    parent.AttachRight(parent.root, std::move(right));
    forest.push_back(std::move(parent));
    std::push_heap(forest.begin(), forest.end(), heavier);
  }
  return pop_lightest();
}

// A leaf's code is the path from the root: 0 for a left step, 1 for a right.
// A tree of one leaf (a text of one distinct symbol) gets the code "0".
std::string CodeOf(const Node* leaf) {
  std::string code;
  for (const Node* node = leaf; node->parent != nullptr; node = node->parent) {
    code += node == node->parent->left ? '0' : '1';
  }
  std::reverse(code.begin(), code.end());
  return code.empty() ? "0" : code;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string text = argc > 1 ? argv[1] : "abracadabra: a binary tree at work";
  if (text.empty()) {
    std::fprintf(stderr, "huffman: nothing to encode\n");
    return 1;
  }
  const Tree tree = BuildCodeTree(text);

  std::array<std::string, 256> codes;
  for (const Node& node : PreOrder(tree)) {
    if (node.value.byte < 0) continue;
    codes[node.value.byte] = CodeOf(&node);
    const int byte = node.value.byte;
    std::printf(std::isprint(byte) != 0 ? "'%c'" : "0x%02x", byte);
    std::printf(" x%zu: %s\n", node.value.weight, codes[byte].c_str());
  }

  std::string bits;
  for (unsigned char c : text) bits += codes[c];

  std::string decoded;
  const Node* node = tree.root;
  for (char bit : bits) {
    if (node->left != nullptr) node = bit == '0' ? node->left : node->right;
    if (node->value.byte >= 0) {
      decoded += static_cast<char>(node->value.byte);
      node = tree.root;
    }
  }

  std::printf("%zu symbols in %zu bits (%zu as bytes)\n", text.size(), bits.size(),
              8 * text.size());
  const bool round_trip = decoded == text;
  std::printf("round trip: %s\n", round_trip ? "ok" : "FAILED");
  return round_trip ? 0 : 1;
}
