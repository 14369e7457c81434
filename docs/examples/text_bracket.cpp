// The bracket form and the level-order list: a test fixture in one line.
#include <binary_tree/binary_tree.h>
#include <binary_tree/level_order_text.h>
#include <binary_tree/text.h>

#include <iostream>
#include <memory>
#include <sstream>

int main() {
  std::istringstream fixture("(1 (2 () (4)) (3))");
  auto tree = binary_tree::ReadText<int>(fixture);
  std::cout << tree << '\n';                      // (1 (2 () (4)) (3))
  binary_tree::WriteLevelOrder(std::cout, tree);  // [1,2,3,null,4]
  std::cout << '\n';

  // A tree with a summary policy is read by passing it.
  std::istringstream more("[5,3,8,null,4]");
  binary_tree::BinaryTree<int, std::allocator<int>, binary_tree::OrderStatistics> ranked;
  binary_tree::ReadLevelOrder(more, ranked);                   // counts made as nodes are linked
  std::cout << binary_tree::Select(ranked, 1)->value << '\n';  // 4: in order 3 4 5 8

  std::istringstream broken("(1 (2) 3)");
  try {
    auto refused = binary_tree::ReadText<int>(broken);
    std::cout << refused << '\n';
  } catch (const binary_tree::TextFormatError& error) {
    std::cout << error.what() << '\n';
  }
}
