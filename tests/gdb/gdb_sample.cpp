// The program the gdb pretty-printer test debugs: it builds the trees the
// test prints, stops in Inspect(), then repairs the corrupt ones so that
// every tree is released cleanly.
#include <cstdint>

#include <binary_tree/binary_tree.h>

using Tree = binary_tree::BinaryTree<std::int32_t>;

// The test's breakpoint; the trees are locals of main, one frame up.
__attribute__((noinline)) void Inspect() {
  static volatile int reached = 0;
  reached = reached + 1;
}

int main() {
  Tree empty;

  Tree one;
  one.CreateRoot(10);

  // 1(2(,4),3), current on 4.
  Tree small;
  small.CreateRoot(1);
  small.InsertLeft(small.root, 2);
  small.InsertRight(small.root, 3);
  small.InsertRight(small.root->left, 4);

  // A right chain longer than gdb prints by default.
  Tree chain;
  chain.CreateRoot(0);
  for (std::int32_t i = 1; i < 300; ++i) chain.InsertRight(chain.current, i);

  // Corrupt trees, as a stray write could leave them.
  Tree cycle;  // the leaf's left link leads back to the root
  cycle.CreateRoot(5);
  cycle.InsertLeft(cycle.root, 6);
  cycle.InsertLeft(cycle.current, 7);
  binary_tree::TreeNode<std::int32_t>* const leaf = cycle.current;
  leaf->left = cycle.root;

  Tree bad_parent;  // a child whose parent link points elsewhere
  bad_parent.CreateRoot(8);
  bad_parent.InsertRight(bad_parent.root, 9);
  bad_parent.root->right->parent = one.root;

  Tree wrong_count;  // count says more nodes than the tree holds
  wrong_count.CreateRoot(11);
  wrong_count.count = 4;

  Tree stray_current;  // current on a node of another tree
  stray_current.CreateRoot(12);
  stray_current.current = one.root;

  Tree unreadable;  // a child link into unmapped memory
  unreadable.CreateRoot(13);
  unreadable.InsertLeft(unreadable.root, 14);
  unreadable.count = 3;
  auto* const wild = reinterpret_cast<binary_tree::TreeNode<std::int32_t>*>(16);
  unreadable.root->right = wild;

  Inspect();

  leaf->left = nullptr;
  bad_parent.root->right->parent = bad_parent.root;
  wrong_count.count = 1;
  unreadable.root->right = nullptr;
  unreadable.count = 2;
  return 0;
}
