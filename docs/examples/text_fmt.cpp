// fmt: {} the bracket form, {:l} the level-order list, {:d} the drawing.
#include <binary_tree/binary_tree.h>
#include <binary_tree/fmt.h>  // and link fmt::fmt

int main() {
  binary_tree::BinaryTree<int> tree;
  if (!tree.CreateRoot(1) || !tree.InsertLeft(tree.root, 2) || !tree.InsertRight(tree.root, 3))
    return 1;
  fmt::print("{} {:l}\n{:d}", tree, tree, tree);
}
