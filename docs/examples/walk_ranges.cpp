// Compiled as C++20: every walk is a view, composed with std::views.
#include <binary_tree/binary_tree.h>

#include <algorithm>
#include <iostream>
#include <ranges>

int main() {
  binary_tree::BinaryTree<int> tree;
  if (!tree.CreateRoot(5) || !tree.InsertLeft(tree.root, 3) || !tree.InsertRight(tree.root, 8))
    return 1;

  // Pre-order meets 5 first, so big stands on the root. The walk is a temporary: big->value
  // compiles below only because the walk is a borrowed range, otherwise find_if returns
  // std::ranges::dangling.
  auto big = std::ranges::find_if(PreOrder(tree), [](const auto& node) { return node.value > 4; });
  auto evens =
      std::ranges::count_if(InOrder(tree), [](const auto& node) { return node.value % 2 == 0; });
  // Children come before their parent: 3 8 5.
  for (int v : PostOrder(tree) | std::views::transform([](const auto& node) { return node.value; }))
    std::cout << v << ' ';
  std::cout << "\nfirst above 4: " << big->value << ", evens: " << evens << '\n';
}
