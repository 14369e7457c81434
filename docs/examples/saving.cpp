// Saving a tree to bytes and loading it back.
#include <binary_tree/binary_tree.h>
#include <binary_tree/serialize.h>

#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

int main() {
  binary_tree::BinaryTree<std::int32_t> tree;
  if (!tree.CreateRoot(1) || !tree.InsertLeft(tree.root, 2)) return 1;
  std::stringstream file;
  binary_tree::Write(file, tree);                     // shape, values, current, lists
  binary_tree::Write(file, tree.root->left);          // a subtree: no current, no lists
  auto copy = binary_tree::Read<std::int32_t>(file);  // stops right after the first tree
  auto left = binary_tree::Read<std::int32_t>(file);
  std::cout << "copy == tree: " << (copy == tree) << ", left count " << left.count << '\n';

  // Any other T: a writer, and a reader that gives none for bytes it refuses.
  binary_tree::BinaryTree<std::string> words;
  if (!words.CreateRoot("tree")) return 1;
  std::stringstream text;
  binary_tree::Write(text, words,
                     [](std::ostream& out, const std::string& word) { out << word << '\n'; });
  auto back =
      binary_tree::Read<std::string>(text, [](std::istream& in) -> std::optional<std::string> {
        std::string word;
        if (!std::getline(in, word)) return std::nullopt;
        return word;
      });
  std::cout << "back == words: " << (back == words) << '\n';

  // Bad bytes are refused with the offset of the fault.
  std::stringstream bad("BTRX");
  try {
    auto refused = binary_tree::Read<std::int32_t>(bad);
    std::cout << "read " << refused.count << " nodes\n";
  } catch (const binary_tree::FormatError& error) {
    std::cout << "refused at byte " << error.offset() << '\n';
  }
}
