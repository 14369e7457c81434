// The program the gdb pretty-printer test debugs: it builds the trees and
// lists the test prints, stops in Inspect(), then repairs the corrupt ones
// so that everything is released cleanly. It names the printers for gdb to
// load (gdb_printers.h), so the test sources nothing.
#include <binary_tree/binary_tree.h>
#include <binary_tree/gdb_printers.h>
#include <binary_tree/leaves.h>
#include <binary_tree/level_order.h>
#include <binary_tree/pmr.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using Tree = binary_tree::BinaryTree<std::int32_t>;
using binary_tree::LinkedList;
using binary_tree::ListEntry;

// The test's breakpoint; the trees are locals of main, one frame up.
__attribute__((noinline)) void Inspect() {
  static volatile int reached = 0;
  reached = reached + 1;
}

namespace {

// What an insertion returned: a refusal ends the program with status 1.
void Must(bool done) {
  if (!done) throw std::logic_error("an insertion was refused");
}

// A list holding `items` in that order.
LinkedList* MakeList(std::initializer_list<std::int32_t> items) {
  auto* list = new LinkedList;
  for (const auto* it = items.end(); it != items.begin();) list->Prepend(*--it);
  return list;
}

// An allocator of the program's own, to show that any allocator is
// recognised.
template <typename T>
struct CountingAllocator {
  using value_type = T;
  CountingAllocator() = default;
  template <typename U>
  explicit CountingAllocator(const CountingAllocator<U>& /*other*/) noexcept {}
  T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* pointer, std::size_t n) noexcept {
    std::allocator<T>().deallocate(pointer, n);
  }
  friend bool operator==(const CountingAllocator& /*a*/, const CountingAllocator& /*b*/) {
    return true;
  }
  friend bool operator!=(const CountingAllocator& /*a*/, const CountingAllocator& /*b*/) {
    return false;
  }
};

// A value holding a tree of its own type: trees nested through their values.
struct Nest {
  std::int32_t id = 0;
  binary_tree::BinaryTree<Nest> inner;
};

// Trees nested through another printer: a std::vector of trees in a value.
struct Forest {
  std::int32_t id = 0;
  std::vector<binary_tree::BinaryTree<Forest>> trees;
};

// A value of class type, for the compact setting.
struct Token {
  char symbol = 0;
  double weight = 0;
};

// A value larger than the test's max-value-size.
struct Big {
  char bytes[100000] = {};
};

}  // namespace

// A function-try-block: a failure ends the program with a status rather
// than through std::terminate.
int main() try {
  Tree empty;

  Tree one;
  Must(one.CreateRoot(10));

  // 1(2(-, 4), 3), current on 4.
  Tree small;
  Must(small.CreateRoot(1));
  Must(small.InsertLeft(small.root, 2));
  Must(small.InsertRight(small.root, 3));
  Must(small.InsertRight(small.root->left, 4));

  // A right chain longer than gdb prints by default.
  Tree chain;
  Must(chain.CreateRoot(0));
  for (std::int32_t i = 1; i < 300; ++i) Must(chain.InsertRight(chain.current, i));

  // A left chain deeper than the most nodes a print reads.
  Tree deep;
  Must(deep.CreateRoot(0));
  for (std::int32_t i = 1; i < 20000; ++i) Must(deep.InsertLeft(deep.current, i));

  // A long left arm and a right child: a walk within a depth reaches the
  // right child before the arm uses up the nodes a print may read.
  Tree lopsided;
  Must(lopsided.CreateRoot(50));
  Must(lopsided.InsertRight(lopsided.root, 60));
  Must(lopsided.InsertLeft(lopsided.root, 51));
  for (std::int32_t i = 52; i < 60; ++i) Must(lopsided.InsertLeft(lopsided.current, i));

  // Strings, one of them with the characters the shape uses.
  binary_tree::BinaryTree<std::string> words;
  Must(words.CreateRoot("root"));
  Must(words.InsertLeft(words.root, "left"));
  Must(words.InsertRight(words.root, "a(b, -)"));
  Must(words.InsertRight(words.root->left, ""));

  // Nodes from a memory resource.
  std::pmr::monotonic_buffer_resource pool;
  binary_tree::pmr::BinaryTree<std::int32_t> pooled{
      std::pmr::polymorphic_allocator<std::int32_t>(&pool)};
  Must(pooled.CreateRoot(20));
  Must(pooled.InsertLeft(pooled.root, 21));

  binary_tree::BinaryTree<std::int32_t, CountingAllocator<std::int32_t>> counted;
  Must(counted.CreateRoot(22));

  // A tree with lists: three items with current on the second, none, and
  // an empty list.
  Tree listed;
  Must(listed.CreateRoot(30));
  listed.auxList1 = MakeList({7, 8, 9});
  listed.auxList1->current = listed.auxList1->head->next;
  listed.auxList1->extra1 = -1;
  listed.auxList1->extra2 = 2;
  listed.auxList3 = new LinkedList;

  // Corrupt trees, as a stray write could leave them.
  Tree cycle;  // the leaf's left link leads back to the root
  Must(cycle.CreateRoot(5));
  Must(cycle.InsertLeft(cycle.root, 6));
  Must(cycle.InsertLeft(cycle.current, 7));
  binary_tree::TreeNode<std::int32_t>* const leaf = cycle.current;
  leaf->left = cycle.root;

  Tree bad_parent;  // a child whose parent link points elsewhere
  Must(bad_parent.CreateRoot(8));
  Must(bad_parent.InsertRight(bad_parent.root, 9));
  bad_parent.root->right->parent = one.root;

  Tree wrong_count;  // count says more nodes than the tree holds
  Must(wrong_count.CreateRoot(11));
  wrong_count.count = 4;

  Tree short_count;  // count says fewer nodes than the tree holds
  Must(short_count.CreateRoot(15));
  Must(short_count.InsertLeft(short_count.root, 16));
  Must(short_count.InsertRight(short_count.root, 17));
  short_count.count = 2;

  Tree stray_current;  // current on a node of another tree
  Must(stray_current.CreateRoot(12));
  stray_current.current = one.root;

  Tree unreadable;  // a child link into unmapped memory
  Must(unreadable.CreateRoot(13));
  Must(unreadable.InsertLeft(unreadable.root, 14));
  unreadable.count = 3;
  auto* const wild = reinterpret_cast<binary_tree::TreeNode<std::int32_t>*>(16);
  unreadable.root->right = wild;

  Tree rootless;  // a count and a current but no root
  rootless.count = 2;
  rootless.current = one.root;

  // Corrupt lists: in a tree, one whose last entry's link leads back to
  // the second and one in unmapped memory; then a link into unmapped
  // memory and current on an entry of another list.
  Tree tangled;
  Must(tangled.CreateRoot(40));
  tangled.auxList2 = MakeList({1, 2, 3});
  ListEntry* const last = tangled.auxList2->head->next->next;
  last->next = tangled.auxList2->head->next;
  tangled.auxList3 = reinterpret_cast<LinkedList*>(16);

  LinkedList broken;
  broken.Prepend(4);
  broken.head->next = reinterpret_cast<ListEntry*>(16);

  LinkedList stray_entry;
  stray_entry.Prepend(5);
  stray_entry.current = listed.auxList1->head;

  // Trees nested through their values: nested.root's value holds a tree
  // whose root's value holds a tree, and so on, 2000 levels; the first
  // level has a second node and a list.
  binary_tree::BinaryTree<Nest> nested;
  Must(nested.CreateRoot(Nest{0, {}}));
  Must(nested.InsertLeft(nested.root, Nest{-1, {}}));
  nested.auxList1 = MakeList({3});
  binary_tree::BinaryTree<Nest>* level = &nested;
  for (std::int32_t i = 1; i < 2000; ++i) {
    Must(level->root->value.inner.CreateRoot(Nest{i, {}}));
    level = &level->root->value.inner;
  }

  binary_tree::BinaryTree<Forest> forest;
  Must(forest.CreateRoot(Forest{0, {}}));
  binary_tree::BinaryTree<Forest>* grove = &forest;
  for (std::int32_t i = 1; i < 300; ++i) {
    Must(grove->root->value.trees.emplace_back().CreateRoot(Forest{i, {}}));
    grove = &grove->root->value.trees.back();
  }

  binary_tree::BinaryTree<Token> tokens;
  Must(tokens.CreateRoot(Token{'+', 7}));
  Must(tokens.InsertLeft(tokens.root, Token{'3', 3}));
  Must(tokens.InsertRight(tokens.root, Token{'4', 4}));

  binary_tree::BinaryTree<Big> big;
  Must(big.CreateRoot(Big{}));
  Must(big.InsertRight(big.root, Big{}));
  [[maybe_unused]] const auto on_big = binary_tree::PreOrder(std::as_const(big)).begin();

  // Lists for the print limit: ten items with current on the ninth, and a
  // current without a head.
  LinkedList long_list;
  for (std::int32_t i = 10; i > 0; --i) long_list.Prepend(i);
  long_list.current = long_list.head;
  for (int i = 0; i < 8; ++i) long_list.current = long_list.current->next;
  LinkedList headless;
  headless.Prepend(6);
  ListEntry* const headless_entry = headless.head;
  headless.head = nullptr;
  headless.current = headless_entry;

  // Walk iterators: on a node, and at the end.
  auto on_node = binary_tree::InOrder(small).begin();
  ++on_node;
  [[maybe_unused]] const auto at_end = binary_tree::PostOrder(std::as_const(small)).end();
  auto post_on_root = binary_tree::PostOrder(std::as_const(small)).begin();
  while (&*post_on_root != small.root) ++post_on_root;
  auto on_leaf = binary_tree::Leaves(small).begin();
  ++on_leaf;
  [[maybe_unused]] const auto on_word = binary_tree::PreOrder(words.root->left).begin();
  auto level_walk = binary_tree::LevelOrder(small);
  auto on_level = level_walk.begin();
  ++on_level;
  [[maybe_unused]] const auto level_end = level_walk.end();

  // Walks: of a tree, of a subtree, of an empty tree, of nothing.
  [[maybe_unused]] const auto tree_walk = binary_tree::PreOrder(small);
  [[maybe_unused]] const auto subtree_walk = binary_tree::InOrder(std::as_const(small).root->left);
  [[maybe_unused]] const auto leaves_walk = binary_tree::Leaves(small.root->left);
  [[maybe_unused]] const auto empty_walk = binary_tree::PostOrder(empty);
  [[maybe_unused]] const binary_tree::PreOrderWalk<std::int32_t> no_walk;

  // A tree with a summary policy: the node type and its summaries show.
  binary_tree::BinaryTree<std::int32_t, std::allocator<std::int32_t>, binary_tree::OrderStatistics>
      ranked;
  Must(ranked.CreateRoot(1));
  Must(ranked.InsertLeft(ranked.root, 2));
  Must(ranked.InsertRight(ranked.root, 3));
  Must(ranked.InsertRight(ranked.root->left, 4));

  Inspect();

  headless.head = headless_entry;
  headless.current = nullptr;

  leaf->left = nullptr;
  bad_parent.root->right->parent = bad_parent.root;
  wrong_count.count = 1;
  short_count.count = 3;
  unreadable.root->right = nullptr;
  unreadable.count = 2;
  rootless.count = 0;
  rootless.current = nullptr;
  last->next = nullptr;
  tangled.auxList3 = nullptr;
  broken.head->next = nullptr;
  stray_entry.current = nullptr;
  return 0;
} catch (...) {
  return 1;
}
