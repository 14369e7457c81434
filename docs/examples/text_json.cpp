// JSON through nlohmann/json: a DOM both ways, and the streamed pair.
#include <binary_tree/binary_tree.h>
#include <binary_tree/json.h>  // and link nlohmann_json::nlohmann_json

#include <iostream>
#include <sstream>

int main() {
  binary_tree::BinaryTree<int> tree;
  if (!tree.CreateRoot(1) || !tree.InsertLeft(tree.root, 2)) return 1;

  nlohmann::json j = tree;  // DOM
  std::cout << j.dump() << '\n';
  auto copy = j.get<binary_tree::BinaryTree<int>>();

  std::stringstream file;
  binary_tree::WriteJson(file, tree);  // streamed, no DOM
  std::cout << file.str() << '\n';
  auto read = binary_tree::ReadJson<int>(file);
  std::cout << "copies equal: " << (copy == tree && read == tree) << '\n';
}
