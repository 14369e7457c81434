// WriteDot with a label function in place of T's operator<<.
#include <binary_tree/binary_tree.h>
#include <binary_tree/dot.h>

#include <iostream>
#include <regex>
#include <sstream>

int main() {
  binary_tree::BinaryTree<int> tree;
  if (!tree.CreateRoot(1) || !tree.InsertLeft(tree.root, 2)) return 1;
  std::ostringstream dot;
  binary_tree::WriteDot(dot, tree, [](std::ostream& text, int value) { text << "#" << value; });

  // Nodes are named after their addresses, which change from run to run:
  // printed here with the addresses blanked out.
  std::cout << std::regex_replace(dot.str(), std::regex("\\b([nm])[0-9a-f]{6,}\\b"), "$1_");
}
