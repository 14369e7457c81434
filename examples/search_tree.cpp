// An unbalanced binary search tree on top of binary_tree: insertion by key,
// lookup and the in-order listing on random keys; then the Day-Stout-Warren
// rebalancing, by rotations alone, of the right chain that a sorted
// insertion of 1 000 000 keys makes, down to the minimum height.
#include <binary_tree/binary_tree.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <random>
#include <vector>

namespace {

using Tree = binary_tree::BinaryTree<std::int32_t>;
using Node = Tree::Node;

// Returns false when `key` is already in the tree.
bool Insert(Tree& tree, std::int32_t key) {
  if (tree.root == nullptr) return tree.CreateRoot(key);
  Node* node = tree.root;
  for (;;) {
    if (key == node->value) return false;
    Node* next = key < node->value ? node->left : node->right;
    if (next == nullptr) {
      return key < node->value ? tree.InsertLeft(node, key) : tree.InsertRight(node, key);
    }
    node = next;
  }
}

const Node* Find(const Tree& tree, std::int32_t key) {
  const Node* node = tree.root;
  while (node != nullptr && node->value != key) {
    node = key < node->value ? node->left : node->right;
  }
  return node;
}

bool InOrderIsAscending(const Tree& tree) {
  const Node* previous = nullptr;
  for (const Node& node : InOrder(tree)) {
    if (previous != nullptr && !(previous->value < node.value)) return false;
    previous = &node;
  }
  return true;
}

// Day-Stout-Warren, step 1: rotate every left child up until the tree is a
// right chain (the "vine").
void MakeVine(Tree& tree) {
  Node* node = tree.root;
  while (node != nullptr) {
    if (node->left != nullptr) {
      static_cast<void>(tree.RotateRight(node));  // it has a left child: never refused
      node = node->parent;                        // the former left child, now in node's place
    } else {
      node = node->right;
    }
  }
}

// Step 2: `rotations` left rotations at every second node of the vine.
void Compress(Tree& tree, std::int32_t rotations) {
  Node* node = tree.root;
  for (std::int32_t i = 0; i < rotations && node != nullptr && node->right != nullptr; ++i) {
    static_cast<void>(tree.RotateLeft(node));  // it has a right child: never refused
    node = node->parent->right;
  }
}

void Rebalance(Tree& tree) {
  MakeVine(tree);
  const std::int32_t n = tree.count;
  std::int32_t full = 1;  // the nodes of the largest complete tree within n
  while (2 * full + 1 <= n) full = 2 * full + 1;
  Compress(tree, n - full);
  for (std::int32_t m = full / 2; m > 0; m /= 2) Compress(tree, m);
}

}  // namespace

int main() try {
  // Random keys: a few thousand, some repeated.
  Tree tree;
  std::mt19937 random(2026);
  std::uniform_int_distribution<std::int32_t> key(0, 9999);
  std::vector<std::int32_t> inserted;
  for (int i = 0; i < 5000; ++i) {
    const std::int32_t k = key(random);
    if (Insert(tree, k)) inserted.push_back(k);
  }
  bool all_found = true;
  for (std::int32_t k : inserted) all_found = all_found && Find(tree, k) != nullptr;
  std::printf("random keys: %d distinct, height %d, all found: %s, in-order ascending: %s\n",
              tree.count, binary_tree::Height(tree.root), all_found ? "yes" : "no",
              InOrderIsAscending(tree) ? "yes" : "no");

  // A sorted insertion makes a right chain; append at its right end so that
  // building it costs linear time.
  Tree sorted;
  constexpr std::int32_t kKeys = 1000000;
  for (Node* last = sorted.EmplaceRoot(0); sorted.count < kKeys;) {
    last = sorted.EmplaceRight(last, sorted.count);
  }
  std::printf("sorted insertion of %d keys: height %d\n", sorted.count,
              binary_tree::Height(sorted.root));

  Rebalance(sorted);
  std::int32_t expected = 0;
  bool unchanged = true;
  for (const auto& node : InOrder(sorted)) unchanged = unchanged && node.value == expected++;
  unchanged = unchanged && expected == kKeys;
  std::printf("after rebalancing: height %d, in-order unchanged: %s\n",
              binary_tree::Height(sorted.root), unchanged ? "yes" : "no");
  return all_found && unchanged && sorted.Verify() ? 0 : 1;
} catch (const std::exception& error) {  // out of memory, say
  std::fprintf(stderr, "search_tree: %s\n", error.what());
  return 1;
}
