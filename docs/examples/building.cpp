// Building a tree: a root, children, a removal, and a list the container owns.
#include <binary_tree/binary_tree.h>

#include <cstdint>
#include <iostream>

int main() {
  binary_tree::BinaryTree<std::int32_t> tree;
  if (!tree.CreateRoot(1)) return 1;             // root and current; count 1
  if (!tree.InsertLeft(tree.root, 2)) return 1;  // current moves to the new node
  if (!tree.InsertRight(tree.root, 3)) return 1;
  std::cout << "count " << tree.count << ", current " << tree.current->value << '\n';

  auto* left = tree.LeftChild(tree.root);
  if (!tree.Remove(left)) return 1;  // releases that subtree; current = root
  std::cout << "count " << tree.count << ", current " << tree.current->value << '\n';

  tree.auxList1 = new binary_tree::LinkedList;  // the container now owns the list
  tree.auxList1->Prepend(7);
  std::cout << "auxList1 head " << tree.auxList1->head->item << '\n';
  std::cout << (tree.Verify() ? "verified" : "broken") << '\n';
  // The destructor releases the tree, children before parents, then auxList1,
  // auxList2 and auxList3.
}
