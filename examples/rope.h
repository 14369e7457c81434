// A rope: a text held as a tree of one character per node, whose in-order
// sequence is the text. Positions are not stored: the counts OrderStatistics
// keeps give every node's position, so an edit is a Split at the position
// and a Join of the parts again (each splays, amortised O(log n)), and
// reading a character is Select.
#ifndef EXAMPLES_ROPE_H_
#define EXAMPLES_ROPE_H_

#include <binary_tree/balance.h>
#include <binary_tree/binary_tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace rope {

using Tree = binary_tree::BinaryTree<char, std::allocator<char>, binary_tree::OrderStatistics>;

class Rope {
 public:
  Rope() = default;
  // A rope holding `text`: its characters linked as a right chain by hand
  // (no summary upkeep per node), then Rebalance, which also computes every
  // count. O(n).
  explicit Rope(const std::string& text) {
    Tree::Node* last = nullptr;
    for (const char symbol : text) {
      Tree::Node* const node = tree_.NewNode(symbol);
      if (last == nullptr) {
        tree_.root = node;
      } else {
        last->right = node;
        node->parent = last;
      }
      last = node;
      ++tree_.count;  // owned from here, so a later throw releases it
    }
    binary_tree::Rebalance(tree_);
  }

  std::int32_t size() const noexcept { return tree_.count; }
  const Tree& tree() const noexcept { return tree_; }

  // Inserts `symbol` before position `at` (0 <= at <= size()). The node is
  // made first, so a failed allocation leaves the text as it was.
  void Insert(std::int32_t at, char symbol) {
    Tree middle;
    if (!middle.CreateRoot(symbol)) return;
    Tree right = binary_tree::Split(tree_, at);
    // The three trees share one allocator, so neither Join can refuse.
    static_cast<void>(binary_tree::Join(tree_, std::move(middle)));
    static_cast<void>(binary_tree::Join(tree_, std::move(right)));
  }

  // Erases the character at position `at` (0 <= at < size()).
  void Erase(std::int32_t at) {
    Tree right = binary_tree::Split(tree_, at);
    Tree after = binary_tree::Split(right, 1);  // `right` keeps the one character, released here
    static_cast<void>(binary_tree::Join(tree_, std::move(after)));
  }

  char At(std::int32_t at) const { return binary_tree::Select(tree_, at)->value; }

  std::string Text() const {
    std::string text;
    text.reserve(static_cast<std::size_t>(tree_.count));
    for (const auto& node : binary_tree::InOrder(tree_)) text += node.value;
    return text;
  }

 private:
  Tree tree_;
};

}  // namespace rope

#endif  // EXAMPLES_ROPE_H_
