#!/usr/bin/env python3
"""The mutation check: hand-written faults in the library, each built and run against the tests.

Each fault below replaces one exact snippet of a file: a header, the gdb printer or a CMake
rule. For every fault the script writes the changed file into a scratch copy of the checkout
(never into the checkout itself) and runs the tests in stages, stopping at the first that
catches it: the unit-test binary without the ten-million-element suites; the compile checks;
everything else CTest runs (the examples, the driver, the package consumers, the gdb printer
test, the fuzz replays, the README check) with the deep-checks program; and the unit tests
built as C++20, where the ranges code is compiled. One scratch Debug build per standard is
shared by all faults, so only what the file touches is rebuilt, and a fault outside the headers
skips the stages that cannot see it. It ends with the faults that no test noticed.

    tools/mutate.py                 # every fault; exit status 1 if any survives
    tools/mutate.py --list          # the table
    tools/mutate.py insert-no-parent-link swap-no-count   # some faults only
    tools/mutate.py --work /tmp/mutants   # keep the scratch copy and builds for a later run

A fault marked with a reason in the sixth column is known to be equivalent (no test can tell it
from the real code); it is still run, and reported apart if it survives. A fault whose original
is not found exactly once (or whose file is gone) is stale: the script lists every stale fault
and stops with status 2 before building anything.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# (id, file, exact original snippet, replacement, what the fault is[, why it is equivalent]).
# The file is relative to container/ ("binary_tree/dot.h", "binary_tree_printers.py"); "../"
# leads out of it to the rest of the checkout ("../CMakeLists.txt"). Each original must occur
# exactly once in its file.
FAULTS = [
    # --- insertion -------------------------------------------------------------------------------
    ("insert-no-parent-link", "binary_tree/binary_tree.h",
     "    detail::LinkChild(node, slot, child);\n    ++count;",
     "    node->*slot = child;\n    ++count;",
     "an inserted node is not linked to its parent"),
    ("insert-no-count", "binary_tree/binary_tree.h",
     "    detail::LinkChild(node, slot, child);\n    ++count;\n    current = child;",
     "    detail::LinkChild(node, slot, child);\n    current = child;",
     "insertion leaves count as it was"),
    ("insert-current-on-parent", "binary_tree/binary_tree.h",
     "    current = child;\n    SummarizeUp(node);\n    return child;",
     "    current = node;\n    SummarizeUp(node);\n    return child;",
     "insertion leaves current on the parent, not the new node"),
    ("insert-overwrites-child", "binary_tree/binary_tree.h",
     "if (node == nullptr || node->*slot != nullptr) return nullptr;",
     "if (node == nullptr) return nullptr;",
     "insertion into a taken slot replaces the child"),
    ("insert-no-overflow-check", "binary_tree/binary_tree.h",
     "if (count == std::numeric_limits<std::int32_t>::max()) {",
     "if (false) {",
     "insertion at the maximum count overflows it"),
    ("insert-overflow-off-by-one", "binary_tree/binary_tree.h",
     "if (count == std::numeric_limits<std::int32_t>::max()) {",
     "if (count >= std::numeric_limits<std::int32_t>::max() - 1) {",
     "insertion refuses one node early"),
    ("insert-no-debug-check", "binary_tree/binary_tree.h",
     "    detail::Expects(node == root || node->parent != nullptr,\n"
     "                    \"insertion below",
     "    detail::Expects(true,\n"
     "                    \"insertion below",
     "no debug check on insertion below a node outside the tree"),
    ("root-keeps-old-tree", "binary_tree/binary_tree.h",
     "    ReleaseTree();\n    root = fresh;",
     "    root = fresh;",
     "CreateRoot leaks the tree it replaces"),
    # --- removal ---------------------------------------------------------------------------------
    ("remove-current-none", "binary_tree/binary_tree.h",
     "    ExpectCountLeft(count, \"Remove of a node that was not of this tree\");\n    current = parent;",
     "    ExpectCountLeft(count, \"Remove of a node that was not of this tree\");\n"
     "    current = nullptr;\n    (void)parent;",
     "Remove leaves current none instead of on the parent"),
    ("remove-no-count", "binary_tree/binary_tree.h",
     "      FreeNode(node);\n      --count;",
     "      FreeNode(node);",
     "releasing a subtree leaves count as it was"),
    ("unlink-clears-wrong-side", "binary_tree/detail/links.h",
     "  if (parent->left == node) {\n    parent->left = nullptr;",
     "  if (parent->left == node) {\n    parent->right = nullptr;",
     "unlinking a left child clears the parent's right link"),
    ("unlink-root-kept", "binary_tree/detail/links.h",
     "  if (node == *root) {\n    *root = nullptr;",
     "  if (node == *root) {\n    (void)root;",
     "removing the root leaves root on the released node"),
    ("unlink-keeps-parent", "binary_tree/detail/links.h",
     "    parent->right = nullptr;\n  }\n  node->parent = nullptr;",
     "    parent->right = nullptr;\n  }",
     "a cut-out node keeps its parent link"),
    ("unlink-no-debug-check", "binary_tree/detail/links.h",
     "  Expects(parent->left == node || parent->right == node,",
     "  Expects(true,",
     "no debug check that the parent links to the removed node"),
    ("unlink-climbs-to-root", "binary_tree/detail/links.h",
     "  Expects(parent->left == node || parent->right == node,",
     "  Expects([&] { const N* up = node; while (up->parent != nullptr) up = up->parent; return up == *root; }() && (parent->left == node || parent->right == node),",
     "the debug check climbs to the root again: O(depth) per removal"),
    ("release-right-not-cleared", "binary_tree/detail/subtree_algorithms.h",
     "          up.node->right = nullptr;\n",
     "",
     "the release walk does not clear a right link it follows"),
    ("release-climbs-past-top", "binary_tree/detail/subtree_algorithms.h",
     "      } else {\n        dispose(node);\n        return;\n      }",
     "      } else {\n        N* const up = node->parent;\n        dispose(node);\n        if (up == nullptr) return;\n        node = up;\n      }",
     "the release walk reads the top's parent link",
     "every subtree reaching the release walk has a top without a parent: the root, or a node UnlinkSubtree has just cut loose (unlink-keeps-parent shows the two guards together)"),
    # --- copies, ==, CopySubtree -----------------------------------------------------------------
    ("copy-no-current", "binary_tree/binary_tree.h",
     "    current = copy.image;",
     "    current = nullptr;",
     "a copy's current stays none"),
    ("copy-no-parent-link", "binary_tree/detail/subtree_algorithms.h",
     "            copy->parent = at.to;\n",
     "",
     "copied nodes are not linked to their parents"),
    ("copy-no-count", "binary_tree/binary_tree.h",
     "          ++made;\n",
     "",
     "a copy's count stays 0"),
    ("copy-skips-list", "binary_tree/binary_tree.h",
     "    auxList3 = CopyList(other.auxList3);",
     "    (void)other.auxList3;",
     "a copy leaves out the third list"),
    ("copy-subtree-no-current", "binary_tree/binary_tree.h",
     "copy.CopyNodesFrom<false>(node, node);",
     "copy.CopyNodesFrom<false>(node, nullptr);",
     "CopySubtree leaves current none"),
    ("equal-ignores-values", "binary_tree/detail/subtree_algorithms.h",
     "    return same_shape && equal(*at.node, *at.other);",
     "    return same_shape;",
     "== compares shapes only"),
    ("equal-ignores-right", "binary_tree/detail/subtree_algorithms.h",
     " &\n                            ((at.node->right == nullptr) == (at.other->right == nullptr));",
     ";",
     "== does not compare right links"),
    ("equal-empty-vs-any", "binary_tree/detail/subtree_algorithms.h",
     "if (a == nullptr || b == nullptr) return a == b;",
     "if (a == nullptr || b == nullptr) return true;",
     "an empty tree equals every tree"),
    # --- allocators, moves, swap -----------------------------------------------------------------
    ("copy-assign-no-propagate", "binary_tree/binary_tree.h",
     "if constexpr (kCopyAssignPropagates) allocator_ = copy.allocator_;",
     "",
     "copy assignment keeps the allocator when it should propagate"),
    ("move-assign-no-propagate", "binary_tree/binary_tree.h",
     "if constexpr (kMoveAssignPropagates) allocator_ = std::move(other.allocator_);",
     "",
     "move assignment keeps the allocator when it should propagate"),
    ("move-assign-takes-foreign-nodes", "binary_tree/binary_tree.h",
     "    if constexpr (!kMoveAssignPropagates && !kAlwaysEqual) {\n"
     "      if (allocator_ != other.allocator_) {",
     "    if constexpr (!kMoveAssignPropagates && !kAlwaysEqual) {\n"
     "      if (false) {",
     "move assignment takes nodes from an unequal allocator"),
    ("move-alloc-keeps-source", "binary_tree/binary_tree.h",
     "        CopyTreeFrom<true>(other);\n        other.ReleaseTree();",
     "        CopyTreeFrom<true>(other);",
     "moving to another allocator leaves the source its nodes"),
    ("swap-no-count", "binary_tree/binary_tree.h",
     "    std::swap(count, other.count);\n",
     "",
     "swap leaves the counts"),
    ("swap-no-allocator", "binary_tree/binary_tree.h",
     "      swap(allocator_, other.allocator_);",
     "      (void)other;",
     "swap keeps the allocators when they should propagate"),
    ("swap-no-debug-check", "binary_tree/binary_tree.h",
     "detail::Expects(allocator_ == other.allocator_,",
     "detail::Expects(true,",
     "no debug check on swap of unequal allocators that do not propagate"),
    # --- grafting --------------------------------------------------------------------------------
    ("extract-no-count", "binary_tree/binary_tree.h",
     "    count -= size;\n",
     "",
     "Extract leaves count as it was"),
    ("extract-current-kept", "binary_tree/binary_tree.h",
     "    count -= size;\n    current = parent;",
     "    count -= size;\n    (void)parent;",
     "Extract leaves current where it was, possibly in the cut subtree"),
    ("extract-cut-current-none", "binary_tree/binary_tree.h",
     "    cut.current = node;",
     "    cut.current = nullptr;",
     "the extracted container's current is none"),
    ("extract-cut-count-off-by-one", "binary_tree/binary_tree.h",
     "    cut.count = size;",
     "    cut.count = size - 1;",
     "the extracted container counts one node too few"),
    ("attach-any-allocator", "binary_tree/binary_tree.h",
     "    if (!(allocator_ == other.allocator_)) return false;\n",
     "",
     "Attach takes nodes from an unequal allocator"),
    ("attach-self", "binary_tree/binary_tree.h",
     " || &other == this) {",
     ") {",
     "Attach of a container to itself is not refused"),
    ("attach-no-overflow-check", "binary_tree/binary_tree.h",
     "    if (other.count > std::numeric_limits<std::int32_t>::max() - count) return false;\n",
     "",
     "Attach overflows count"),
    ("attach-overflow-off-by-one", "binary_tree/binary_tree.h",
     "if (other.count > std::numeric_limits<std::int32_t>::max() - count) return false;",
     "if (other.count >= std::numeric_limits<std::int32_t>::max() - count) return false;",
     "Attach refuses a sum of exactly the maximum"),
    ("attach-no-parent-link", "binary_tree/binary_tree.h",
     "    detail::LinkChild(node, slot, top);\n",
     "    node->*slot = top;\n",
     "the attached root keeps no parent link"),
    ("attach-no-count", "binary_tree/binary_tree.h",
     "    count += other.count;\n",
     "",
     "Attach leaves count as it was"),
    ("attach-source-count-kept", "binary_tree/binary_tree.h",
     "    other.count = 0;\n",
     "",
     "Attach leaves the source's count"),
    ("attach-current-kept", "binary_tree/binary_tree.h",
     "    count += other.count;\n    current = top;",
     "    count += other.count;",
     "Attach leaves current where it was"),
    # --- rotations -------------------------------------------------------------------------------
    ("rotate-orphan", "binary_tree/binary_tree.h",
     "    if (node != root && node->parent == nullptr) return false;\n",
     "",
     "a rotation of a node outside the tree is not refused"),
    ("rotate-moved-parent-kept", "binary_tree/detail/links.h",
     "  if (moved != nullptr) moved->parent = node;\n",
     "",
     "the subtree a rotation moves keeps its old parent link"),
    ("rotate-pivot-parent-kept", "binary_tree/detail/links.h",
     "  pivot->parent = parent;\n",
     "",
     "the node a rotation lifts keeps its old parent link"),
    ("rotate-wrong-side-of-parent", "binary_tree/detail/links.h",
     "  } else if (parent->left == node) {",
     "  } else if (parent->right == node) {",
     "a rotation below a parent relinks the parent's other side"),
    ("rotate-root-kept", "binary_tree/detail/links.h",
     "    *root = pivot;\n",
     "",
     "a rotation at the root leaves root on the node that went down"),
    # --- measures --------------------------------------------------------------------------------
    ("size-off-by-one", "binary_tree/detail/subtree_algorithms.h",
     "  std::int32_t size = 0;\n",
     "  std::int32_t size = 1;\n",
     "SubtreeSize counts one too many"),
    ("depth-counts-node", "binary_tree/node_algorithms.h",
     "for (const N* up = node->parent; up != nullptr; up = up->parent) ++depth;",
     "for (const N* up = node; up->parent != nullptr; up = up->parent) depth += 2;",
     "Depth counts each link twice"),
    ("height-no-climb", "binary_tree/detail/subtree_algorithms.h",
     "      return {right, up_depth + 1};",
     "      return {right, up_depth};",
     "Height, climbing to a dropped entry, lowers the depth once too often"),
    ("height-none-zero", "binary_tree/detail/subtree_algorithms.h",
     "if (top == nullptr) return -1;",
     "if (top == nullptr) return 0;",
     "Height of none is 0"),
    ("depth-no-debug-check", "binary_tree/node_algorithms.h",
     "detail::Expects(node != nullptr, \"Depth of no node\");",
     "",
     "no debug check on Depth of none"),
    # --- Verify ----------------------------------------------------------------------------------
    ("verify-no-left-parent", "binary_tree/binary_tree.h",
     "      if (node.left != nullptr && node.left->parent != &node) {\n"
     "        return linked = child_of(\"left\", node.left, &node);\n      }\n",
     "",
     "Verify does not check left children's parent links"),
    ("verify-no-right-parent", "binary_tree/binary_tree.h",
     "      if (node.right != nullptr && node.right->parent != &node) {\n"
     "        return linked = child_of(\"right\", node.right, &node);\n      }\n",
     "",
     "Verify does not check right children's parent links"),
    ("verify-no-seen-limit", "binary_tree/binary_tree.h",
     "      if (seen == count) {",
     "      if (seen == count && false) {",
     "Verify walks on past count (a cycle never ends)"),
    ("verify-seen-overflows", "binary_tree/binary_tree.h",
     "      if (seen == count) {\n"
     "        report(\"more nodes reachable from root than count \", count, \" (node \", at(&node),\n"
     "               \" is one too many)\");\n"
     "        return linked = false;\n"
     "      }\n"
     "      ++seen;\n",
     "      if (++seen > count) {\n"
     "        report(\"more nodes reachable from root than count \", count, \" (node \", at(&node),\n"
     "               \" is one too many)\");\n"
     "        return linked = false;\n"
     "      }\n",
     "Verify counts before comparing: at the maximum count a cycle overflows it and never ends",
     "caught by DeepVerifyTest only (two billion steps round a cycle), which the unit stage leaves "
     "out with the other ten-million-element suites; run by hand, that test hangs on this fault"),
    ("verify-shared-child-unchecked", "binary_tree/binary_tree.h",
     "      if (node.left != nullptr && node.left == node.right) {",
     "      if (false) {",
     "Verify accepts a node holding one child in both slots when count matches what the walk visits"),
    ("verify-no-too-few", "binary_tree/binary_tree.h",
     "    if (seen != count) {",
     "    if (false) {",
     "Verify accepts a count above the nodes reached"),
    ("verify-no-current", "binary_tree/binary_tree.h",
     "    if (!current_seen) {",
     "    if (false) {",
     "Verify accepts a current outside the tree"),
    ("verify-empty-count", "binary_tree/binary_tree.h",
     "      if (count != 0) return report(",
     "      if (false) return report(",
     "Verify accepts an empty tree with a non-zero count"),
    ("verify-empty-current", "binary_tree/binary_tree.h",
     "      if (current != nullptr) {\n        return report(\"current \", at(current), \" is set",
     "      if (false) {\n        return report(\"current \", at(current), \" is set",
     "Verify accepts an empty tree with a current"),
    ("verify-root-parent", "binary_tree/binary_tree.h",
     "    if (root->parent != nullptr) {\n      return report(\"root \"",
     "    if (false) {\n      return report(\"root \"",
     "Verify accepts a root with a parent"),
    ("nothrow-destructor-unchecked", "binary_tree/binary_tree.h",
     "std::is_nothrow_destructible_v<T>,",
     "true,",
     "a T whose destructor may throw is accepted"),
    # --- navigation ------------------------------------------------------------------------------
    ("const-left-child-wrong", "binary_tree/binary_tree.h",
     "    detail::Expects(node != nullptr, \"LeftChild of no node\");\n    return node->left;\n  }\n"
     "  Node* RightChild",
     "    detail::Expects(node != nullptr, \"LeftChild of no node\");\n    return node->right;\n  }\n"
     "  Node* RightChild",
     "LeftChild of a const node gives the right child"),
    ("const-parent-no-debug-check", "binary_tree/binary_tree.h",
     "  const Node* Parent(const Node* node) const noexcept {\n"
     "    detail::Expects(node != nullptr, \"Parent of no node\");",
     "  const Node* Parent(const Node* node) const noexcept {",
     "no debug check on Parent of a const none"),
    # --- walks -----------------------------------------------------------------------------------
    ("preorder-right-child-climb", "binary_tree/detail/walk_steps.h",
     "    return up.left == from && up.right != nullptr;",
     "    return up.right != nullptr;",
     "pre-order, climbing from a right child, goes back down into it"),
    ("preorder-climbs-past-top", "binary_tree/detail/walk_steps.h",
     "  while (node != top) {",
     "  while (node != nullptr) {",
     "a pre-order subtree walk climbs on above its top"),
    ("inorder-first-is-top", "binary_tree/detail/walk_steps.h",
     "return top == nullptr ? nullptr : Leftmost(top);",
     "return top;",
     "in-order starts at the top, not its leftmost node"),
    ("inorder-climb-any-side", "binary_tree/detail/walk_steps.h",
     "    return up.left == from;",
     "    return true;",
     "in-order returns to a parent also from its right child"),
    ("inorder-climbs-past-top", "binary_tree/detail/walk_steps.h",
     "    return Climb(node, top, LeftDone{});",
     "    return Climb(node, nullptr, LeftDone{});",
     "an in-order subtree walk climbs on above its top"),
    ("postorder-no-top-stop", "binary_tree/detail/walk_steps.h",
     "    if (node == top || up == nullptr) return nullptr;",
     "    if (up == nullptr) return nullptr;",
     "a post-order subtree walk climbs on above its top"),
    ("postorder-right-not-descended", "binary_tree/detail/walk_steps.h",
     "return FirstBelow(up->right);",
     "return up->right;",
     "post-order goes to a right child instead of its first leaf"),
    ("firstbelow-left-only", "binary_tree/detail/walk_steps.h",
     "      } else if (node->right != nullptr) {\n        node = node->right;\n      } else {",
     "      } else {",
     "post-order's first node ignores right children"),
    ("iterator-equals-any-end", "binary_tree/traversal.h",
     "    return a.node_ == b.node_;",
     "    return a.node_ == b.node_ || b.node_ == nullptr;",
     "every iterator compares equal to the end with =="),
    ("iterator-conversion-top", "binary_tree/traversal.h",
     "      : node_(other.node_), top_(other.top_) {}",
     "      : node_(other.node_), top_(other.node_) {}",
     "a converted iterator's walk stops below the node it was on"),
    ("walk-conversion-drops-top", "binary_tree/traversal.h",
     "TreeWalk(const TreeWalk<Other, Steps>& other) noexcept : root_(other.root_), top_(other.top_) {}",
     "TreeWalk(const TreeWalk<Other, Steps>& other) noexcept : root_(other.root_), top_(nullptr) {"
     " (void)other.top_; }",
     "a converted subtree walk is empty"),
    ("increment-no-debug-check", "binary_tree/traversal.h",
     "    detail::Expects(node_ != nullptr, \"increment past a walk's end\");\n",
     "",
     "no debug check on increment past the end"),
    ("dereference-no-debug-check", "binary_tree/traversal.h",
     "  reference operator*() const noexcept {\n"
     "    detail::Expects(node_ != nullptr, \"dereference of a walk's end\");",
     "  reference operator*() const noexcept {",
     "no debug check on dereference of the end"),
    # --- more refusals and hand-overs -------------------------------------------------------------
    ("copy-climb-always-right", "binary_tree/detail/subtree_algorithms.h",
     "            image = image->parent;\n            return RightWaits{}(up, from);",
     "            image = image->parent;\n            return up.right != nullptr;",
     "a copy, climbing from a right child to a dropped entry, copies it again"),
    ("move-alloc-drops-lists", "binary_tree/binary_tree.h",
     "        TakeListsFrom(other);\n        return;",
     "        return;",
     "a move into another allocator leaves the lists behind"),
    ("remove-none-refused", "binary_tree/binary_tree.h",
     "if (node == nullptr) return true;",
     "if (node == nullptr) return false;",
     "Remove of none reports a refusal"),
    ("extract-orphan-taken", "binary_tree/binary_tree.h",
     "    if (!detail::UnlinkSubtree(node, &root)) return cut;",
     "    (void)detail::UnlinkSubtree(node, &root);",
     "Extract of a node outside the tree takes it anyway"),
    ("copy-ignores-select", "binary_tree/binary_tree.h",
     "AllocTraits::select_on_container_copy_construction(other.get_allocator())) {}",
     "other.get_allocator()) {}",
     "a copy takes the other's allocator, not its select_on_container_copy_construction()"),
    ("release-tree-keeps-current", "binary_tree/binary_tree.h",
     "    current = nullptr;\n    count = 0;\n  }",
     "    count = 0;\n  }",
     "releasing the whole tree leaves current dangling"),
    ("rotate-missing-child", "binary_tree/binary_tree.h",
     "if (node == nullptr || node->*up == nullptr) return false;",
     "if (node == nullptr) return false;",
     "a rotation without the child to lift is not refused"),
    ("walk-empty-inverted", "binary_tree/traversal.h",
     "bool empty() const noexcept { return Top() == nullptr; }",
     "bool empty() const noexcept { return Top() == nullptr || Top()->left == nullptr; }",
     "a walk whose top has no left child says it is empty"),
    ("verify-root-count-zero", "binary_tree/binary_tree.h",
     "    if (count <= 0) return report(",
     "    if (count < 0) return report(",
     "Verify takes a zero count with a root for a count too small"),
    ("verify-why-wrong-side", "binary_tree/binary_tree.h",
     "        return linked = child_of(\"right\", node.right, &node);",
     "        return linked = child_of(\"left\", node.right, &node);",
     "Verify's message calls a broken right child's link the left one"),
    ("verify-why-null-parent-as-address", "binary_tree/binary_tree.h",
     "      if (child->parent == nullptr) {",
     "      if (false) {",
     "Verify's message gives a missing parent as an address"),
    ("verify-why-no-newline", "binary_tree/binary_tree.h",
     "(why << ... << parts) << '\\n';",
     "(why << ... << parts);",
     "Verify's message does not end its line"),
    ("verify-why-count-not-seen", "binary_tree/binary_tree.h",
     "      return report(\"count is \", count, \" but \", seen,",
     "      return report(\"count is \", count, \" but \", count,",
     "Verify's message gives count for the nodes reached"),
    # --- debug checks of grafting and removal ---------------------------------------------------
    ("attach-cycle-no-debug-check", "binary_tree/binary_tree.h",
     "      detail::Expects(top != grafted,",
     "      detail::Expects(true,",
     "no debug check on a graft below a node of the grafted tree"),
    ("attach-cycle-climbs-one-level", "binary_tree/binary_tree.h",
     "      while (top->parent != nullptr) top = top->parent;\n      detail::Expects(top != grafted,",
     "      if (top->parent != nullptr) top = top->parent;\n      detail::Expects(top != grafted,",
     "the cycle check looks at the node's parent only, not its whole way up"),
    ("remove-no-count-check", "binary_tree/binary_tree.h",
     "    ExpectCountLeft(count, \"Remove of a node that was not of this tree\");\n",
     "",
     "no debug check of the count after Remove of another tree's node"),
    ("extract-count-check-before-size", "binary_tree/binary_tree.h",
     "    ExpectCountLeft(count - size, \"Extract",
     "    ExpectCountLeft(count, \"Extract",
     "Extract's debug check looks at the count before the cut"),
    ("count-check-allows-zero", "binary_tree/binary_tree.h",
     "detail::Expects(left >= 0 && (root == nullptr || left > 0), message);",
     "detail::Expects(left >= 0, message);",
     "the removal check takes a zero count with a root"),
    ("count-check-allows-negative", "binary_tree/binary_tree.h",
     "detail::Expects(left >= 0 && (root == nullptr || left > 0), message);",
     "detail::Expects(root == nullptr || left > 0, message);",
     "the removal check takes a negative count in an emptied tree"),
    # --- erase, erase_if, empty, size, clear ----------------------------------------------------
    ("erase-next-in-subtree", "binary_tree/binary_tree.h",
     "    Node* const next = Steps::SkipSubtree(node, top);",
     "    Node* const next = Steps::Next(node, top);",
     "erase returns the walk's next node even inside the removed subtree"),
    ("erase-drops-top", "binary_tree/binary_tree.h",
     "    return TreeIterator<Node, Steps>(next, top);",
     "    return TreeIterator<Node, Steps>(next, next);",
     "the iterator erase returns walks only below its node"),
    ("erase-end-no-debug-check", "binary_tree/binary_tree.h",
     "    detail::Expects(node != nullptr, \"erase of a walk's end\");\n",
     "",
     "no debug check on erase of the end"),
    ("erase-orphan-no-debug-check", "binary_tree/binary_tree.h",
     "    detail::Expects(node == root || node->parent != nullptr,\n"
     "                    \"erase of",
     "    detail::Expects(true,\n"
     "                    \"erase of",
     "no debug check on erase of a node that is neither root nor has a parent"),
    ("erase-orphan-not-refused", "binary_tree/binary_tree.h",
     "    if (node != root && node->parent == nullptr) return TreeIterator<Node, Steps>();\n",
     "",
     "erase of a node that is neither root nor has a parent is not refused",
     "the debug check just before it aborts first in the Debug build this check runs; "
     "MisuseRefusedTest catches it in a Release build"),
    ("preorder-skip-descends", "binary_tree/detail/walk_steps.h",
     "    N* const up = Climb(node, top, RightWaits{});\n    return up == nullptr ? nullptr : up->right;",
     "    N* const up = Climb(node, top, LeftDone{});\n    return up == nullptr ? nullptr : up->right != nullptr ? up->right : up;",
     "pre-order's skip past a subtree returns to the parent from its left child"),
    ("preorder-skip-past-top", "binary_tree/detail/walk_steps.h",
     "    N* const up = Climb(node, top, RightWaits{});",
     "    N* const up = Climb(node, nullptr, RightWaits{});",
     "pre-order's skip past a subtree climbs above the walk's top"),
    ("inorder-skip-any-side", "binary_tree/detail/walk_steps.h",
     "    return Climb(node, top, LeftDone{});",
     "    return Climb(node, top, [](const N&, const N*) { return true; });",
     "in-order's skip past a subtree returns to a parent also from its right child"),
    ("inorder-skip-past-top", "binary_tree/detail/walk_steps.h",
     "    return Climb(node, top, LeftDone{});",
     "    return Climb(node, node->parent == top ? nullptr : top, LeftDone{});",
     "in-order's skip past a subtree climbs above the walk's top"),
    ("postorder-skip-stays", "binary_tree/detail/walk_steps.h",
     "  static N* SkipSubtree(N* node, N* top) noexcept {\n    return Next(node, top);",
     "  static N* SkipSubtree(N* node, N* top) noexcept {\n    return node == top ? nullptr : node->parent;",
     "post-order's skip past a subtree goes to the parent, not its right sibling's first node"),
    ("erase-if-no-skip", "binary_tree/binary_tree.h",
     "      it = tree.erase(it);",
     "      static_cast<void>(tree.erase(it++));",
     "erase_if steps from a node after removing it"),
    ("erase-if-returns-count", "binary_tree/binary_tree.h",
     "  return static_cast<typename BinaryTree<T, A, S>::size_type>(before - tree.count);",
     "  return static_cast<typename BinaryTree<T, A, S>::size_type>(tree.count);",
     "erase_if returns the nodes left, not those removed"),
    ("empty-one-node", "binary_tree/binary_tree.h",
     "bool empty() const noexcept { return root == nullptr; }",
     "bool empty() const noexcept { return root == nullptr || count == 1; }",
     "empty() is true for a one-node tree"),
    ("size-without-root", "binary_tree/binary_tree.h",
     "size_type size() const noexcept { return static_cast<size_type>(count); }",
     "size_type size() const noexcept { return static_cast<size_type>(root == nullptr ? 0 : count - 1); }",
     "size() leaves out the root"),
    ("size-narrows", "binary_tree/binary_tree.h",
     "size_type size() const noexcept { return static_cast<size_type>(count); }",
     "size_type size() const noexcept { return static_cast<std::uint16_t>(count); }",
     "size() loses the high bits of a large count"),
    ("clear-releases-nothing", "binary_tree/binary_tree.h",
     "void clear() noexcept { ReleaseTree(); }",
     "void clear() noexcept { root = nullptr; current = nullptr; count = 0; }",
     "clear() forgets the nodes instead of releasing them"),
    ("clear-drops-lists", "binary_tree/binary_tree.h",
     "void clear() noexcept { ReleaseTree(); }",
     "void clear() noexcept { ReleaseAll(); }",
     "clear() releases the lists too"),
    # --- LevelOrder and Leaves -------------------------------------------------------------------
    ("level-order-right-first", "binary_tree/level_order.h",
     "          if (node->left != nullptr) below_.push_back(node->left);\n"
     "          if (node->right != nullptr) below_.push_back(node->right);",
     "          if (node->right != nullptr) below_.push_back(node->right);\n"
     "          if (node->left != nullptr) below_.push_back(node->left);",
     "the breadth-first walk takes each level right to left"),
    ("level-order-throw-keeps-half", "binary_tree/level_order.h",
     "          if (below_.size() > queued) below_.pop_back();\n",
     "",
     "a failed step of the breadth-first walk keeps the left child it queued"),
    ("level-order-bare-catch", "binary_tree/level_order.h",
     "    detail::UndoingOnThrow(\n        [&] {\n"
     "          if (node->left != nullptr) below_.push_back(node->left);\n"
     "          if (node->right != nullptr) below_.push_back(node->right);\n"
     "        },\n        [&] {\n"
     "          if (below_.size() > queued) below_.pop_back();\n        });",
     "    try {\n"
     "      if (node->left != nullptr) below_.push_back(node->left);\n"
     "      if (node->right != nullptr) below_.push_back(node->right);\n"
     "    } catch (...) {\n"
     "      if (below_.size() > queued) below_.pop_back();\n"
     "      throw;\n    }",
     "the breadth-first step catches by itself: a build without exceptions refuses it"),
    ("level-order-const-walk-tree-allocator", "binary_tree/level_order.h",
     "template <typename T, typename A, typename S, typename QueueAllocator = std::allocator<T>>\n"
     "LevelOrderWalk<const typename BinaryTree<T, A, S>::Node, QueueAllocator> LevelOrder(\n"
     "    const BinaryTree<T, A, S>& tree, const QueueAllocator& allocator = QueueAllocator()) noexcept {",
     "template <typename T, typename A, typename S>\n"
     "LevelOrderWalk<const typename BinaryTree<T, A, S>::Node, A> LevelOrder(\n"
     "    const BinaryTree<T, A, S>& tree) noexcept {\n"
     "  return LevelOrderWalk<const typename BinaryTree<T, A, S>::Node, A>::OfTree(\n"
     "      &tree.root, tree.get_allocator());\n"
     "}\n"
     "template <typename T, typename A, typename S, typename QueueAllocator>\n"
     "LevelOrderWalk<const typename BinaryTree<T, A, S>::Node, QueueAllocator> LevelOrder(\n"
     "    const BinaryTree<T, A, S>& tree, const QueueAllocator& allocator) noexcept {",
     "a const walk takes its queue from the tree's allocator: threads reading a pmr tree race"),
    ("level-order-mutable-walk-tree-allocator", "binary_tree/level_order.h",
     "template <typename T, typename A, typename S, typename QueueAllocator = std::allocator<T>>\n"
     "LevelOrderWalk<typename BinaryTree<T, A, S>::Node, QueueAllocator> LevelOrder(\n"
     "    BinaryTree<T, A, S>& tree, const QueueAllocator& allocator = QueueAllocator()) noexcept {",
     "template <typename T, typename A, typename S>\n"
     "LevelOrderWalk<typename BinaryTree<T, A, S>::Node, A> LevelOrder(\n"
     "    BinaryTree<T, A, S>& tree) noexcept {\n"
     "  return LevelOrderWalk<typename BinaryTree<T, A, S>::Node, A>::OfTree(\n"
     "      &tree.root, tree.get_allocator());\n"
     "}\n"
     "template <typename T, typename A, typename S, typename QueueAllocator>\n"
     "LevelOrderWalk<typename BinaryTree<T, A, S>::Node, QueueAllocator> LevelOrder(\n"
     "    BinaryTree<T, A, S>& tree, const QueueAllocator& allocator) noexcept {",
     "a walk of a mutable tree takes its queue from the tree's allocator, unlike the const walk"),
    ("level-order-tree-walk-fixes-top", "binary_tree/level_order.h",
     "  return LevelOrderWalk<typename BinaryTree<T, A, S>::Node, QueueAllocator>::OfTree(&tree.root,\n"
     "                                                                                    allocator);",
     "  return LevelOrderWalk<typename BinaryTree<T, A, S>::Node, QueueAllocator>::OfSubtree(tree.root,\n"
     "                                                                                       allocator);",
     "a walk of a mutable tree keeps the root it was made with instead of reading it at begin()"),
    ("level-order-never-down", "binary_tree/level_order.h",
     "    if (next_ == level_.size()) {",
     "    if (next_ == level_.size() && below_.empty()) {",
     "the breadth-first walk ends after the first level"),
    ("level-order-begin-keeps-queue", "binary_tree/level_order.h",
     "    level_.clear();\n    below_.clear();\n    next_ = 0;\n    node_ = Top();",
     "    node_ = Top();",
     "begin() again leaves the queue of the walk before it"),
    ("level-order-post-increment-after", "binary_tree/level_order.h",
     "      Previous before(walk_->node_);\n      walk_->Advance();",
     "      walk_->Advance();\n      Previous before(walk_->node_);",
     "post-increment of the breadth-first walk yields the next node"),
    ("leaves-right-not-descended", "binary_tree/detail/leaf_steps.h",
     "    return right == nullptr ? nullptr : PostOrderSteps::FirstBelow(right);",
     "    return right;",
     "the leaf walk goes to a right child instead of its first leaf"),
    ("leaves-first-is-top", "binary_tree/detail/leaf_steps.h",
     "return top == nullptr ? nullptr : PostOrderSteps::FirstBelow(top);",
     "return top;",
     "the leaf walk starts at its top, leaf or not"),
    ("leaves-climbs-past-top", "binary_tree/detail/leaf_steps.h",
     "    N* const right = PreOrderSteps::SkipSubtree(node, top);",
     "    N* const right = PreOrderSteps::SkipSubtree(node, static_cast<N*>(nullptr));",
     "a leaf walk of a subtree climbs on above its top"),
    ("leaves-climb-from-right", "binary_tree/detail/leaf_steps.h",
     "    N* const right = PreOrderSteps::SkipSubtree(node, top);",
     "    N* const up = Climb(node, top, [](const N& at, const N*) { return at.right != nullptr; });\n    N* const right = up == nullptr ? nullptr : up->right;",
     "the leaf walk, climbing from a right child, goes back down into it"),
    # --- lists -----------------------------------------------------------------------------------
    ("list-copy-no-current", "binary_tree/linked_list.h",
     "        if (entry == other.current) current = *tail;\n",
     "",
     "a list copy's current stays none"),
    ("list-copy-no-extra2", "binary_tree/linked_list.h",
     ": extra1(other.extra1), extra2(other.extra2) {",
     ": extra1(other.extra1) {",
     "a list copy leaves extra2 zero"),
    ("list-swap-no-current", "binary_tree/linked_list.h",
     "    std::swap(current, other.current);\n",
     "",
     "a list move or swap leaves current behind in the source"),
    ("list-move-assign-no-clear", "binary_tree/linked_list.h",
     "    if (this != &other) {\n      Clear();\n      swap(other);",
     "    if (this != &other) {\n      swap(other);",
     "list move assignment hands its old chain to the source"),
    ("list-clear-no-extra1", "binary_tree/linked_list.h",
     "    extra1 = 0;\n",
     "",
     "Clear leaves extra1"),
    ("list-prepend-drops-chain", "binary_tree/linked_list.h",
     "head = new ListEntry(item, head);",
     "head = new ListEntry(item, nullptr);",
     "Prepend loses the chain behind the head"),
    # --- uses-allocator construction, allocator checks ------------------------------------------
    ("pair-members-no-allocator", "binary_tree/tree_node.h",
     "if constexpr (IsPair<Value>::value) {",
     "if constexpr (false) {",
     "a pair is made as it is, its members on the default resource"),
    ("pair-first-no-allocator", "binary_tree/tree_node.h",
     "return UsesAllocatorArgs<typename Pair::first_type>(\n"
     "                                   allocator,",
     "(void)allocator;\n"
     "                               return std::forward_as_tuple(",
     "a pair's first member gets no allocator"),
    ("pair-second-no-allocator", "binary_tree/tree_node.h",
     "return UsesAllocatorArgs<typename Pair::second_type>(\n"
     "                                   allocator,",
     "(void)allocator;\n"
     "                               return std::forward_as_tuple(",
     "a pair's second member gets no allocator"),
    ("value-no-allocator", "binary_tree/tree_node.h",
     "} else if constexpr (!std::uses_allocator_v<Value, Alloc>) {",
     "} else if constexpr (true) {",
     "a value that takes an allocator gets none"),
    ("node-uses-allocator-as-value", "binary_tree/tree_node.h",
     "struct std::uses_allocator<binary_tree::TreeNode<T>, Alloc> : std::true_type {};",
     "struct std::uses_allocator<binary_tree::TreeNode<T>, Alloc> : std::uses_allocator<T, Alloc> {};",
     "a node takes the allocator only when its value does: pairs never see it"),
    ("node-copy-twin-no-allocator", "binary_tree/tree_node.h",
     ": value(record_detail::MakeUsingAllocator<T>(allocator, initial)) {}",
     ": value(initial) {\n    (void)allocator;\n  }",
     "a node made by the allocator from a value does not hand the allocator on"),
    ("node-move-twin-no-allocator", "binary_tree/tree_node.h",
     ": value(record_detail::MakeUsingAllocator<T>(allocator, std::move(initial))) {}",
     ": value(std::move(initial)) {\n    (void)allocator;\n  }",
     "a node made by the allocator from a moved value does not hand the allocator on"),
    ("allocator-value-type-unchecked", "binary_tree/binary_tree.h",
     "static_assert(std::is_same_v<typename std::allocator_traits<Allocator>::value_type, T>,",
     "static_assert(true,",
     "an allocator of another value_type is accepted"),
    ("unequal-move-moves-throwing-values", "binary_tree/binary_tree.h",
     "node = MakeNode(std::move_if_noexcept(from.value));",
     "node = MakeNode(std::move(from.value));",
     "a move between unequal allocators moves values whose move may throw"),
    # --- move assignment, grafting ---------------------------------------------------------------
    ("move-assign-releases-first", "binary_tree/binary_tree.h",
     "    BinaryTree held(get_allocator());  // releases this container's old contents last\n"
     "    held.TakeFrom(*this);",
     "    ReleaseAll();",
     "move assignment releases this tree before taking the source, which may live inside it"),
    ("unequal-move-assign-releases-first", "binary_tree/binary_tree.h",
     "        BinaryTree moved(std::move(other), get_allocator());\n"
     "        ReleaseAll();  // may release `other` itself, which `moved` no longer needs\n",
     "        ReleaseAll();\n"
     "        BinaryTree moved(std::move(other), get_allocator());\n",
     "move assignment between unequal allocators releases this tree before taking the source"),
    # --- the bounded membership check, and the results that must not be dropped ----------------
    ("membership-check-off", "binary_tree/binary_tree.h",
     "      detail::Expects(top == root, message);",
     "      detail::Expects(true, message);",
     "the membership check takes a node of another tree"),
    ("membership-bound-one-short", "binary_tree/binary_tree.h",
     "if (!detail::kDeepAssertions && links == detail::kMembershipClimb) return;",
     "if (!detail::kDeepAssertions && links + 1 == detail::kMembershipClimb) return;",
     "the membership check climbs one link fewer than its bound"),
    ("membership-unbounded", "binary_tree/binary_tree.h",
     "        if (!detail::kDeepAssertions && links == detail::kMembershipClimb) return;\n",
     "",
     "the membership check climbs to the top: O(depth) inside O(1) operations"),
    ("membership-deep-bounded", "binary_tree/binary_tree.h",
     "if (!detail::kDeepAssertions && links == detail::kMembershipClimb) return;",
     "if (links == detail::kMembershipClimb) return;",
     "the deep checks stop at the bound too"),
    ("rotation-no-membership-check", "binary_tree/binary_tree.h",
     "    ExpectInThisTree(node, \"rotation of a node outside this tree\");\n",
     "",
     "a rotation does not check that its node is of this tree"),
    ("erase-no-membership-check", "binary_tree/binary_tree.h",
     "    ExpectInThisTree(node, \"erase of a node outside this tree\");\n",
     "",
     "erase does not check, with its own message, that its node is of this tree"),
    ("insert-no-membership-check", "binary_tree/binary_tree.h",
     "    ExpectInThisTree(node, \"insertion below a node outside this tree\");\n",
     "",
     "an insertion does not check that its node is of this tree"),
    ("extract-no-membership-check", "binary_tree/binary_tree.h",
     "    if (parent != nullptr) ExpectInThisTree(node, \"Remove or Extract of a node outside this tree\");\n"
     "    if (!detail::UnlinkSubtree(node, &root)) return cut;",
     "    if (!detail::UnlinkSubtree(node, &root)) return cut;",
     "Extract does not check that its node is of this tree"),
    ("attach-foreign-no-check", "binary_tree/binary_tree.h",
     "      detail::Expects(top == root, \"Attach below a node outside this tree\");",
     "      detail::Expects(true, \"Attach below a node outside this tree\");",
     "Attach below a node of a third tree is not caught"),
    ("remove-not-nodiscard", "binary_tree/binary_tree.h",
     "  [[nodiscard]] bool Remove(Node* node) noexcept {",
     "  bool Remove(Node* node) noexcept {",
     "a dropped result of Remove goes unremarked"),
    ("emplace-left-not-nodiscard", "binary_tree/binary_tree.h",
     "  [[nodiscard]] Node* EmplaceLeft(Node* node, Args&&... args) {",
     "  Node* EmplaceLeft(Node* node, Args&&... args) {",
     "a dropped result of EmplaceLeft goes unremarked"),
    ("erase-not-nodiscard", "binary_tree/binary_tree.h",
     "  [[nodiscard]] TreeIterator<Node, Steps> erase(",
     "  TreeIterator<Node, Steps> erase(",
     "a dropped result of erase goes unremarked"),
    ("read-not-nodiscard", "binary_tree/serialize.h",
     "[[nodiscard]] BinaryTree<T> Read(std::istream& in, Reader&& reader) {",
     "BinaryTree<T> Read(std::istream& in, Reader&& reader) {",
     "a dropped result of Read with a reader goes unremarked"),
    ("attach-swaps-lists", "binary_tree/binary_tree.h",
     "    other.count = 0;\n    return true;",
     "    other.count = 0;\n    std::swap(auxList2, other.auxList2);\n    return true;",
     "Attach exchanges a list between the containers"),
    # --- without exceptions, and the modes ------------------------------------------------------
    ("undo-skipped", "binary_tree/detail/exceptions.h",
     "    std::forward<Undo>(undo)();\n",
     "",
     "a step that throws is not undone (a node or list entries leak)"),
    ("length-error-aborts", "binary_tree/detail/exceptions.h",
     "  throw std::length_error(message);",
     "  (void)message;\n  std::abort();",
     "the count's overflow aborts even with exceptions"),
    ("no-exceptions-silent-abort", "binary_tree/detail/exceptions.h",
     "  std::fprintf(stderr, \"%s\\n\", message);\n  std::abort();",
     "  (void)message;\n  std::abort();",
     "without exceptions the count's overflow aborts without its message"),
    ("modes-share-a-namespace", "binary_tree/detail/config.h",
     "#define BINARY_TREE_MODE_NAMESPACE unchecked\n#endif\n#else",
     "#define BINARY_TREE_MODE_NAMESPACE checked\n#endif\n#else",
     "checked and unchecked units share symbols: the linker picks one behaviour for both"),
    ("format-error-keyed", "binary_tree/errors.h",
     "class FormatError : public std::runtime_error {",
     "inline namespace BINARY_TREE_MODE_NAMESPACE {\nclass FormatError;\n}\n"
     "class BINARY_TREE_MODE_NAMESPACE::FormatError : public std::runtime_error {",
     "FormatError is a type per mode: an NDEBUG unit's throw escapes a checked unit's catch"),
    ("tree-node-keyed", "binary_tree/tree_node.h",
     "template <typename T>\nclass TreeNode {",
     "inline namespace BINARY_TREE_MODE_NAMESPACE {\ntemplate <typename T>\nclass TreeNode;\n}\n"
     "template <typename T>\nclass BINARY_TREE_MODE_NAMESPACE::TreeNode {",
     "TreeNode is a type per mode: a node cannot pass between units of different modes"),
    ("list-entry-keyed", "binary_tree/linked_list.h",
     "class ListEntry {",
     "inline namespace BINARY_TREE_MODE_NAMESPACE {\nclass ListEntry;\n}\n"
     "class BINARY_TREE_MODE_NAMESPACE::ListEntry {",
     "ListEntry is a type per mode"),
    ("printer-needs-mode-namespace", "binary_tree_printers.py",
     "        tag = _without_mode(tag)\n        bare = _split_template(tag)[0]",
     "        if _without_mode(tag) == tag:\n            return None\n"
     "        tag = _without_mode(tag)\n        bare = _split_template(tag)[0]",
     "the printer knows only names inside a mode namespace: nodes and list entries print raw"),
    # --- saving and loading ------------------------------------------------------------------
    ("serialize-no-magic-check", "binary_tree/serialize.h",
     "if (source.TakeByte(\"the magic bytes\") != kMagic[i]) {",
     "if (source.TakeByte(\"the magic bytes\") == 0 && false) {",
     "Read accepts any magic bytes"),
    ("serialize-no-version-check", "binary_tree/serialize.h",
     "if (version != kVersion) {", "if (false) {",
     "Read accepts an unknown format version"),
    ("serialize-no-kind-check", "binary_tree/serialize.h",
     "if (saved_kind != kind || saved_width != width) {", "if (saved_width != width) {",
     "Read accepts values of another kind of the same width"),
    ("serialize-no-width-check", "binary_tree/serialize.h",
     "if (saved_kind != kind || saved_width != width) {", "if (saved_kind != kind) {",
     "Read accepts values of another width"),
    ("serialize-count-maximum-off-by-one", "binary_tree/serialize.h",
     "if (count > kMaximum) {", "if (count >= kMaximum) {",
     "Read refuses the largest node count there is"),
    ("serialize-no-count-maximum", "binary_tree/serialize.h",
     "if (count > kMaximum) {", "if (false) {",
     "Read accepts a node count above the maximum"),
    ("serialize-shape-closing-early-unchecked", "binary_tree/serialize.h",
     "if (open == 0 && node + 1 < count) {", "if (false) {",
     "shape bits that end the tree before the count are not refused"),
    ("serialize-open-slots-unchecked", "binary_tree/serialize.h",
     "  if (open != 0) {", "  if (false) {",
     "shape bits that leave child slots open are not refused"),
    ("serialize-trailing-bits-unchecked", "binary_tree/serialize.h",
     "if (count % 4 != 0 && (bits[total - 1] >> (2 * (count % 4))) != 0) {", "if (false) {",
     "non-zero bits after the last node are accepted: the format is not canonical"),
    ("serialize-shape-trusts-count", "binary_tree/serialize.h",
     "std::min(std::max<std::size_t>(had, 256), total - had);", "total - had;",
     "the shape bits are allocated for the count the header claims, before they arrive"),
    ("serialize-shape-bits-reversed", "binary_tree/serialize.h",
     "      pairs |= pair << (2 * (n % 4));",
     "      pairs |= pair << (6 - 2 * (n % 4));",
     "Write packs the shape bits from the high end of each byte"),
    ("serialize-shape-left-right-swapped", "binary_tree/serialize.h",
     "(node.left != nullptr ? 1U : 0U) | (node.right != nullptr ? 2U : 0U);\n      pairs",
     "(node.left != nullptr ? 2U : 0U) | (node.right != nullptr ? 1U : 0U);\n      pairs",
     "Write swaps the has-left and has-right bits"),
    ("serialize-values-big-endian", "binary_tree/serialize.h",
     "    to[i] = static_cast<unsigned char>(bits >> (8 * i));",
     "    to[sizeof bits - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));",
     "values are stored highest byte first"),
    ("serialize-char-as-integer", "binary_tree/serialize.h",
     "} else if constexpr (kIsCharacter<T>) {", "} else if constexpr (false) {",
     "character types are saved as integers"),
    ("serialize-bool-unchecked", "binary_tree/serialize.h",
     "    if (byte > 1) {",
     "    if (false) {",
     "a bool byte other than 0 or 1 is accepted"),
    ("serialize-bool-offset", "binary_tree/serialize.h",
     "                        start_ + index);",
     "                        start_ + index + 1);",
     "a bad bool is reported one byte late"),
    ("serialize-reader-stream-failure-ignored", "binary_tree/serialize.h",
     "if (value.has_value() && !stream_.fail()) return", "if (value.has_value()) return",
     "a value made by a reader that failed its stream is kept"),
    ("serialize-offset-not-counted", "binary_tree/serialize.h",
     "    offset_ += static_cast<std::uint64_t>(got);\n    return static_cast<std::size_t>(got);",
     "    return static_cast<std::size_t>(got);",
     "bytes taken in blocks do not count towards the offsets"),
    ("serialize-index-range-off-by-one", "binary_tree/serialize.h",
     "if (index != kNone && index >= size) {", "if (index != kNone && index > size) {",
     "a current index one past the end is accepted"),
    ("serialize-current-dropped", "binary_tree/serialize.h",
     "if (mark != kNone) tree.current = NodeAt(tree.root, mark);", "(void)mark;",
     "Read leaves current none"),
    ("serialize-current-off-by-one", "binary_tree/serialize.h",
     "    if (i == mark) tree.current = node;",
     "    if (i + 1 == mark) tree.current = node;",
     "Read puts current one node early"),
    ("serialize-current-not-written", "binary_tree/serialize.h",
     "      if (&node == mark_node) mark = n;\n",
     "",
     "Write always writes current as none"),
    ("serialize-pending-right-lost", "binary_tree/serialize.h",
     "if ((pair & 2U) != 0) pending.push_back(node);", "(void)0;",
     "Read loses the right child of a node that has both"),
    ("serialize-count-not-raised", "binary_tree/serialize.h",
     "    ++tree.count;\n", "",
     "Read leaves count 0"),
    ("serialize-list-presence-unchecked", "binary_tree/serialize.h",
     "if (present > 1) {", "if (false) {",
     "a list presence byte other than 0 or 1 is accepted"),
    ("serialize-list-reversed", "binary_tree/serialize.h",
     "    *tail = new ListEntry(item, nullptr);\n    tail = &(*tail)->next;",
     "    list->head = new ListEntry(item, list->head);\n    (void)tail;",
     "Read builds a list's items in reverse order"),
    ("serialize-list-cursor-not-written", "binary_tree/serialize.h",
     "    if (entry == list->current) mark = items;\n", "",
     "Write drops a list's cursor"),
    ("serialize-stream-not-failed", "binary_tree/serialize.h",
     "    SetStateQuietly(in, std::ios::failbit |\n",
     "    (void)(std::ios::failbit |\n",
     "a malformed input leaves the stream good"),
    ("serialize-short-write-unnoticed", "binary_tree/detail/byte_sink.h",
     "      failed_ = target_->sputn(block_, size) != size;",
     "      target_->sputn(block_, size);\n      failed_ = false;",
     "a stream buffer that takes fewer bytes leaves the stream good"),
    ("serialize-writer-failure-ignored", "binary_tree/serialize.h",
     "        written = out.good();\n        return written;",
     "        return true;",
     "Write goes on after a writer failed the stream"),
    ("serialize-write-always-rethrows", "binary_tree/serialize.h",
     "if ((out.exceptions() & std::ios::badbit) != 0) throw;", "throw;",
     "Write lets a writer's exception out although the stream does not ask for it"),
    ("serialize-get-not-counted", "binary_tree/serialize.h",
     "    if (!traits_type::eq_int_type(c, traits_type::eof())) ++offset_;\n", "",
     "a byte a reader takes with get() does not count towards the offsets"),
    ("serialize-unget-not-counted", "binary_tree/serialize.h",
     "    if (!traits_type::eq_int_type(back, traits_type::eof())) --offset_;\n", "",
     "a byte a reader gives back with unget() or putback() stays counted"),
    ("serialize-reader-flags-dropped", "binary_tree/serialize.h",
     "    stream_.flags(in.flags());\n", "",
     "the reader's stream does not format as in does (std::hex)"),
    ("serialize-reader-locale-dropped", "binary_tree/serialize.h",
     "    stream_.imbue(in.getloc());\n", "",
     "the reader's stream keeps the global locale, not in's"),
    ("serialize-reader-exceptions-swallowed", "binary_tree/serialize.h",
     "    stream_.exceptions(std::ios::badbit);\n", "",
     "a stream buffer's exception inside a reader is swallowed and becomes a refusal"),
    ("serialize-reader-mask-of-in", "binary_tree/serialize.h",
     "    stream_.exceptions(std::ios::badbit);\n",
     "    stream_.exceptions(in.exceptions() & std::ios::badbit);\n",
     "with in's mask, a stream buffer's exception inside a reader is swallowed when in's mask "
     "has no badbit, though outside a reader it passes out"),
    ("serialize-no-badbit-after-buffer-throw", "binary_tree/serialize.h",
     "(source.buffer_threw() ? std::ios::badbit : std::ios::goodbit)", "std::ios::goodbit",
     "a stream buffer that threw leaves in without badbit"),
    ("serialize-buffer-throw-not-cleared", "binary_tree/serialize.h",
     "    const auto result = call();\n    in_buffer_ = false;", "    const auto result = call();",
     "every malformed input sets badbit, as if the stream buffer had thrown"),
    ("serialize-reader-end-as-refusal", "binary_tree/serialize.h",
     "    if (stream_.eof()) source_.Ended(", "    if (false) source_.Ended(",
     "a reader that runs into the end of the input is reported as refusing the value"),
    ("serialize-unknown-kind-unchecked", "binary_tree/serialize.h",
     "if (saved_kind > kFloating) {", "if (false) {",
     "an unknown value kind is reported as a mismatch of an unknown kind of values"),
    ("serialize-width-unchecked", "binary_tree/serialize.h",
     "if (!WidthFits(saved_kind, saved_width)) {", "if (false) {",
     "a width the kind cannot have is reported as a mismatch (signed integers of 0 bytes)"),
    ("serialize-two-byte-characters-refused", "binary_tree/serialize.h",
     "return width == 1 || width == 2 || width == 4;", "return width == 1 || width == 4;",
     "a file of two-byte characters (char16_t, wchar_t on Windows) is refused"),
    # --- the Graphviz writer ---------------------------------------------------------------------
    ("dot-nbsp-as-c1", "binary_tree/dot.h",
     "pending_[1] < 0xA0U",
     "pending_[1] <= 0xA0U",
     "a no-break space (C2 A0) is shown as a C1 control"),
    ("dot-c1-lead-accepted", "binary_tree/dot.h",
     "if (lead >= 0xC2U && lead <= 0xDFU) return 2;",
     "if (lead >= 0xC1U && lead <= 0xDFU) return 2;",
     "the overlong lead C1 starts a two-byte character"),
    ("dot-three-byte-overlong", "binary_tree/dot.h",
     "          low = 0xA0U;",
     "          low = 0x9FU;",
     "the last overlong three-byte form passes as text"),
    ("dot-before-surrogates-refused", "binary_tree/dot.h",
     "          high = 0x9FU;",
     "          high = 0x9EU;",
     "U+D7FF, the last character before the surrogates, is shown as bytes"),
    ("dot-four-byte-overlong", "binary_tree/dot.h",
     "          low = 0x90U;",
     "          low = 0x8FU;",
     "the last overlong four-byte form passes as text"),
    ("dot-last-code-point-refused", "binary_tree/dot.h",
     "          high = 0x8FU;",
     "          high = 0x8EU;",
     "U+10FFFF is shown as bytes"),
    ("dot-label-locale", "binary_tree/dot.h",
     "  text.imbue(out.getloc());\n",
     "",
     "the label stream keeps the global locale, not out's"),
    ("dot-label-stream-swallows", "binary_tree/dot.h",
     "  text.exceptions(out.exceptions() & std::ios_base::badbit);\n",
     "",
     "the stream buffer's exception inside a label turns into std::ios_base::failure"),
    ("dot-label-stream-unitbuf", "binary_tree/dot.h",
     "text.flags(out.flags() & ~std::ios_base::unitbuf);",
     "text.flags(out.flags());",
     "with unitbuf the label stream syncs in its sentry's destructor, where a throw terminates"),
    ("dot-rethrow-any-mask", "binary_tree/dot.h",
     "if ((out.exceptions() & std::ios_base::badbit) != 0) throw;",
     "if (out.exceptions() != 0) throw;",
     "an exception is thrown again for a mask without badbit"),
    ("dot-thrown-target-offered-more", "binary_tree/detail/byte_sink.h",
     "      failed_ = true;\n",
     "",
     "a stream buffer that threw is offered more bytes"),
    ("dot-space-run-plain", "binary_tree/dot.h",
     "if (!label_started_ || space_held_) {",
     "if (!label_started_) {",
     "a run of spaces loses all but one"),
    ("dot-leading-space-plain", "binary_tree/dot.h",
     "if (!label_started_ || space_held_) {",
     "if (space_held_) {",
     "a leading space is written plain, and a record drops it"),
    ("dot-trailing-space-plain", "binary_tree/dot.h",
     "    if (space_held_) Out(kSpaceEntity);",
     "    if (space_held_) Out(\" \");",
     "a trailing space is written plain, and a record drops it"),
    ("dot-held-space-lost", "binary_tree/dot.h",
     "    if (space_held_) Out(\" \");",
     "",
     "a single space between words is lost"),
    ("dot-label-start-kept", "binary_tree/dot.h",
     "    space_held_ = false;\n    label_started_ = false;\n    piece_ = 0;",
     "    space_held_ = false;\n    piece_ = 0;",
     "the next label's leading space counts as inside a label"),
    ("dot-space-after-sequence", "binary_tree/dot.h",
     "    Text();\n    char character[sizeof pending_];",
     "    char character[sizeof pending_];",
     "a space before a multi-byte character goes out after it"),
    ("dot-space-after-hex", "binary_tree/dot.h",
     "    Text();\n    const char text[]",
     "    const char text[]",
     "a space before a byte shown as \\xHH goes out after it"),
    ("dot-sequence-emptied-late", "binary_tree/dot.h",
     "    pending_size_ = 0;\n    Text();\n    char character[sizeof pending_];\n    std::memcpy(character, pending_, size);\n    Out(character, size);\n",
     "    Text();\n    char character[sizeof pending_];\n    std::memcpy(character, pending_, size);\n    Out(character, size);\n    pending_size_ = 0;\n",
     "a stream buffer that throws while a sequence goes out leaves it pending, and the next byte is stored past the end of the pending bytes",
     "undefined behaviour with no visible effect in this build: the label stops at the throw, so the overrun bytes are never written; the sanitizer preset's UBSan reports it (index out of bounds) in BufferExceptionAtEveryCallIsTheOneRethrown"),
    ("dot-no-static-assert", "binary_tree/dot.h",
     "  static_assert(detail::HasStreamOutput<T>::value,\n"
     "                \"WriteDot: T has no operator<<; pass a label function, \"\n"
     "                \"WriteDot(out, tree,",
     "  static_assert(true,\n"
     "                \"WriteDot: T has no operator<<; pass a label function, \"\n"
     "                \"WriteDot(out, tree,",
     "a tree of a T without operator<< compiles, with empty labels"),
    ("dot-subtree-no-static-assert", "binary_tree/dot.h",
     "  static_assert(detail::HasStreamOutput<T>::value,\n"
     "                \"WriteDot: T has no operator<<; pass a label function, \"\n"
     "                \"WriteDot(out, node,",
     "  static_assert(true,\n"
     "                \"WriteDot: T has no operator<<; pass a label function, \"\n"
     "                \"WriteDot(out, node,",
     "a subtree of a T without operator<< compiles, with empty labels"),
    ("dot-long-error", "binary_tree/dot.h",
     "if constexpr (HasStreamOutput<T>::value) text << value;",
     "text << value;",
     "a T without operator<< gets the compiler's pages of candidates after the message"),
    ("dot-long-label-unsplit", "binary_tree/dot.h",
     "    if (piece_ + size > kPieceBytes) {", "    if (false) {",
     "a long label is one quoted string, which dot refuses"),
    ("dot-piece-not-restarted", "binary_tree/dot.h",
     "      piece_ = 0;\n    }\n    piece_ += size;", "    }\n    piece_ += size;",
     "after the first split every escape starts a string of its own"),
    ("dot-piece-carried-to-next-label", "binary_tree/dot.h",
     "    label_started_ = false;\n    piece_ = 0;", "    label_started_ = false;",
     "a label's first string is cut short by the bytes of the label before"),
    ("dot-split-inside-escape", "binary_tree/dot.h",
     "    if (piece_ + size > kPieceBytes) {\n      sink_.Put(\"\\\" + \\\"\");\n      piece_ = 0;\n    }\n    piece_ += size;\n    sink_.Put(text, size);\n  }",
     "    for (std::size_t i = 0; i < size; ++i) {\n      if (piece_ == kPieceBytes) {\n        sink_.Put(\"\\\" + \\\"\");\n        piece_ = 0;\n      }\n      ++piece_;\n      sink_.PutByte(static_cast<unsigned char>(text[i]));\n    }\n  }",
     "strings are split at 4096 bytes exactly, inside an escape, entity or character"),
    ("walk-not-borrowed", "binary_tree/traversal.h",
     "std::ranges::enable_borrowed_range<binary_tree::TreeWalk<NodeT, Steps>> =\n    true;",
     "std::ranges::enable_borrowed_range<binary_tree::TreeWalk<NodeT, Steps>> =\n    false;",
     "a walk is not a borrowed range in C++20 (the ranges code exists only there)"),
    # --- the text forms ----------------------------------------------------------------------------
    ("text-cut-bound-off", "binary_tree/detail/text_io.h",
     "    if (size > room_) {\n      size = static_cast<std::size_t>(room_);",
     "    if (size > room_ + 1) {\n      size = static_cast<std::size_t>(room_);",
     "operator<< lets one character past its bound before cutting"),
    ("text-cut-no-dots", "binary_tree/detail/text_io.h",
     "if (labels_ok && sink.cut()) sink.WriteBeyondLimit(\"...\");",
     "if (false) sink.WriteBeyondLimit(\"...\");",
     "a cut form ends without `...`"),
    ("text-quote-no-escape", "binary_tree/detail/text_io.h",
     "    } else if (quote && (byte == '\"' || byte == '\\\\')) {",
     "    } else if (false) {",
     "a quote or backslash inside a string is written bare"),
    ("text-escape-invalid-utf8-raw", "binary_tree/detail/text_io.h",
     "      if (length == 0 || (length == 2 && byte == 0xC2U && bytes[i + 1] < 0xA0U)) {",
     "      if (length == 2 && byte == 0xC2U && bytes[i + 1] < 0xA0U) {",
     "a byte outside valid UTF-8 is written raw, not as \\xHH"),
    ("text-read-raw-control", "binary_tree/detail/text_io.h",
     "    } else if (c < 0x20 || c == 0x7F) {\n      return refuse();",
     "    } else if (c == 0x7F) {\n      return refuse();",
     "a quoted string takes raw control bytes"),
    ("text-integer-overflow", "binary_tree/detail/text_io.h",
     "    if (magnitude > (limit - digit) / 10) return refuse();",
     "    if (magnitude > limit) return refuse();",
     "an integer past T's range is read, wrapped"),
    ("text-leading-zero", "binary_tree/detail/text_io.h",
     "  if (zero && (digits > 1 || negative)) return refuse();",
     "  if (zero && negative) return refuse();",
     "integers with leading zeros are read, so the form is not canonical"),
    ("text-column-not-reset", "binary_tree/detail/text_io.h",
     "      previous_column_ = at_.column;\n      at_.column = 1;",
     "      previous_column_ = at_.column;",
     "a newline does not start column 1"),
    ("text-offset-not-counted", "binary_tree/detail/text_io.h",
     "    ++at_.offset;\n    if (traits_type::to_char_type(c) == '\\n') {",
     "    if (traits_type::to_char_type(c) == '\\n') {",
     "errors report offset 0 whatever was read"),
    ("text-eof-not-flagged", "binary_tree/detail/text_io.h",
     "                          format::SetStateQuietly(in, source.ended()\n"
     "                                                          ? std::ios::failbit | std::ios::eofbit\n"
     "                                                          : std::ios::failbit);",
     "                          format::SetStateQuietly(in, std::ios::failbit);",
     "a reader whose input ran out does not set eofbit"),
    ("text-leaf-with-two-empties", "binary_tree/text.h",
     "      if (!had_left) source.Fail(\"a leaf is written (v), not (v () ())\");",
     "",
     "the bracket reader takes the non-canonical (v () ())"),
    ("text-missing-left-written-bare", "binary_tree/text.h",
     "      sink.Write(\" () \");",
     "      sink.Write(\" \");",
     "a missing left child before a right one is not written as ()"),
    ("text-close-wrong-side", "binary_tree/text.h",
     "    phase = up->left == node ? Phase::kLeft : Phase::kRight;",
     "    phase = Phase::kLeft;",
     "after a right child the reader expects another child"),
    ("level-trailing-nulls-kept", "binary_tree/level_order_text.h",
     "      level.swap(next);\n      next.clear();\n    }\n  }",
     "      level.swap(next);\n      next.clear();\n    }\n"
     "    for (; nulls > 0; --nulls) sink.Write(\",null\");\n  }",
     "the level-order writer keeps the trailing nulls"),
    ("level-nulls-dropped", "binary_tree/level_order_text.h",
     "          if (child == nullptr) {\n            ++nulls;",
     "          if (child == nullptr) {",
     "missing children are not written as null"),
    ("level-no-slot-check", "binary_tree/level_order_text.h",
     "      if (next.empty()) {\n        source.Fail(\"more items than the nodes before them have child slots\");\n      }",
     "      if (next.empty()) return;",
     "items past the open child slots are dropped silently"),
    ("level-null-root", "binary_tree/level_order_text.h",
     "  if (source.Peek() == 'n') source.Fail(\"the root is null; the empty tree is []\");",
     "",
     "a null root is not refused"),
    ("level-sides-swapped", "binary_tree/level_order_text.h",
     "    if (!left) ++at;\n    left = !left;",
     "    if (left) ++at;\n    left = !left;",
     "the reader moves to the next parent after its left child"),
    ("draw-side-marks-swapped", "binary_tree/draw.h",
     "        line += up->left == node ? \"L \" : \"R \";",
     "        line += up->right == node ? \"L \" : \"R \";",
     "the drawing marks left children R and right children L"),
    ("draw-no-escape", "binary_tree/draw.h",
     "      AppendEscaped(line, value->data(), value->size(), false);",
     "      line += *value;",
     "labels with newlines break the drawing"),
    ("draw-left-out-not-counted", "binary_tree/draw.h",
     "    if (depth > options.max_depth || drawn >= options.max_nodes) {\n      ++left_out;",
     "    if (depth > options.max_depth || drawn >= options.max_nodes) {",
     "the cut-off's last line is missing"),
    ("draw-fold-ignored", "binary_tree/draw.h",
     "        for (std::size_t d = 1; d < depth && d < fold; ++d) line += below[d] ? through : \"     \";",
     "        for (std::size_t d = 1; d < depth; ++d) line += d < fold && below[d] ? through : \"     \";",
     "indentation grows without bound past fold_depth"),
    ("difference-value-missed", "binary_tree/difference.h",
     "    if (!(x->value == y->value)) {",
     "    if (x != top && !(x->value == y->value)) {",
     "FirstDifference misses a differing root value"),
    ("difference-right-missing-after-left", "binary_tree/difference.h",
     "      if (!from_left) continue;\n      if (auto found = child_missing(x, y, false, \"right\")) return found;",
     "      if (!from_left) continue;",
     "FirstDifference misses a right child one tree lacks after a left subtree"),
    ("json-key-order-unchecked", "binary_tree/json.h",
     "    } else if (key == \"right\" && (last_ == Key::kValue || last_ == Key::kLeft)) {",
     "    } else if (key == \"right\") {",
     "ReadJson takes a repeated \"right\""),
    ("json-integer-range-unchecked", "binary_tree/json.h",
     "      if (value <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {",
     "      if (true) {",
     "a JSON integer past T's range is cast"),
    ("json-null-child-written-bare", "binary_tree/json.h",
     "    sink.Write(\"null,\\\"right\\\":\");",
     "    sink.Write(\",\\\"right\\\":\");",
     "WriteJson leaves out the null of a missing left child"),
    ("text-read-into-tree-not-kept", "binary_tree/text.h",
     "  tree.swap(read);",
     "  (void)read;",
     "ReadText(in, tree) leaves the tree as it was"),
    ("json-read-into-tree-not-kept", "binary_tree/json.h",
     "  tree.swap(read);",
     "  (void)read;",
     "ReadJson(in, tree) leaves the tree as it was"),
    ("difference-one-empty-tree-equal", "binary_tree/difference.h",
     "    if (x == nullptr && y == nullptr) return std::nullopt;",
     "    return std::nullopt;",
     "FirstDifference finds no difference when one tree is empty"),
    # --- the gdb printer -------------------------------------------------------------------------
    ("gdb-nested-tree-recursive", "binary_tree_printers.py",
     "            self._tree(value, depth + 1, stack, out)",
     "            out.append(_format(value))",
     "a tree inside a value is printed by gdb calling the printer again (recursion)"),
    ("gdb-nested-depth-restarts", "binary_tree_printers.py",
     "            self._tree(value, depth + 1, stack, out)",
     "            self._tree(value, 0, stack, out)",
     "max-depth starts afresh in each nested tree"),
    ("gdb-nested-budget-not-shared", "binary_tree_printers.py",
     "min(printer.limit(), max(self.budget, 0))",
     "printer.limit()",
     "each nested tree may show print-elements nodes of its own",
     "the shape stops at the same node anyway, where the shared budget runs out (gdb-budget-not-spent "
     "shows that check): the bound only spares the walk reading nodes that are not shown"),
    ("gdb-budget-not-spent", "binary_tree_printers.py",
     "        self.budget -= 1\n",
     "",
     "nodes shown do not count against print elements across nesting"),
    ("gdb-entered-unbounded", "binary_tree_printers.py",
     "if _ENTERED[0] > _MAX_ENTERED:",
     "if False:",
     "trees nested through another printer recurse until Python's stack runs out"),
    ("gdb-too-large-raises", "binary_tree_printers.py",
     "                value = _fetched(record[\"value\"])",
     "                value = record[\"value\"]\n                value.fetch_lazy()",
     "a value beyond max-value-size stops the print with an error"),
    ("gdb-compact-ignored", "binary_tree_printers.py",
     "    return bool(_VALUES) and _VALUES[0].value == \"compact\"",
     "    return False",
     "the compact setting changes nothing"),
    ("gdb-iterator-order-unnamed", "binary_tree_printers.py",
     "    return _WALK_NAMES.get(steps, steps)",
     "    return \"walk\"",
     "an iterator or walk does not say which order it walks in"),
    ("gdb-leaves-misnamed", "binary_tree_printers.py",
     "    \"LeafSteps\": \"Leaves\",",
     "    \"LeafSteps\": \"Leaf\",",
     "a leaf walk is named by its steps, not by Leaves"),
    ("gdb-iterator-top-is-node", "binary_tree_printers.py",
     "return _iterator(_walk_name(value), value[\"node_\"], value[\"top_\"])",
     "return _iterator(_walk_name(value), value[\"node_\"], value[\"node_\"])",
     "an iterator names its node as the walk's top"),
    ("gdb-iterator-value-missing", "binary_tree_printers.py",
     "            yield self.label, self.value",
     "            yield self.label, \"?\"",
     "an iterator or walk does not show its node's value"),
    ("gdb-iterator-end-on-null", "binary_tree_printers.py",
     "    if int(node) == 0:\n        return _OnNode(\"%s iterator at the end\" % walk_name)",
     "    if False:\n        return _OnNode(\"%s iterator at the end\" % walk_name)",
     "an iterator at the end shows as on node 0x0"),
    ("gdb-iterator-unreadable-unreported", "binary_tree_printers.py",
     "                self.heading += \", corrupt: node %s cannot be read\" % _address(node)",
     "                pass",
     "an iterator on an unreadable node does not say so"),
    ("gdb-iterator-too-large-raises", "binary_tree_printers.py",
     "    return value.text if isinstance(value, _Unfetched) else value",
     "    return value",
     "an iterator on a value beyond max-value-size fails to print"),
    ("gdb-walk-ignores-root-link", "binary_tree_printers.py",
     "    if int(root_link) != 0:\n        return root_link.dereference(), True",
     "    if False:\n        return root_link.dereference(), True",
     "a walk of a tree shows as a walk of nothing"),
    ("gdb-walk-empty-tree-as-nothing", "binary_tree_printers.py",
     "(\"%s walk of an empty tree\" if of_tree else \"%s walk of nothing\")",
     "\"%s walk of nothing\"",
     "a walk of an empty tree is not told from a default walk"),
    ("gdb-walk-unreadable-raises", "binary_tree_printers.py",
     "        top, of_tree = _walk_top(value)\n        int(top)\n    except gdb.MemoryError:",
     "        top, of_tree = _walk_top(value)\n        int(top)\n    except ValueError:",
     "a walk whose root link cannot be read fails to print"),
    ("gdb-level-iterator-top-is-node", "binary_tree_printers.py",
     "        top, _ = _walk_top(record)",
     "        top = node",
     "a level-order iterator names its node as the walk's top"),
    ("gdb-walk-unregistered", "binary_tree_printers.py",
     "                _Printer(\"TreeWalk\", \"binary_tree::TreeWalk<>\", TreeWalkPrinter),\n",
     "",
     "walks print as raw fields"),
    ("gdb-level-walk-unregistered", "binary_tree_printers.py",
     "                _Printer(\"LevelOrderWalk\", \"binary_tree::LevelOrderWalk<>\", LevelOrderWalkPrinter),\n",
     "",
     "level-order walks print as raw fields"),
    ("gdb-level-iterator-unregistered", "binary_tree_printers.py",
     "                _Printer(\"LevelOrderIterator\", \"binary_tree::LevelOrderWalk<>::iterator\",\n"
     "                         LevelOrderIteratorPrinter),\n",
     "",
     "level-order iterators print as raw fields"),
    ("gdb-iterator-unregistered", "binary_tree_printers.py",
     "                _Printer(\"TreeIterator\", \"binary_tree::TreeIterator<>\", TreeIteratorPrinter),\n",
     "",
     "walk iterators print as raw fields"),
    ("gdb-list-current-beyond-limit", "binary_tree_printers.py",
     "return \" [not among the first %d]\" % self.limit, None",
     "return \"\", \"current is not in the list\"",
     "a list's current beyond the print limit is called corrupt"),
    ("gdb-headless-current-unreported", "binary_tree_printers.py",
     "        elif current != 0:\n            problems.append(\"current without a head\")",
     "        elif False:\n            problems.append(\"current without a head\")",
     "a list with a current but no head is not reported"),
    ("gdb-no-cap", "binary_tree_printers.py",
     "    return min(int(limit), UNLIMITED_CAP)",
     "    return int(limit)",
     "a print limit above the cap reads past the cap"),
    # --- the LLDB formatters ----------------------------------------------------------------------
    ("lldb-no-cycle-check", "binary_tree_lldb.py",
     "            if address in self.nodes:\n                self.problem = \"node %s reached twice\"",
     "            if False:\n                self.problem = \"node %s reached twice\"",
     "a tree walk does not notice a node reached twice"),
    ("lldb-no-parent-check", "binary_tree_lldb.py",
     "            if parent is not None and node_parent != parent:",
     "            if False:",
     "a child whose parent link points elsewhere is not reported"),
    ("lldb-current-index-off", "binary_tree_lldb.py",
     "                text += \" [%d]\" % walk.nodes[current][0]",
     "                text += \" [%d]\" % (walk.nodes[current][0] + 1)",
     "current's pre-order position is one too high"),
    ("lldb-shape-sides-swapped", "binary_tree_lldb.py",
     "                stack += [\")\", (\"node\", right, (address, \"right\")), \", \",\n"
     "                          (\"node\", left, (address, \"left\")), \"(\"]",
     "                stack += [\")\", (\"node\", left, (address, \"left\")), \", \",\n"
     "                          (\"node\", right, (address, \"right\")), \"(\"]",
     "the shape writes the right subtree first"),
    ("lldb-list-no-cycle-check", "binary_tree_lldb.py",
     "            if address in seen:",
     "            if False:",
     "a list walk does not notice an entry reached twice"),
    ("lldb-no-cap", "binary_tree_lldb.py",
     "    return min(limit, UNLIMITED_CAP)",
     "    return limit",
     "a limit above the cap reads past the cap"),
    ("lldb-iterator-order-unnamed", "binary_tree_lldb.py",
     "    order = steps.group(1) if steps else \"walk\"",
     "    order = \"walk\"",
     "an iterator does not say which walk it belongs to"),
    ("lldb-pointers-summarised", "binary_tree_lldb.py",
     "'type summary add --skip-pointers --category",
     "'type summary add --category",
     "a pointer to a node prints as the node's summary, not as an address"),
    # --- versions, the packages, the single header -------------------------------------------------
    ("version-combined-formula", "binary_tree/version.h",
     "BINARY_TREE_VERSION_MINOR * 100 +",
     "BINARY_TREE_VERSION_MINOR * 1000 +",
     "the combined version number weighs the minor number wrongly"),
    ("version-minor-drift", "binary_tree/version.h",
     "#define BINARY_TREE_VERSION_MINOR 1\n",
     "#define BINARY_TREE_VERSION_MINOR 2\n",
     "version.h says another minor version than project(VERSION)"),
    ("cmake-version-same-minor", "../CMakeLists.txt",
     "    COMPATIBILITY SameMajorVersion",
     "    COMPATIBILITY SameMinorVersion",
     "the package refuses an older minor release of the same major one"),
    ("cmake-version-any-newer", "../CMakeLists.txt",
     "    COMPATIBILITY SameMajorVersion",
     "    COMPATIBILITY AnyNewerVersion",
     "the package accepts a request for an older major release",
     "with major version 0 there is no older major release to ask for: SameMajorVersion and "
     "AnyNewerVersion accept and refuse the same requests"),
    ("cmake-lldb-not-installed", "CMakeLists.txt",
     "  install(FILES binary_tree_lldb.py DESTINATION \"${CMAKE_INSTALL_INCLUDEDIR}/binary_tree\")\n",
     "",
     "the LLDB formatters are not installed"),
    ("cmake-deb-architecture", "../CMakeLists.txt",
     "  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE all)\n",
     "",
     "the .deb is made for the build machine's architecture only"),
    ("cmake-deb-prefix", "../CMakeLists.txt",
     "  set(CPACK_PACKAGING_INSTALL_PREFIX \"/usr\")\n",
     "  set(CPACK_PACKAGING_INSTALL_PREFIX \"/usr/local\")\n",
     "the .deb installs under /usr/local, where dpkg-managed files do not belong"),
    ("cmake-tests-when-not-top-level", "../CMakeLists.txt",
     "option(BINARY_TREE_BUILD_TESTS \"Build the tests\" ${PROJECT_IS_TOP_LEVEL})",
     "option(BINARY_TREE_BUILD_TESTS \"Build the tests\" ON)",
     "a project that fetches this one builds its tests too"),
    ("amalgamate-repeats-headers", "../tools/amalgamate.py",
     "            if included not in done:\n                stack.append(begin(included))",
     "            stack.append(begin(included))",
     "the single header inlines a header at each of its includes"),
    ("amalgamate-keeps-gdb-entry", "../tools/amalgamate.py",
     "LEFT_OUT = {\"binary_tree/gdb_printers.h\", ",
     "LEFT_OUT = {",
     "the single header takes in the gdb section entry, which needs a path on this machine"),
    ("amalgamate-check-never-fails", "../tools/amalgamate.py",
     "        if committed != text:",
     "        if False:",
     "the staleness check passes whatever the committed file holds"),
    ("snippets-single-header-real-headers", "../tests/readme/check_snippets.py",
     "    include = args.include or os.path.dirname(os.path.abspath(args.single_header))",
     "    include = args.include or os.path.join(args.root, \"container\")",
     "the single-header check compiles against the separate headers"),
    # --- the CMake rules -------------------------------------------------------------------------
    ("cmake-printer-not-installed", "CMakeLists.txt",
     "  install(FILES binary_tree_printers.py DESTINATION \"${CMAKE_INSTALL_INCLUDEDIR}/binary_tree\")\n",
     "",
     "the gdb printer is not installed"),
    ("cmake-headers-elsewhere", "CMakeLists.txt",
     "    FILE_SET HEADERS DESTINATION \"${CMAKE_INSTALL_INCLUDEDIR}\")",
     "    FILE_SET HEADERS DESTINATION \"${CMAKE_INSTALL_DATADIR}\")",
     "the headers are installed outside the include folder the package names"),
    ("cmake-printer-define-source-tree", "CMakeLists.txt",
     "$<INSTALL_INTERFACE:$<INSTALL_PREFIX>/${CMAKE_INSTALL_INCLUDEDIR}/binary_tree/binary_tree_printers.py>",
     "$<INSTALL_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/binary_tree_printers.py>",
     "an installed program names the source tree's printer for gdb"),
    ("cmake-gdb-variable-not-passed-up", "../CMakeLists.txt",
     "  set(binary_tree_GDB_PRINTERS \"${binary_tree_GDB_PRINTERS}\" PARENT_SCOPE)\n",
     "",
     "under add_subdirectory the project gets no binary_tree_GDB_PRINTERS"),
    ("cmake-installs-under-add-subdirectory", "../CMakeLists.txt",
     "option(BINARY_TREE_INSTALL \"Add the library, its package files and the gdb printer to `cmake --install`\"\n"
     "  ${PROJECT_IS_TOP_LEVEL})",
     "option(BINARY_TREE_INSTALL \"Add the library, its package files and the gdb printer to `cmake --install`\"\n"
     "  ON)",
     "a project that adds this one installs the library with its own files"),
    ("cmake-config-no-targets", "../cmake/binary_treeConfig.cmake.in",
     "include(\"${CMAKE_CURRENT_LIST_DIR}/binary_treeTargets.cmake\")\n",
     "",
     "the installed package defines no binary_tree::container"),
    # --- the link algorithms and the walker under them ---------------------------------------------
    ("link-child-no-parent-link", "binary_tree/detail/links.h",
     "  child->parent = parent;\n  parent->*slot = child;",
     "  parent->*slot = child;",
     "a linked child keeps no parent link"),
    ("record-drops-uncounted", "binary_tree/detail/walker.h",
     "    if (held_ == kSize) {\n      ++dropped_;\n    } else {\n      ++held_;\n    }",
     "    if (held_ != kSize) ++held_;",
     "a full record overwrites its oldest entry without counting it: walks end when the record runs dry"),
    ("record-found-uncounted", "binary_tree/detail/walker.h",
     "  void Found() noexcept { --dropped_; }",
     "  void Found() noexcept {}",
     "a dropped entry found again stays counted: the walk climbs out of its tree"),
    ("record-pop-keeps-held", "binary_tree/detail/walker.h",
     "    --held_;\n    return entries_[--next_ & kMask];",
     "    return entries_[--next_ & kMask];",
     "popping leaves the record's size as it was"),
    ("record-keeps-oldest", "binary_tree/detail/walker.h",
     "    entries_[next_++ & kMask] = entry;",
     "    if (held_ == kSize) {\n      ++dropped_;\n      return;\n    }\n    entries_[next_++ & kMask] = entry;",
     "a full record drops the new entry instead of the oldest: later pops return shallower entries first"),
    ("climb-pending-right-any-side", "binary_tree/detail/walker.h",
     "template <typename N, typename Arrived = RightWaits>",
     "template <typename N, typename Arrived = LeftDone>",
     "the pre-order climb to a dropped entry stops at any left child, its parent lacking a right one"),
    ("climb-left-parent-any-side", "binary_tree/detail/walker.h",
     "  N* const up = Climb(node, nullptr, LeftDone{});",
     "  N* const up = Climb(node, nullptr, [](const N&, const N*) { return true; });",
     "the in-order climb to a dropped entry stops at the first parent, coming from either side"),
    ("preorder-visit-no-pending", "binary_tree/detail/walker.h",
     "        pending.Push(at.Child(right));\n",
     "",
     "the pre-order walker forgets the right side of two-child nodes"),
    ("inorder-visit-no-right", "binary_tree/detail/walker.h",
     "      if (right != nullptr) {\n        node = right;\n        break;\n      }",
     "",
     "the in-order walker never descends a right subtree"),
    ("postorder-right-walked-twice", "binary_tree/detail/walker.h",
     "          node = up.right;\n          up.right = nullptr;",
     "          node = up.right;",
     "the post-order walker walks a right subtree again and again"),
    ("postorder-dropped-right-skipped", "binary_tree/detail/walker.h",
     "          if (up->right != nullptr) {\n            node = up->right;\n            break;\n          }",
     "",
     "the post-order walker, climbing to a dropped ancestor, skips its right subtree"),
    ("visit-stop-ignored", "binary_tree/detail/walker.h",
     "    if (!visit(at, side)) return false;",
     "    visit(at, side);",
     "the pre-order walker goes on after its visitor said stop (Verify on a cycle)"),
    ("dispose-right-first", "binary_tree/detail/subtree_algorithms.h",
     "      if (left != nullptr) {\n        // The right child",
     "      if (left != nullptr && right == nullptr) {\n        // The right child",
     "release walks a right subtree before the left"),
    ("dispose-left-link-kept", "binary_tree/detail/subtree_algorithms.h",
     "        node->left = nullptr;\n        way_back.Push({node, right});",
     "        way_back.Push({node, right});",
     "release leaves a parent's left link to a released child"),
    ("clone-no-rollback", "binary_tree/detail/subtree_algorithms.h",
     "      [&] { DisposeSubtree(result.top, dispose); });",
     "      [] {});",
     "a copy that throws leaks what it made"),
    ("clone-image-lost", "binary_tree/detail/subtree_algorithms.h",
     "          if (at.node == mark) result.image = copy;",
     "          if (at.node == mark && side == Side::kTop) result.image = copy;",
     "a copy maps no marked node below its top"),
    ("clone-top-image-lost", "binary_tree/detail/subtree_algorithms.h",
     "          if (at.node == mark) result.image = copy;",
     "          if (at.node == mark && side != Side::kTop) result.image = copy;",
     "a copy does not map a mark at its top"),
    ("clone-copy-side-not-climbed", "binary_tree/detail/subtree_algorithms.h",
     "            image = image->parent;\n",
     "",
     "a copy, climbing to a dropped entry, links it below the wrong node"),
    ("compare-climbs-one-tree", "binary_tree/detail/subtree_algorithms.h",
     "      return {ClimbToPendingRight(node), ClimbToPendingRight(other)};",
     "      return {ClimbToPendingRight(node), ClimbToPendingRight(node)};",
     "the comparison, climbing to a dropped entry, goes on in one tree only"),
    ("height-pending-depth", "binary_tree/detail/subtree_algorithms.h",
     "    Position Child(N* child) const noexcept { return {child, depth + 1}; }",
     "    Position Child(N* child) const noexcept {\n      return {child, child == node->right ? depth : depth + 1};\n    }",
     "Height records a pending right child one level too high"),
    ("height-no-descent", "binary_tree/detail/subtree_algorithms.h",
     "    Position Child(N* child) const noexcept { return {child, depth + 1}; }",
     "    Position Child(N* child) const noexcept {\n      return {child, child == node->left ? depth : depth + 1};\n    }",
     "Height does not count going down a left link"),
    ("foreach-inorder-as-preorder", "binary_tree/traversal.h",
     "    detail::InOrderVisit(top, visit);",
     "    detail::PreOrderVisit(top, visit);",
     "ForEach of an in-order walk visits in pre-order"),
    ("foreach-postorder-as-preorder", "binary_tree/traversal.h",
     "    detail::PostOrderVisit(top, visit);",
     "    detail::PreOrderVisit(top, visit);",
     "ForEach of a post-order walk visits in pre-order"),
    ("foreach-ignores-subtree", "binary_tree/traversal.h",
     "  NodeT* const top = walk.Top();",
     "  NodeT* top = walk.Top();\n  while (top != nullptr && top->parent != nullptr) top = top->parent;",
     "ForEach of a subtree walks the whole tree"),
    ("parentless-preorder-reads-through", "binary_tree/detail/walk_steps.h",
     "    if (up == nullptr) return nullptr;\n    if (arrived(*up, node)) return up;",
     "    if (arrived(*up, node)) return up;",
     "a pre-order step from a node with no parent reads through it"),
    ("parentless-inorder-reads-through", "binary_tree/detail/walk_steps.h",
     "    if (up == nullptr) return nullptr;\n    if (arrived(*up, node)) return up;",
     "    if (up == nullptr) return top == nullptr ? nullptr : node->parent->parent;\n    if (arrived(*up, node)) return up;",
     "an in-order step from a node with no parent reads through it"),
    ("parentless-postorder-reads-through", "binary_tree/detail/walk_steps.h",
     "    if (node == top || up == nullptr) return nullptr;",
     "    if (node == top) return nullptr;",
     "a post-order step from a node with no parent reads through it"),
    # --- navigation from a node ------------------------------------------------------------------
    ("prev-climb-any-side", "binary_tree/detail/walk_steps.h",
     "    return up.right == from;",
     "    return true;",
     "an in-order step back stops at the first parent, coming from either side"),
    ("prev-no-rightmost", "binary_tree/detail/walk_steps.h",
     "    if (node->left != nullptr) return Rightmost(node->left);",
     "    if (node->left != nullptr) return node->left;",
     "an in-order step back goes to the left child, not the last node below it"),
    ("rightmost-one-step", "binary_tree/detail/walk_steps.h",
     "    while (node->right != nullptr) node = node->right;",
     "    if (node->right != nullptr) node = node->right;",
     "the last node below a node is found one right link down only"),
    ("prev-climbs-past-top", "binary_tree/detail/walk_steps.h",
     "    return Climb(node, top, RightDone{});",
     "    return Climb(node, nullptr, RightDone{});",
     "an in-order subtree walk stepped back climbs on above its top"),
    ("next-is-prev", "binary_tree/navigation.h",
     "  return detail::InOrderSteps::Next(node, static_cast<N*>(nullptr));",
     "  return detail::InOrderSteps::Prev(node, static_cast<N*>(nullptr));",
     "Next answers the predecessor"),
    ("next-no-null-check", "binary_tree/navigation.h",
     "  detail::Expects(node != nullptr, \"Next of no node\");\n",
     "",
     "Next of no node is not a debug check"),
    ("decrement-end-onto-first", "binary_tree/traversal.h",
     "      node_ = S::Last(top_);",
     "      node_ = S::First(top_);",
     "-- on a walk's end goes to its first node, not its last"),
    ("end-without-top", "binary_tree/traversal.h",
     "  iterator end() const noexcept { return iterator(nullptr, Top()); }",
     "  iterator end() const noexcept { return iterator(); }",
     "a walk's end knows no top, so -- on it cannot find the last node"),
    ("decrement-before-first-unchecked", "binary_tree/traversal.h",
     "      detail::Expects(node_ != nullptr, \"decrement before a walk's first node\");\n",
     "",
     "-- before a walk's first node is not a debug check"),
    ("inorder-iterator-forward-only", "binary_tree/traversal.h",
     "  using Category = std::conditional_t<detail::kBackwards<Steps>, std::bidirectional_iterator_tag,\n"
     "                                      std::forward_iterator_tag>;",
     "  using Category = std::forward_iterator_tag;",
     "in-order iterators say they are forward only"),
    ("iterator-to-on-top", "binary_tree/traversal.h",
     "    return iterator(node, top);",
     "    return iterator(top, top);",
     "iterator_to stands on the walk's top, not on the node"),
    ("iterator-to-no-top", "binary_tree/traversal.h",
     "    return iterator(node, top);",
     "    return iterator(node, nullptr);",
     "iterator_to gives an iterator that forgets the walk's top and walks on past its subtree"),
    ("iterator-to-outside-unchecked", "binary_tree/traversal.h",
     "    detail::Expects(node == top || node->parent != nullptr,\n"
     "                    \"iterator_to of a node outside the walk's subtree\");\n",
     "",
     "iterator_to of a parentless node other than the top is not a debug check"),
    ("ancestors-start-at-node", "binary_tree/navigation.h",
     "iterator(node_ == nullptr ? nullptr : node_->parent)",
     "iterator(node_)",
     "Ancestors(n) starts with n itself"),
    ("ancestors-never-empty", "binary_tree/navigation.h",
     "  bool empty() const noexcept { return node_ == nullptr || node_->parent == nullptr; }",
     "  bool empty() const noexcept { return node_ == nullptr; }",
     "the ancestors of a root say they are not empty"),
    ("lca-no-depth-equalize", "binary_tree/navigation.h",
     "  for (; depth_a > depth_b; --depth_a) a = a->parent;\n",
     "",
     "LowestCommonAncestor does not bring the deeper first node up to the other's depth"),
    ("lca-depth-off-by-one", "binary_tree/navigation.h",
     "  for (N* up = a->parent; up != nullptr; up = up->parent) ++depth_a;",
     "  for (N* up = a; up != nullptr; up = up->parent) ++depth_a;",
     "LowestCommonAncestor counts the first node one level deeper than it is"),
    ("tour-between-mark-lost", "binary_tree/detail/walker.h",
     "        way_back.Push({node, kBetween && right == nullptr ? node : right});",
     "        way_back.Push({node, right});",
     "the tour forgets the between event of a node with a left child and no right one"),
    ("tour-skip-ignored", "binary_tree/detail/walker.h",
     "        if (answer == TourAnswer::kSkipChildren) break;\n",
     "",
     "the tour descends below a node whose visitor said skip the children"),
    ("tour-stop-on-enter-ignored", "binary_tree/detail/walker.h",
     "        if (answer == TourAnswer::kStop) return false;\n",
     "",
     "the tour goes on after its visitor said stop on entering"),
    ("tour-depth-kept-on-pop", "binary_tree/detail/walker.h",
     "        node = up.node;\n        way_back.Pop();\n        --depth;\n      } else if",
     "        node = up.node;\n        way_back.Pop();\n      } else if",
     "the tour's depth is not brought back up when it climbs through its record"),
    ("tour-between-depth", "binary_tree/detail/walker.h",
     "            if (visit(TourEvent::kBetween, *up.node, depth - 1) == TourAnswer::kStop) return false;",
     "            if (visit(TourEvent::kBetween, *up.node, depth) == TourAnswer::kStop) return false;",
     "the between event after a left subtree gives the child's depth"),
    ("tour-dropped-between-lost", "binary_tree/detail/walker.h",
     "            if (visit(TourEvent::kBetween, *up, depth - 1) == TourAnswer::kStop) return false;\n",
     "",
     "the tour, climbing to a dropped ancestor from its left, gives it no between event"),
    ("traverse-void-visitor-stops", "binary_tree/traverse.h",
     "          visitor(node, event, depth);\n          return detail::TourAnswer::kContinue;",
     "          visitor(node, event, depth);\n          return detail::TourAnswer::kStop;",
     "Traverse with a visitor that returns nothing stops after the first event"),
    ("traverse-skip-unchecked", "binary_tree/traverse.h",
     "          detail::Expects(answer != Visit::kSkipChildren || event == TraverseEvent::kEnter,\n",
     "          detail::Expects(true,\n",
     "kSkipChildren answered to between or leave is not a debug check"),
    # --- per-subtree summaries -------------------------------------------------------------------
    ("summary-insert-stale", "binary_tree/binary_tree.h",
     "    current = child;\n    SummarizeUp(node);\n    return child;",
     "    current = child;\n    return child;",
     "insertion leaves the summaries above the new node stale"),
    ("summary-insert-parent-only", "binary_tree/summary.h",
     "  for (; node != nullptr; node = node->parent) Resummarize<Summary>(node);",
     "  if (node != nullptr) Resummarize<Summary>(node);",
     "a change of links recomputes only the lowest node, not its ancestors"),
    ("summary-remove-stale", "binary_tree/binary_tree.h",
     "    SummarizeUp(parent);\n    ReleaseSubtree(node);",
     "    ReleaseSubtree(node);",
     "Remove (and erase, erase_if) leaves the summaries above the removed subtree stale"),
    ("summary-extract-stale", "binary_tree/binary_tree.h",
     "    SummarizeUp(parent);\n    const std::int32_t size = SizeOfCut(node);",
     "    const std::int32_t size = SizeOfCut(node);",
     "Extract leaves the summaries above the cut stale"),
    ("summary-attach-stale", "binary_tree/binary_tree.h",
     "    detail::LinkChild(node, slot, top);\n    SummarizeUp(node);",
     "    detail::LinkChild(node, slot, top);",
     "Attach leaves the summaries above the graft stale"),
    ("summary-rotation-wrong-order", "binary_tree/binary_tree.h",
     "      detail::Resummarize<Summary>(lower);\n      detail::Resummarize<Summary>(upper);",
     "      detail::Resummarize<Summary>(upper);\n      detail::Resummarize<Summary>(lower);",
     "a rotation recomputes the upper node before the lower one it covers"),
    ("summary-rotation-upper-only", "binary_tree/binary_tree.h",
     "      detail::Resummarize<Summary>(lower);\n      detail::Resummarize<Summary>(upper);",
     "      (void)lower;\n      detail::Resummarize<Summary>(upper);",
     "a rotation leaves the node it moves down stale"),
    ("summary-copy-leaf-summaries", "binary_tree/binary_tree.h",
     "          CopySummary(node, from);\n",
     "",
     "a copy's nodes keep a leaf's summary instead of their source's"),
    ("summary-read-not-recomputed", "binary_tree/serialize.h",
     "    if constexpr (!std::is_same_v<Summary, NoSummary>) ResummarizeSubtree<Summary>(tree.root);",
     "",
     "Read leaves each node with a leaf's summary"),
    ("summary-refresh-node-only", "binary_tree/binary_tree.h",
     "    if (node != nullptr) ExpectInThisTree(node, \"Refresh of a node outside this tree\");\n"
     "    SummarizeUp(node);",
     "    if (node != nullptr) ExpectInThisTree(node, \"Refresh of a node outside this tree\");\n"
     "    if constexpr (kSummaries) {\n"
     "      if (node != nullptr) detail::Resummarize<Summary>(node);\n    }",
     "Refresh recomputes the changed node but not its ancestors"),
    ("summary-verify-ignores", "binary_tree/binary_tree.h",
     "      if constexpr (kSummaries) {\n        if (!bool(node.summary",
     "      if constexpr (false) {\n        if (!bool(node.summary",
     "Verify does not check the summaries"),
    ("summary-counts-off-by-one", "binary_tree/summary.h",
     "    return 1 + (left != nullptr ? *left : 0) + (right != nullptr ? *right : 0);",
     "    return (left != nullptr ? *left : 0) + (right != nullptr ? *right : 1);",
     "OrderStatistics counts a node only when it has no right child"),
    ("select-off-by-one", "binary_tree/summary.h",
     "    if (k < left) {",
     "    if (k <= left && left > 0) {",
     "Select goes left one position too early"),
    ("select-out-of-range", "binary_tree/summary.h",
     "  if (static_cast<std::uint64_t>(k) >= static_cast<std::uint64_t>(tree.root->summary)) {",
     "  if (static_cast<std::uint64_t>(k) > static_cast<std::uint64_t>(tree.root->summary)) {",
     "Select at the count descends past the last node instead of giving none"),
    ("rank-off-by-one", "binary_tree/summary.h",
     "    if (parent->right == up) rank += 1 + (parent->left",
     "    if (parent->right == up) rank += 0 + (parent->left",
     "Rank leaves out each ancestor it lies right of"),
    ("extract-count-off-by-one", "binary_tree/binary_tree.h",
     "      return static_cast<std::int32_t>(Summary::SubtreeCount(top->summary));",
     "      return static_cast<std::int32_t>(Summary::SubtreeCount(top->summary)) - 1;",
     "Extract takes one node too few from the count summary"),
    ("extract-count-walks", "binary_tree/binary_tree.h",
     "      return static_cast<std::int32_t>(Summary::SubtreeCount(top->summary));",
     "      return detail::CountNodes(top);",
     "Extract of an order-statistic tree walks the subtree instead of reading its count"),
    ("gdb-summary-not-shown", "binary_tree_printers.py",
     "            text += \", summary %s\" % _format(node[\"summary\"])",
     "            pass",
     "the gdb printer leaves out a SummaryNode's summary"),
    ("gdb-summary-tree-unnamed", "binary_tree_printers.py",
     "    if len(arguments) == 3:\n        value, allocator, summary = arguments",
     "    if False:\n        value, allocator, summary = arguments",
     "the gdb printer names a tree of three template arguments by its raw type"),
    # --- saving, loading and releasing on the walker's record ------------------------------------
    ("release-dropped-not-repushed", "binary_tree/detail/subtree_algorithms.h",
     "          way_back.Push({up, nullptr});\n",
     "",
     "release, back at a dropped ancestor with a right side waiting, forgets to come back to it"),
    ("release-dropped-not-found", "binary_tree/detail/subtree_algorithms.h",
     "        way_back.Found();\n        node = up;",
     "        node = up;",
     "release, climbing to a dropped ancestor, does not count it found and climbs past the top"),
    ("release-record-right-kept", "binary_tree/detail/subtree_algorithms.h",
     "          node = up.right;\n          up.node->right = nullptr;\n          up.right = nullptr;",
     "          node = up.right;\n          up.node->right = nullptr;",
     "release takes a waiting right side from its record twice"),
    ("walk-side-always-left", "binary_tree/detail/walker.h",
     "    side = Side::kRight;",
     "    side = Side::kLeft;",
     "the pre-order walk says a right child came through a left link (copies mirror)"),
    ("serialize-last-shape-byte-lost", "binary_tree/serialize.h",
     "    if (n % 4 != 0) bits_[n / 4] = static_cast<unsigned char>(pairs);\n",
     "",
     "Write drops the shape byte of the last one to three nodes"),
    ("serialize-store-one-byte", "binary_tree/serialize.h",
     "    std::memcpy(to, &bits, sizeof bits);  // one store of the whole value",
     "    std::memcpy(to, &bits, 1);",
     "Write stores only the low byte of each value"),
    ("serialize-load-one-byte", "binary_tree/serialize.h",
     "    std::memcpy(&bits, from, sizeof bits);  // one load of the whole value",
     "    std::memcpy(&bits, from, 1);",
     "Read loads only the low byte of each value"),
    ("serialize-shape-byte-skip-lowest", "binary_tree/serialize.h",
     "        if (static_cast<std::int64_t>(open) + step.lowest > 0) {",
     "        if (static_cast<std::int64_t>(open) + step.change > 0) {",
     "Read's whole-byte shape check misses a tree that ends inside the byte"),
    ("serialize-shape-byte-skip-count", "binary_tree/serialize.h",
     "          node += 3;  // and the loop's step",
     "          node += 4;  // and the loop's step",
     "Read's whole-byte shape check skips the node after each byte"),
    ("serialize-partial-mark-accepted", "binary_tree/serialize.h",
     "    if (mark_bytes_ != sizeof mark_) source_.Ended(\"the current position\");",
     "    if (mark_bytes_ == 0) source_.Ended(\"the current position\");",
     "Read takes a current position cut short as whole"),
    ("serialize-truncated-bool-unchecked", "binary_tree/serialize.h",
     "          for (std::uint32_t i = 0; i < had + got - (had + got) % 4096; ++i) Check(i);\n",
     "",
     "a bad bool before the input ends in a later value block is reported as the end"),
    ("serialize-reader-current-off-by-one", "binary_tree/serialize.h",
     "    if (i++ != index) return true;",
     "    if (++i != index) return true;",
     "Read with a reader puts current one node late"),
]

# The CTest tests that are not GoogleTest cases of the test binaries, by the
# prefix of their names: the compile checks, the examples, the driver, the
# package consumers, the gdb printer test, the fuzz replays, the README
# and docs checks.
COMPILE_TESTS = r"^compile\."
OTHER_TESTS = r"^(compile|example|driver|consumer|gdb|lldb|fuzz|readme|single_header|docs|mixed_modes|cxx20)\."
# Faults in a C++ header are built into the test programs; faults in any
# other file (the gdb printer, the CMake rules) can only be seen by the
# tests that use that file, all of which are among OTHER_TESTS.
HEADER_SUFFIXES = (".h",)


def run(cmd, cwd=None, timeout=None):
    # Test output may hold any bytes (the hostile labels): never a decoding error.
    return subprocess.run(cmd, cwd=cwd, timeout=timeout, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, encoding="utf-8", errors="replace",
                          check=False)


def fault_path(src, name):
    """The file a fault names: relative to container/, so "../" leads to the
    rest of the checkout (e.g. "../cmake/binary_treeConfig.cmake.in")."""
    return os.path.normpath(os.path.join(src, "container", name))


def shown_path(name):
    return os.path.normpath(os.path.join("container", name))


def copy_checkout(checkout, dest):
    # The working tree's version of every tracked file, so uncommitted edits are part of the run.
    files = run(["git", "-C", checkout, "ls-files", "-z"]).stdout.split("\0")
    for rel in filter(None, files):
        src = os.path.join(checkout, rel)
        if not os.path.isfile(src):
            continue  # deleted in the working tree
        os.makedirs(os.path.dirname(os.path.join(dest, rel)), exist_ok=True)
        # A fresh time stamp on every file: the build then never takes an
        # object left from a fault of an earlier run for an up-to-date one.
        shutil.copy(src, os.path.join(dest, rel))
    # Warnings are errors in the real build; here a fault that only draws a warning must still
    # reach the tests.
    top = os.path.join(dest, "CMakeLists.txt")
    with open(top, encoding="utf-8") as f:
        text = f.read()
    with open(top, "w", encoding="utf-8") as f:
        f.write(text.replace(" -Werror)", ")"))


class Scratch:
    """Two Debug builds of the scratch copy: the project's own (C++17, as its
    users build it) and one as C++20 (the ranges code is compiled only
    there). A fault goes through the stages below until one catches it;
    most are caught by the first, so the later ones cost only the faults
    that get that far."""

    def __init__(self, src, work, jobs, timeout):
        self.src, self.jobs, self.timeout = src, jobs, timeout
        self.build = os.path.join(work, "build")
        self.build20 = os.path.join(work, "build-cxx20")

    def configure(self):
        for build, extra in ((self.build, []),
                             (self.build20, ["-DCMAKE_CXX_STANDARD=20",
                                             "-DCMAKE_CXX_STANDARD_REQUIRED=ON",
                                             "-DBINARY_TREE_BUILD_EXAMPLES=OFF",
                                             "-DBINARY_TREE_BUILD_DRIVER=OFF"])):
            result = run(["cmake", "-S", self.src, "-B", build, "-G", "Ninja",
                          "-DCMAKE_BUILD_TYPE=Debug", "-DBINARY_TREE_BUILD_BENCH=OFF",
                          "-DBINARY_TREE_INSTALL=ON"] + extra)
            if result.returncode != 0:
                sys.exit("configure failed:\n" + result.stdout)

    def _build(self, build, target=None):
        command = ["cmake", "--build", build]
        if target:
            command += ["--target", target]
        return run(command + ["--", f"-j{self.jobs}"])

    def _unit_tests(self, build):
        binary = os.path.join(build, "tests", "tests")
        return run([binary, "--gtest_filter=-*Deep*", "--gtest_brief=1"], timeout=self.timeout)

    def _ctest(self, regex, scale):
        return run(["ctest", "--test-dir", self.build, "-R", regex, "-j", str(self.jobs),
                    "--output-on-failure"], timeout=self.timeout * scale)

    def stages(self, header):
        """(name, step) in order; a step gives the run's result, or a build
        error as (None, output)."""
        def unit():
            result = self._build(self.build, "binary_tree_tests")
            return (None, result.stdout) if result.returncode != 0 else self._unit_tests(self.build)

        def others():
            result = self._build(self.build)
            if result.returncode != 0:
                return None, result.stdout
            deep = run([os.path.join(self.build, "tests", "deep_checks",
                                     "binary_tree_deep_checks_tests"), "--gtest_brief=1"],
                       timeout=self.timeout)
            return deep if deep.returncode != 0 else self._ctest(OTHER_TESTS, 8)

        def cxx20():
            result = self._build(self.build20, "binary_tree_tests")
            return (None, result.stdout) if result.returncode != 0 else self._unit_tests(self.build20)

        if header:
            yield "unit tests", unit
            yield "compile checks", lambda: self._ctest(COMPILE_TESTS, 4)
        yield "other tests", others
        if header:
            yield "C++20 unit tests", cxx20

    def check(self, header=True):
        """('killed', stage), ('survived', None) or ('build-error', stage), and
        the output that decided it. A header fault that does not compile into
        the unit tests is a fault of the table; once it has, a build that
        fails later (a static_assert of the C++20 tests, an example) has
        caught it."""
        output = ""
        for index, (name, step) in enumerate(self.stages(header)):
            try:
                result = step()
            except subprocess.TimeoutExpired:
                return "killed", name, "timed out"
            if isinstance(result, tuple):
                if header and index == 0:
                    return "build-error", name, result[1]
                return "killed", name + " (does not build)", result[1]
            output = result.stdout
            if result.returncode != 0:
                return "killed", name, output
        return "survived", None, output


def failed_tests(output):
    names = [line.split("]", 1)[1].strip().split(" ")[0]
             for line in output.splitlines() if line.startswith("[  FAILED  ]")]
    # CTest's summary: "\t 12 - gdb.printers (Failed)".
    names += re.findall(r"^\s*\d+ - (\S+) \(", output, re.MULTILINE)
    names = sorted(set(n.rstrip(",") for n in names if n and not n[0].isdigit()))
    if not names:
        return "(no failed test listed: the run crashed, aborted or timed out)"
    return ", ".join(names[:3]) + (f" (+{len(names) - 3})" if len(names) > 3 else "")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("faults", nargs="*", help="ids of the faults to run (default: all)")
    parser.add_argument("--list", action="store_true", help="print the table and stop")
    parser.add_argument("--work", help="scratch directory to use and keep (default: a fresh "
                        "temporary one, removed at the end)")
    parser.add_argument("--jobs", type=int, default=4, help="parallel compile jobs (default 4)")
    parser.add_argument("--timeout", type=int, default=30,
                        help="seconds a test run may take before it counts as caught")
    parser.add_argument("-v", "--verbose", action="store_true",
                        help="show the build output of faults that do not compile")
    args = parser.parse_args()

    ids = [fault[0] for fault in FAULTS]
    if len(set(ids)) != len(ids):
        sys.exit("duplicate fault ids in the table")
    if args.list:
        for fault in FAULTS:
            print(f"{fault[0]:34} {shown_path(fault[1]):36} {fault[4]}")
        return 0
    unknown = [i for i in args.faults if i not in ids]
    if unknown:
        sys.exit("unknown faults: " + " ".join(unknown))
    chosen = [f for f in FAULTS if not args.faults or f[0] in args.faults]

    checkout = run(["git", "-C", os.path.dirname(os.path.abspath(__file__)), "rev-parse",
                    "--show-toplevel"]).stdout.strip()
    work = args.work or tempfile.mkdtemp(prefix="binary_tree_mutants.")
    src = os.path.join(work, "src")
    if os.path.exists(src):
        shutil.rmtree(src)
    os.makedirs(work, exist_ok=True)
    print(f"scratch copy of {checkout} in {src}")
    copy_checkout(checkout, src)

    # Every original must match exactly once, or the table has gone stale:
    # every stale fault is listed and nothing runs.
    stale = []
    for fault in chosen:
        path = fault_path(src, fault[1])
        if not os.path.isfile(path):
            stale.append(f"{fault[0]}: no file {shown_path(fault[1])}")
            continue
        with open(path, encoding="utf-8") as f:
            n = f.read().count(fault[2])
        if n != 1:
            stale.append(f"{fault[0]}: original found {n} times in {shown_path(fault[1])}")
    if stale:
        print(f"{len(stale)} stale faults (fix the table):\n  " + "\n  ".join(stale))
        return 2

    began = time.monotonic()
    scratch = Scratch(src, work, args.jobs, args.timeout)
    scratch.configure()
    status, stage, output = scratch.check()
    if status != "survived":
        print(output[-4000:])
        print(f"the unchanged code fails ({status} in {stage}): stopping")
        return 2
    print(f"unchanged code passes every stage; {len(chosen)} faults to run\n")

    results = []
    for fault in chosen:
        fid, name, original, replacement, what = fault[:5]
        path = fault_path(src, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        start = time.monotonic()
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace(original, replacement, 1))
            status, stage, output = scratch.check(header=name.endswith(HEADER_SUFFIXES))
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        detail = f"{stage}: {failed_tests(output)}" if status == "killed" else stage or ""
        print(f"{status:12} {fid:34} {time.monotonic() - start:5.1f}s  {detail}", flush=True)
        if status == "build-error" and args.verbose:
            print(output[-3000:])
        results.append((fault, status))

    if not args.work:
        shutil.rmtree(work, ignore_errors=True)

    def of(status, equivalent):
        return [f for f, s in results if s == status and (len(f) > 5) == equivalent]

    killed = [f for f, s in results if s == "killed"]
    minutes = (time.monotonic() - began) / 60
    print(f"\n{len(killed)} of {len(results)} faults caught, "
          f"{len(results) - len(killed)} not ({minutes:.0f} minutes)")
    for title, faults in (("survived", of("survived", False)),
                          ("survived, known equivalent", of("survived", True)),
                          ("did not compile (fix the table)",
                           of("build-error", False) + of("build-error", True))):
        if faults:
            print(f"{title}:")
            for f in faults:
                print(f"  {f[0]:34} {shown_path(f[1])}: {f[4]}")
                if len(f) > 5 and title.startswith("survived,"):
                    print(f"  {'':34} equivalent: {f[5]}")
    equivalent_caught = [f[0] for f, s in results if s == "killed" and len(f) > 5]
    if equivalent_caught:
        print("marked equivalent but caught (drop the mark): " + " ".join(equivalent_caught))
    return 1 if of("survived", False) or of("build-error", False) or of("build-error", True) else 0


if __name__ == "__main__":
    sys.exit(main())
