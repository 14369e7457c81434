// WriteDot on a value type without operator<< must not compile unless a
// label function is given: with LABEL_FUNCTION=0 the build fails on
// WriteDot's one static_assert (for the tree and for a subtree), with 1 the
// same program builds, so the failure comes from that check alone.
#include <binary_tree/binary_tree.h>
#include <binary_tree/dot.h>

#include <iostream>

namespace {

struct Point {
  int x = 0;
  int y = 0;
};

}  // namespace

int main() {
  binary_tree::BinaryTree<Point> tree;
  if (!tree.CreateRoot(Point{1, 2})) return 1;
#if LABEL_FUNCTION
  const auto label = [](std::ostream& text, const Point& point) {
    text << point.x << ", " << point.y;
  };
  binary_tree::WriteDot(std::cout, tree, label);
  binary_tree::WriteDot(std::cout, tree.root, label);
#elif SUBTREE
  binary_tree::WriteDot(std::cout, tree.root);
#else
  binary_tree::WriteDot(std::cout, tree);
#endif
  return 0;
}
