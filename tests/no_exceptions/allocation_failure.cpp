// Built without exceptions: an allocation failure inside the library ends
// the program with the runtime's message (std::bad_alloc, by abort). The
// gate runs it once with `insert` (a node) and once with `copy` (a list
// entry of a container's copy) and checks both; reaching the end of main is
// a failure.
#include <binary_tree/binary_tree.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "alloc_hook.h"

int main(int argc, char** argv) {
  binary_tree::BinaryTree<std::string> tree;
  if (!tree.CreateRoot("root")) return 1;
  tree.auxList1 = new binary_tree::LinkedList;
  tree.auxList1->Prepend(1);
  tree.auxList1->Prepend(2);
  if (argc > 1 && std::strcmp(argv[1], "copy") == 0) {
    alloc_hook::FailAfter(2);  // the copy's node and its list, then the list's first entry
    const binary_tree::BinaryTree<std::string> copy = tree;
    std::fprintf(stderr, "the failed allocation was not noticed: %d nodes copied\n",
                 static_cast<int>(copy.count));
  } else {
    alloc_hook::FailAfter(0);
    const bool inserted = tree.InsertLeft(tree.root, "x");
    std::fprintf(stderr, "the failed allocation was not noticed: %s, count %d\n",
                 inserted ? "inserted" : "refused", static_cast<int>(tree.count));
  }
  return 0;
}
