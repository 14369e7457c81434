// Trees as pictures: an expression tree, a Huffman code and a random search
// tree of 10 000 nodes drawn with WriteSvg, and the search tree as a page
// to explore with WriteHtml. With no argument it prints the expression
// tree's picture; with a folder it writes all four files there (the docs
// build puts them into the manual).
#include <binary_tree/binary_tree.h>
#include <binary_tree/svg.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

using Expression = binary_tree::BinaryTree<std::string>;

// An insertion's result, which fails only when memory runs out.
template <typename Result>
Result Must(Result result) {
  if (!result) std::exit(1);
  return result;
}

// (3 + 4) * (5 - x) / 2, operators above their operands.
Expression MakeExpression() {
  Expression tree;
  auto* divide = Must(tree.EmplaceRoot("/"));
  auto* times = Must(tree.EmplaceLeft(divide, "*"));
  Must(tree.EmplaceRight(divide, "2"));
  auto* plus = Must(tree.EmplaceLeft(times, "+"));
  auto* minus = Must(tree.EmplaceRight(times, "-"));
  Must(tree.EmplaceLeft(plus, "3"));
  Must(tree.EmplaceRight(plus, "4"));
  Must(tree.EmplaceLeft(minus, "5"));
  Must(tree.EmplaceRight(minus, "x"));
  tree.current = minus;
  return tree;
}

// The Huffman code of a sentence's letters: leaves are letters with their
// counts, inner nodes the sum below them; left is 0, right is 1.
struct Weighted {
  long weight;
  char letter;  // 0 for an inner node
};
using Code = binary_tree::BinaryTree<Weighted>;

Code MakeHuffmanCode(const std::string& text) {
  std::map<char, long> counts;
  for (const char c : text) ++counts[c];
  std::vector<Code> forest;
  for (const auto& [letter, count] : counts) {
    forest.emplace_back();
    Must(forest.back().EmplaceRoot(Weighted{count, letter}));
  }
  const auto heavier = [](const Code& a, const Code& b) {
    return a.root->value.weight > b.root->value.weight;
  };
  while (forest.size() > 1) {
    std::sort(forest.begin(), forest.end(), heavier);
    Code right = std::move(forest.back());
    forest.pop_back();
    Code left = std::move(forest.back());
    forest.pop_back();
    Code parent;
    Must(parent.EmplaceRoot(Weighted{left.root->value.weight + right.root->value.weight, 0}));
    if (!parent.AttachLeft(parent.root, std::move(left)) ||
        !parent.AttachRight(parent.root, std::move(right))) {
      std::exit(1);
    }
    forest.push_back(std::move(parent));
  }
  return std::move(forest.front());
}

void HuffmanLabel(std::ostream& text, const Weighted& symbol) {
  if (symbol.letter == 0) {
    text << symbol.weight;
  } else {
    text << '\'' << symbol.letter << "' " << symbol.weight;
  }
}

// Keys 0 to n - 1 inserted in a random order into a plain search tree.
binary_tree::BinaryTree<int> MakeSearchTree(int n) {
  std::vector<int> keys(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) keys[static_cast<std::size_t>(i)] = i;
  std::shuffle(keys.begin(), keys.end(), std::mt19937(2027));
  binary_tree::BinaryTree<int> tree;
  for (const int key : keys) {
    if (tree.root == nullptr) {
      Must(tree.EmplaceRoot(key));
      continue;
    }
    auto* node = tree.root;
    for (;;) {
      auto*& next = key < node->value ? node->left : node->right;
      if (next == nullptr) {
        if (key < node->value) {
          Must(tree.EmplaceLeft(node, key));
        } else {
          Must(tree.EmplaceRight(node, key));
        }
        break;
      }
      node = next;
    }
  }
  return tree;
}

int main(int argc, char** argv) {
  const Expression expression = MakeExpression();
  if (argc < 2) {
    binary_tree::WriteSvg(std::cout, expression);
    return std::cout ? 0 : 1;
  }
  const std::string folder = argv[1];
  std::ofstream expression_file(folder + "/expression.svg");
  binary_tree::WriteSvg(expression_file, expression);
  std::ofstream huffman_file(folder + "/huffman.svg");
  binary_tree::WriteSvg(huffman_file, MakeHuffmanCode("abracadabra, said the binary tree"),
                        HuffmanLabel);
  const auto search_tree = MakeSearchTree(10'000);
  std::ofstream search_file(folder + "/search_tree.svg");
  binary_tree::WriteSvg(search_file, search_tree);
  std::ofstream page(folder + "/explorer.html");
  binary_tree::WriteHtml(page, search_tree);
  const bool written = expression_file && huffman_file && search_file && page;
  if (!written) std::cerr << "pictures: could not write into " << folder << '\n';
  return written ? 0 : 1;
}
