// A program that takes the library through its modules: it builds a tree,
// walks it, keeps order statistics, and writes and reads the text forms,
// and prints what it found (tests/modules/run.sh compares that with what the
// headers give). Built with -DBINARY_TREE_CONSUMER_INCLUDES it includes the
// headers instead, the same program: bench/compile_time.py times the two.
#ifdef BINARY_TREE_CONSUMER_INCLUDES
#include <binary_tree/binary_tree.h>
#include <binary_tree/draw.h>
#include <binary_tree/level_order_text.h>
#include <binary_tree/text.h>
#else
import binary_tree.text;
#endif

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

namespace {

// `(1 (2 () (4)) (3))`, built by hand.
bool Build(binary_tree::BinaryTree<std::int32_t>& tree) {
  return tree.CreateRoot(1) && tree.InsertLeft(tree.root, 2) && tree.InsertRight(tree.root, 3) &&
         tree.InsertRight(tree.root->left, 4);
}

}  // namespace

int main() {
  binary_tree::BinaryTree<std::int32_t> tree;
  if (!Build(tree)) return 1;
  std::cout << "pre-order:";
  for (const auto& node : PreOrder(std::as_const(tree))) std::cout << ' ' << node.value;
  std::cout << "\nin-order:";
  ForEach(InOrder(tree), [](auto& node) { std::cout << ' ' << node.value; });
  std::cout << "\nlevel order:";
  for (const auto& node : LevelOrder(std::as_const(tree))) std::cout << ' ' << node.value;
  std::cout << "\nheight " << Height(tree.root) << ", size " << SubtreeSize(tree.root)
            << ", lowest common ancestor of 4 and 3: "
            << LowestCommonAncestor(tree.root->left->right, tree.root->right)->value << '\n';

  binary_tree::BinaryTree<std::int32_t, std::allocator<std::int32_t>, binary_tree::OrderStatistics>
      ranked;
  bool made = ranked.CreateRoot(20) && ranked.InsertLeft(ranked.root, 10) &&
              ranked.InsertRight(ranked.root, 30);
  if (!made) return 1;
  std::cout << "select 2: " << Select(ranked, 2)->value << '\n';

  std::cout << "text: " << tree << '\n';
  std::stringstream text;
  WriteLevelOrder(text, tree);
  std::cout << "level-order list: " << text.str() << '\n';
  auto copy = binary_tree::ReadLevelOrder<std::int32_t>(text);
  std::cout << "read back equal: " << (copy == tree ? "yes" : "no") << '\n';
  Draw(std::cout, tree);
  std::istringstream broken("(1 (2)");
  try {
    (void)binary_tree::ReadText<std::int32_t>(broken);
  } catch (const binary_tree::FormatError& error) {
    std::cout << "refused: " << error.what() << '\n';
  }
  return 0;
}
