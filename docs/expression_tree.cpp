// The expression tree of (3 + 4) * -(5 - 2), written as Graphviz DOT to
// standard output: render.sh beside this file turns it into the README's
// picture.
#include <binary_tree/binary_tree.h>
#include <binary_tree/dot.h>

#include <exception>
#include <iostream>
#include <ostream>
#include <string>

void WriteExpressionTree(std::ostream& out) {
  binary_tree::BinaryTree<std::string> tree;
  auto* times = tree.EmplaceRoot("*");
  auto* plus = tree.EmplaceLeft(times, "+");
  bool made = tree.InsertLeft(plus, "3") && tree.InsertRight(plus, "4");
  auto* negate = tree.EmplaceRight(times, "-");  // one operand: a right child alone
  auto* minus = tree.EmplaceRight(negate, "-");
  made = made && tree.InsertLeft(minus, "5") && tree.InsertRight(minus, "2");
  tree.current = plus;  // drawn filled

  if (made) binary_tree::WriteDot(out, tree);
}

int main() {
  try {
    WriteExpressionTree(std::cout);
  } catch (const std::exception& error) {
    std::cerr << "expression_tree: " << error.what() << '\n';
    return 1;
  }
  return std::cout ? 0 : 1;
}
