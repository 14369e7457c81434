// Drawing a tree one node a line, and comparing two trees.
#include <binary_tree/binary_tree.h>
#include <binary_tree/difference.h>
#include <binary_tree/draw.h>
#include <binary_tree/level_order_text.h>
#include <binary_tree/text.h>

#include <iostream>
#include <sstream>
#include <string>

int main() {
  std::istringstream in(R"([5,3,8,null,4] ("x\ny" () ("z")))");
  auto numbers = binary_tree::ReadLevelOrder<int>(in);  // reads up to ']'
  in.get();                                             // the space
  auto words = binary_tree::ReadText<std::string>(in);  // strings are quoted
  binary_tree::DrawOptions ascii;
  ascii.ascii = true;
  binary_tree::Draw(std::cout, numbers, ascii);
  binary_tree::Draw(std::cout, words);  // "x\ny", escaped

  auto changed = numbers;
  changed.root->left->right->value = 6;
  if (auto where = binary_tree::FirstDifference(numbers, changed)) std::cout << *where << '\n';
}
