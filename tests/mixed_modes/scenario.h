// One program, two translation units that use the same tree type with the
// debug checks on (checked.cpp) and off (unchecked.cpp). Each runs the same
// misuse, an insertion below a node that is neither the root nor has a
// parent, which the checks refuse with a message and which unchecked code
// carries out.
#ifndef TESTS_MIXED_MODES_SCENARIO_H_
#define TESTS_MIXED_MODES_SCENARIO_H_

#include <binary_tree/binary_tree.h>

#include "modes.h"

namespace mixed_modes {
namespace {

// The scenario itself, compiled in each translation unit's own mode (of
// internal linkage, so that the units do not share it).
int InsertBelowAnOrphan() {
  binary_tree::BinaryTree<int> tree;
  if (!tree.CreateRoot(0)) return -1;
  binary_tree::TreeNode<int>* const orphan = tree.NewNode(1);
  const bool inserted = tree.InsertLeft(orphan, 2);
  const int below = inserted && orphan->left != nullptr ? 1 : 0;
  // Put right by hand what the unchecked insertion did.
  tree.DeleteNode(orphan->left);
  tree.DeleteNode(orphan);
  tree.count = 1;
  tree.current = tree.root;
  return below;
}

}  // namespace
}  // namespace mixed_modes

#endif  // TESTS_MIXED_MODES_SCENARIO_H_
