// The heart of examples/huffman.cpp: a Huffman code tree built bottom-up by
// grafting, the two lightest trees of the forest under a new root each time.
#include <binary_tree/binary_tree.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

struct Symbol {
  long weight;
  int byte;  // -1 for an inner node
};
using Tree = binary_tree::BinaryTree<Symbol>;

int main() {
  std::vector<Tree> forest;
  for (auto [byte, weight] :
       std::vector<std::pair<char, long>>{{'a', 5}, {'b', 2}, {'r', 2}, {'c', 1}, {'d', 1}}) {
    forest.emplace_back();
    if (forest.back().EmplaceRoot(Symbol{weight, byte}) == nullptr) return 1;
  }
  auto heavier = [](const Tree& x, const Tree& y) {
    return x.root->value.weight > y.root->value.weight;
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
    if (parent.EmplaceRoot(Symbol{left.root->value.weight + right.root->value.weight, -1}) ==
            nullptr ||
        !parent.AttachLeft(parent.root, std::move(left)) ||
        !parent.AttachRight(parent.root, std::move(right)))
      return 1;
    forest.push_back(std::move(parent));
    std::push_heap(forest.begin(), forest.end(), heavier);
  }

  // Each leaf's code: 0 for a left link, 1 for a right one, read upwards.
  const Tree& code = forest.front();
  std::cout << code.count << " nodes, total weight " << code.root->value.weight << '\n';
  for (const auto& leaf : Leaves(code)) {
    std::string bits;
    for (const auto* node = &leaf; node->parent != nullptr; node = node->parent)
      bits.insert(bits.begin(), node->parent->left == node ? '0' : '1');
    std::cout << static_cast<char>(leaf.value.byte) << ' ' << bits << '\n';
  }
}
