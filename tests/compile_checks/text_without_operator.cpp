// The text forms and fmt on a value type without operator<< must not
// compile unless a label function is given: with FORM naming one writer
// (1 WriteText, 2 a subtree's WriteText, 3 operator<<, 4 WriteLevelOrder,
// 5 Draw, 6 fmt::format) the build fails on the one static_assert; with
// LABEL_FUNCTION=1 every writer that takes a label builds, so the failure
// comes from that check alone.
#include <binary_tree/binary_tree.h>
#include <binary_tree/draw.h>
#include <binary_tree/level_order_text.h>
#include <binary_tree/text.h>
#if FORM == 6
#include <binary_tree/fmt.h>
#endif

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
  binary_tree::WriteText(std::cout, tree, label);
  binary_tree::WriteText(std::cout, tree.root, label);
  binary_tree::WriteLevelOrder(std::cout, tree, label);
  binary_tree::Draw(std::cout, tree, label);
#elif FORM == 1
  binary_tree::WriteText(std::cout, tree);
#elif FORM == 2
  binary_tree::WriteText(std::cout, tree.root);
#elif FORM == 3
  std::cout << tree;
#elif FORM == 4
  binary_tree::WriteLevelOrder(std::cout, tree);
#elif FORM == 5
  binary_tree::Draw(std::cout, tree);
#elif FORM == 6
  std::cout << fmt::format("{}", tree);
#endif
  return 0;
}
