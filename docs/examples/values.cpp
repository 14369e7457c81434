// Move-only values, deep copies, comparison and swap.
#include <binary_tree/binary_tree.h>

#include <iostream>
#include <memory>
#include <string>
#include <utility>

int main() {
  // Move-only values: inserted by move or constructed in place.
  binary_tree::BinaryTree<std::unique_ptr<int>> owners;
  if (!owners.CreateRoot(std::make_unique<int>(1))) return 1;
  if (owners.EmplaceLeft(owners.root, new int(2)) == nullptr)
    return 1;                      // unique_ptr<int>(new int(2))
  auto moved = std::move(owners);  // O(1); owners is empty
  std::cout << "moved count " << moved.count << ", source empty " << owners.empty() << '\n';

  // Deep copies, compared by shape and values.
  binary_tree::BinaryTree<std::string> words;
  if (!words.CreateRoot("root") || !words.InsertLeft(words.root, "left")) return 1;
  binary_tree::BinaryTree<std::string> copy = words;  // same shape, values, count; current mapped
  std::cout << "copy == words: " << (copy == words) << '\n';
  copy.root->left->value = "changed";
  std::cout << "copy != words: " << (copy != words) << '\n';
  auto branch = words.CopySubtree(words.root->left);  // a container holding a copy of that subtree
  swap(copy, branch);                                 // O(1), found by argument-dependent lookup
  std::cout << "copy holds " << copy.root->value << ", branch holds " << branch.root->left->value
            << '\n';
}
