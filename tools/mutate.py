#!/usr/bin/env python3
"""The mutation check: hand-written faults in container/, each built and run against the tests.

Each fault below replaces one exact snippet of a header. For every fault the script writes the
changed header into a scratch copy of the checkout (never into the checkout itself), rebuilds the
test binary in one scratch Debug build shared by all faults (so only what the header touches is
rebuilt), runs it without the ten-million-element suites, then the compile checks, and records
whether the tests caught the fault. It ends with the faults that no test noticed.

    tools/mutate.py                 # every fault; exit status 1 if any survives
    tools/mutate.py --list          # the table
    tools/mutate.py insert-no-parent-link swap-no-count   # some faults only
    tools/mutate.py --work /tmp/mutants   # keep the scratch copy and build for a later run

A fault marked with a reason in the fifth column is known to be equivalent (no test can tell it
from the real code); it is still run, and reported apart if it survives.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

# (id, file under container/, exact original snippet, replacement, what the fault is[, why it is
# equivalent]). Each original must occur exactly once in its file.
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
     "    current = child;\n    return child;",
     "    current = node;\n    return child;",
     "insertion leaves current on the parent, not the new node"),
    ("insert-overwrites-child", "binary_tree/binary_tree.h",
     "if (node == nullptr || node->*slot != nullptr) return nullptr;",
     "if (node == nullptr) return nullptr;",
     "insertion into a taken slot replaces the child"),
    ("insert-no-overflow-check", "binary_tree/binary_tree.h",
     "if (count == std::numeric_limits<size_type>::max()) {",
     "if (false) {",
     "insertion at the maximum count overflows it"),
    ("insert-overflow-off-by-one", "binary_tree/binary_tree.h",
     "if (count == std::numeric_limits<size_type>::max()) {",
     "if (count >= std::numeric_limits<size_type>::max() - 1) {",
     "insertion refuses one node early"),
    ("insert-no-debug-check", "binary_tree/binary_tree.h",
     "    detail::Expects(node == root || node->parent != nullptr,\n"
     "                    \"insertion below",
     "    detail::Expects(true,\n"
     "                    \"insertion below",
     "no debug check on insertion below a node outside the tree"),
    ("root-keeps-old-tree", "binary_tree/binary_tree.h",
     "    Remove(root);\n    root = fresh;",
     "    root = fresh;",
     "CreateRoot leaks the tree it replaces"),
    # --- removal ---------------------------------------------------------------------------------
    ("remove-current-none", "binary_tree/binary_tree.h",
     "    ReleaseSubtree(node);\n    current = parent;",
     "    ReleaseSubtree(node);\n    current = nullptr;\n    (void)parent;",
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
     "      if (N* const right = node->right) {\n        node->right = nullptr;",
     "      if (N* const right = node->right) {",
     "the release walk does not clear a right link it follows"),
    ("release-climbs-past-top", "binary_tree/detail/subtree_algorithms.h",
     "N* const up = node == top ? nullptr : node->parent;",
     "N* const up = node->parent;",
     "the release walk reads the top's parent link",
     "every subtree reaching the release walk has a top without a parent: the root, or a node UnlinkSubtree has just cut loose (unlink-keeps-parent shows the two guards together)"),
    # --- copies, ==, CopySubtree -----------------------------------------------------------------
    ("copy-no-current", "binary_tree/binary_tree.h",
     "    current = copy.image;",
     "    current = nullptr;",
     "a copy's current stays none"),
    ("copy-no-parent-link", "binary_tree/detail/subtree_algorithms.h",
     "      child->parent = to;\n      to->*slot = child;",
     "      to->*slot = child;",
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
     "    if (!equal(*a, *b)) return false;\n",
     "",
     "== compares shapes only"),
    ("equal-ignores-right", "binary_tree/detail/subtree_algorithms.h",
     " &\n                            ((a_right == nullptr) == (b_right == nullptr));",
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
     "    if (other.count > std::numeric_limits<size_type>::max() - count) return false;\n",
     "",
     "Attach overflows count"),
    ("attach-overflow-off-by-one", "binary_tree/binary_tree.h",
     "if (other.count > std::numeric_limits<size_type>::max() - count) return false;",
     "if (other.count >= std::numeric_limits<size_type>::max() - count) return false;",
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
     "for (const TreeNode<T>* up = node->parent; up != nullptr; up = up->parent) ++depth;",
     "for (const TreeNode<T>* up = node; up->parent != nullptr; up = up->parent) depth += 2;",
     "Depth counts each link twice"),
    ("height-no-climb", "binary_tree/detail/subtree_algorithms.h",
     "      depth -= climbed - 1;",
     "      depth -= climbed;",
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
     "          if (node.left != nullptr && node.left->parent != &node) return false;\n",
     "",
     "Verify does not check left children's parent links"),
    ("verify-no-right-parent", "binary_tree/binary_tree.h",
     "          return node.right == nullptr || node.right->parent == &node;",
     "          return true;",
     "Verify does not check right children's parent links"),
    ("verify-no-seen-limit", "binary_tree/binary_tree.h",
     "      if (++seen > count) return false;",
     "      ++seen;",
     "Verify walks on past count (a cycle never ends)"),
    ("verify-no-too-few", "binary_tree/binary_tree.h",
     "    return linked && seen == count && current_seen;",
     "    return linked && current_seen;",
     "Verify accepts a count above the nodes reached"),
    ("verify-no-current", "binary_tree/binary_tree.h",
     "    return linked && seen == count && current_seen;",
     "    return linked && seen == count;",
     "Verify accepts a current outside the tree"),
    ("verify-empty-count", "binary_tree/binary_tree.h",
     "if (root == nullptr) return count == 0 && current == nullptr;",
     "if (root == nullptr) return current == nullptr;",
     "Verify accepts an empty tree with a non-zero count"),
    ("verify-empty-current", "binary_tree/binary_tree.h",
     "if (root == nullptr) return count == 0 && current == nullptr;",
     "if (root == nullptr) return count == 0;",
     "Verify accepts an empty tree with a current"),
    ("verify-root-parent", "binary_tree/binary_tree.h",
     "if (root->parent != nullptr || count <= 0) return false;",
     "if (count <= 0) return false;",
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
     "      if (up->left == node && up->right != nullptr) return up->right;",
     "      if (up->right != nullptr) return up->right;",
     "pre-order, climbing from a right child, goes back down into it"),
    ("preorder-climbs-past-top", "binary_tree/detail/walk_steps.h",
     "    for (; node != top; node = node->parent) {\n      N* up = node->parent;\n      if (up == nullptr) return nullptr;\n      if (up->left == node && up->right != nullptr) return up->right;",
     "    for (; node->parent != nullptr; node = node->parent) {\n      N* up = node->parent;\n      if (up->left == node && up->right != nullptr) return up->right;",
     "a pre-order subtree walk climbs on above its top"),
    ("inorder-first-is-top", "binary_tree/detail/walk_steps.h",
     "return top == nullptr ? nullptr : Leftmost(top);",
     "return top;",
     "in-order starts at the top, not its leftmost node"),
    ("inorder-climb-any-side", "binary_tree/detail/walk_steps.h",
     "      if (up->left == node) return up;",
     "      return up;",
     "in-order returns to a parent also from its right child"),
    ("inorder-climbs-past-top", "binary_tree/detail/walk_steps.h",
     "    for (; node != top; node = node->parent) {\n      N* up = node->parent;\n      if (up == nullptr) return nullptr;\n      if (up->left == node) return up;",
     "    for (; node->parent != nullptr; node = node->parent) {\n      N* up = node->parent;\n      if (up->left == node) return up;",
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
     "          if (up->left == from && up->right != nullptr) {",
     "          if (up->right != nullptr) {",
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
     "    if (up->left == node && up->right != nullptr) return up->right;",
     "    if (up->left == node) return up->right;",
     "the pre-order climb to a dropped entry stops at any left child, its parent lacking a right one"),
    ("climb-left-parent-any-side", "binary_tree/detail/walker.h",
     "    if (up->left == node) return up;",
     "    return up;",
     "the in-order climb to a dropped entry stops at the first parent, coming from either side"),
    ("preorder-visit-no-pending", "binary_tree/detail/walker.h",
     "        pending.Push(right);\n      }\n      node = left;",
     "      }\n      node = left;",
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
     "        if (up->left == node && up->right != nullptr) {\n          node = up->right;\n          break;\n        }",
     "",
     "the post-order walker, climbing to a dropped ancestor, skips its right subtree"),
    ("visit-stop-ignored", "binary_tree/detail/walker.h",
     "    if (!visit(*node)) return false;\n    if (left != nullptr) {",
     "    visit(*node);\n    if (left != nullptr) {",
     "the pre-order walker goes on after its visitor said stop (Verify on a cycle)"),
    ("dispose-right-first", "binary_tree/detail/subtree_algorithms.h",
     "      if (left != nullptr) {\n        // The right child",
     "      if (left != nullptr && right == nullptr) {\n        // The right child",
     "release walks a right subtree before the left"),
    ("dispose-left-link-kept", "binary_tree/detail/subtree_algorithms.h",
     "        node->left = nullptr;\n        node = left;",
     "        node = left;",
     "release leaves a parent's left link to a released child"),
    ("clone-no-rollback", "binary_tree/detail/subtree_algorithms.h",
     "    DisposeSubtree(result.top, dispose);\n    throw;",
     "    throw;",
     "a copy that throws leaks what it made"),
    ("clone-image-lost", "binary_tree/detail/subtree_algorithms.h",
     "      if (from == mark) result.image = child;\n",
     "",
     "a copy maps no marked node below its top"),
    ("clone-top-image-lost", "binary_tree/detail/subtree_algorithms.h",
     "  if (top == mark) result.image = result.top;\n",
     "",
     "a copy does not map a mark at its top"),
    ("clone-copy-side-not-climbed", "binary_tree/detail/subtree_algorithms.h",
     "          to = to->parent;\n",
     "",
     "a copy, climbing to a dropped entry, links it below the wrong node"),
    ("compare-climbs-one-tree", "binary_tree/detail/subtree_algorithms.h",
     "      b = ClimbToPendingRight(b);",
     "      b = ClimbToPendingRight(a);",
     "the comparison, climbing to a dropped entry, goes on in one tree only"),
    ("height-pending-depth", "binary_tree/detail/subtree_algorithms.h",
     "      if (right != nullptr) pending.Push({right, depth + 1});",
     "      if (right != nullptr) pending.Push({right, depth});",
     "Height records a pending right child one level too high"),
    ("height-no-descent", "binary_tree/detail/subtree_algorithms.h",
     "      node = left;\n      ++depth;",
     "      node = left;",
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
     "      if (up == nullptr) return nullptr;\n      if (up->left == node && up->right != nullptr) return up->right;",
     "      if (up->left == node && up->right != nullptr) return up->right;",
     "a pre-order step from a node with no parent reads through it"),
    ("parentless-inorder-reads-through", "binary_tree/detail/walk_steps.h",
     "      if (up == nullptr) return nullptr;\n      if (up->left == node) return up;",
     "      if (up->left == node) return up;",
     "an in-order step from a node with no parent reads through it"),
    ("parentless-postorder-reads-through", "binary_tree/detail/walk_steps.h",
     "    if (node == top || up == nullptr) return nullptr;",
     "    if (node == top) return nullptr;",
     "a post-order step from a node with no parent reads through it"),
]

CHECK_TESTS = r"^compile\."  # CTest tests run after the test binary: the compile checks


def run(cmd, cwd=None, timeout=None):
    return subprocess.run(cmd, cwd=cwd, timeout=timeout, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, check=False)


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
    def __init__(self, src, build, jobs, timeout):
        self.src, self.build, self.jobs, self.timeout = src, build, jobs, timeout

    def configure(self):
        result = run(["cmake", "-S", self.src, "-B", self.build, "-G", "Ninja",
                      "-DCMAKE_BUILD_TYPE=Debug", "-DBINARY_TREE_BUILD_BENCH=OFF",
                      "-DBINARY_TREE_INSTALL=OFF"])
        if result.returncode != 0:
            sys.exit("configure failed:\n" + result.stdout)

    def check(self):
        """'killed', 'survived' or 'build-error', and the output that decided it."""
        result = run(["cmake", "--build", self.build, "--target", "binary_tree_tests", "--",
                      f"-j{self.jobs}"])
        if result.returncode != 0:
            return "build-error", result.stdout
        binary = os.path.join(self.build, "tests", "tests")
        try:
            result = run([binary, "--gtest_filter=-*Deep*", "--gtest_brief=1"],
                         timeout=self.timeout)
        except subprocess.TimeoutExpired:
            return "killed", "timed out"
        if result.returncode != 0:
            return "killed", result.stdout
        result = run(["ctest", "--test-dir", self.build, "-R", CHECK_TESTS, "--output-on-failure"],
                     timeout=self.timeout * 4)
        if result.returncode != 0:
            return "killed", result.stdout
        return "survived", result.stdout


def failed_tests(output):
    names = [line.split("]", 1)[1].strip().split(" ")[0]
             for line in output.splitlines() if line.startswith("[  FAILED  ]")]
    names = sorted(set(n.rstrip(",") for n in names if n and not n[0].isdigit()))
    if not names:
        return "(no failed test listed: the run crashed, aborted or failed a compile check)"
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
            print(f"{fault[0]:34} {fault[1]:18} {fault[4]}")
        return 0
    unknown = [i for i in args.faults if i not in ids]
    if unknown:
        sys.exit("unknown faults: " + " ".join(unknown))
    chosen = [f for f in FAULTS if not args.faults or f[0] in args.faults]

    checkout = run(["git", "-C", os.path.dirname(os.path.abspath(__file__)), "rev-parse",
                    "--show-toplevel"]).stdout.strip()
    work = args.work or tempfile.mkdtemp(prefix="binary_tree_mutants.")
    src, build = os.path.join(work, "src"), os.path.join(work, "build")
    if os.path.exists(src):
        shutil.rmtree(src)
    os.makedirs(work, exist_ok=True)
    print(f"scratch copy of {checkout} in {src}")
    copy_checkout(checkout, src)

    # Every original must match exactly once, or the table has gone stale.
    stale = []
    for fault in chosen:
        with open(os.path.join(src, "container", fault[1]), encoding="utf-8") as f:
            n = f.read().count(fault[2])
        if n != 1:
            stale.append(f"{fault[0]}: original found {n} times in container/{fault[1]}")
    if stale:
        print("stale faults (fix the table):\n  " + "\n  ".join(stale))
        return 2

    scratch = Scratch(src, build, args.jobs, args.timeout)
    scratch.configure()
    status, output = scratch.check()
    if status != "survived":
        print(output[-4000:])
        print("the tests do not pass on the unchanged code: stopping")
        return 2
    print(f"unchanged code passes; {len(chosen)} faults to run\n")

    results = []
    for fault in chosen:
        fid, name, original, replacement, what = fault[:5]
        path = os.path.join(src, "container", name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        start = time.monotonic()
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace(original, replacement, 1))
            status, output = scratch.check()
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        detail = failed_tests(output) if status == "killed" else ""
        print(f"{status:12} {fid:34} {time.monotonic() - start:5.1f}s  {detail}", flush=True)
        if status == "build-error" and args.verbose:
            print(output[-3000:])
        results.append((fault, status))

    if not args.work:
        shutil.rmtree(work, ignore_errors=True)

    def of(status, equivalent):
        return [f for f, s in results if s == status and (len(f) > 5) == equivalent]

    killed = [f for f, s in results if s == "killed"]
    print(f"\n{len(killed)} of {len(results)} faults caught")
    for title, faults in (("survived", of("survived", False)),
                          ("survived, known equivalent", of("survived", True)),
                          ("did not compile (fix the table)",
                           of("build-error", False) + of("build-error", True))):
        if faults:
            print(f"{title}:")
            for f in faults:
                print(f"  {f[0]:34} container/{f[1]}: {f[4]}")
                if len(f) > 5 and title.startswith("survived,"):
                    print(f"  {'':34} equivalent: {f[5]}")
    equivalent_caught = [f[0] for f, s in results if s == "killed" and len(f) > 5]
    if equivalent_caught:
        print("marked equivalent but caught (drop the mark): " + " ".join(equivalent_caught))
    return 1 if of("survived", False) or of("build-error", False) or of("build-error", True) else 0


if __name__ == "__main__":
    sys.exit(main())
