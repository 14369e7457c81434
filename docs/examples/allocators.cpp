// A tree whose nodes come from a std::pmr memory resource.
#include <binary_tree/binary_tree.h>
#include <binary_tree/pmr.h>

#include <iostream>
#include <memory_resource>
#include <utility>

int main() {
  std::pmr::monotonic_buffer_resource arena;
  binary_tree::pmr::BinaryTree<int> tree{std::pmr::polymorphic_allocator<int>(&arena)};
  if (!tree.CreateRoot(1) || !tree.InsertLeft(tree.root, 2)) return 1;  // both nodes from the arena
  auto copy = tree;  // a copy uses the default resource, as std::pmr containers do
  std::cout << "copy on the default resource: "
            << (copy.get_allocator().resource() == std::pmr::get_default_resource()) << '\n';
  binary_tree::pmr::BinaryTree<int> other{std::pmr::polymorphic_allocator<int>(&arena)};
  other = std::move(tree);  // equal allocators: O(1), the nodes change hands
  std::cout << "moved " << other.count << " nodes, source count " << tree.count << '\n';
}
