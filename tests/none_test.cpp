// What every operation does with none for a node, as the operations table
// states it: an operation on a subtree takes none as the empty subtree and
// succeeds doing nothing; one that needs a node to act at refuses none as
// it refuses any node it cannot act at. Either way nothing changes.
// (Reads of one node's links need a node: misuse_test.cpp.)
#include <binary_tree/binary_tree.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "alloc_hook.h"
#include "tree_shapes.h"

namespace {

using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;

enum class Rule { kEmptySubtree, kRefused };

struct NoneCase {
  const char* name;
  Rule rule;
  // Runs the operation with none on `tree`; true when its answer is the
  // rule's: success (true, an empty result) or the refusal (false, none).
  std::function<bool(Tree& tree)> run;
};
void PrintTo(const NoneCase& c, std::ostream* out) { *out << c.name; }

class NoneTest : public testing::TestWithParam<NoneCase> {};

TEST_P(NoneTest, AnswersByTheRuleAndChangesNothing) {
  Tree tree;
  tree_shapes::Build(tree, tree_shapes::Shape::kComplete, 7);
  tree.current = tree.root->left->right;
  const Tree before = tree;
  Node* const root = tree.root;
  Node* const current = tree.current;
  const std::int64_t live = alloc_hook::Live();
  EXPECT_TRUE(GetParam().run(tree));
  EXPECT_EQ(tree.root, root);
  EXPECT_EQ(tree.current, current);
  EXPECT_EQ(tree.count, 7);
  EXPECT_TRUE(tree == before);
  EXPECT_TRUE(tree.Verify());
  EXPECT_EQ(alloc_hook::Live(), live);
}

// A tree of one node to attach, which a refusal must leave whole.
bool AttachRefused(Tree& tree, bool left) {
  Tree other;
  Node* const top = other.EmplaceRoot(9);
  const bool attached = left ? tree.AttachLeft(nullptr, std::move(other))
                             : tree.AttachRight(nullptr, std::move(other));
  // A refused graft leaves `other` as it was: that is what is checked.
  // NOLINTNEXTLINE(bugprone-use-after-move)
  return !attached && other.root == top && other.count == 1 && other.current == top;
}

INSTANTIATE_TEST_SUITE_P(
    Operations, NoneTest,
    testing::Values(
        NoneCase{"Remove", Rule::kEmptySubtree, [](Tree& t) { return t.Remove(nullptr); }},
        NoneCase{"Extract", Rule::kEmptySubtree,
                 [](Tree& t) {
                   const Tree cut = t.Extract(nullptr);
                   return cut.root == nullptr && cut.count == 0 && cut.current == nullptr;
                 }},
        NoneCase{"CopySubtree", Rule::kEmptySubtree,
                 [](Tree& t) {
                   const Tree copy = t.CopySubtree(nullptr);
                   return copy.root == nullptr && copy.count == 0;
                 }},
        NoneCase{"Refresh", Rule::kEmptySubtree,
                 [](Tree& t) {
                   t.Refresh(nullptr);
                   return true;
                 }},
        NoneCase{"DeleteNode", Rule::kEmptySubtree,
                 [](Tree& t) {
                   t.DeleteNode(nullptr);
                   return true;
                 }},
        NoneCase{"Measures", Rule::kEmptySubtree,
                 [](Tree&) {
                   return binary_tree::SubtreeSize(static_cast<const Node*>(nullptr)) == 0 &&
                          binary_tree::Height(static_cast<const Node*>(nullptr)) == -1;
                 }},
        NoneCase{"Walks", Rule::kEmptySubtree,
                 [](Tree&) {
                   const Node* const none = nullptr;
                   return PreOrder(none).begin() == PreOrder(none).end() &&
                          InOrder(none).begin() == InOrder(none).end() &&
                          PostOrder(none).begin() == PostOrder(none).end() &&
                          binary_tree::Ancestors(none).empty();
                 }},
        NoneCase{"LowestCommonAncestor", Rule::kEmptySubtree,
                 [](Tree& t) {
                   return binary_tree::LowestCommonAncestor(t.root, static_cast<Node*>(nullptr)) ==
                          nullptr;
                 }},
        NoneCase{"InsertLeft", Rule::kRefused, [](Tree& t) { return !t.InsertLeft(nullptr, 8); }},
        NoneCase{"InsertRight", Rule::kRefused, [](Tree& t) { return !t.InsertRight(nullptr, 8); }},
        NoneCase{"EmplaceLeft", Rule::kRefused,
                 [](Tree& t) { return t.EmplaceLeft(nullptr, 8) == nullptr; }},
        NoneCase{"EmplaceRight", Rule::kRefused,
                 [](Tree& t) { return t.EmplaceRight(nullptr, 8) == nullptr; }},
        NoneCase{"AttachLeft", Rule::kRefused, [](Tree& t) { return AttachRefused(t, true); }},
        NoneCase{"AttachRight", Rule::kRefused, [](Tree& t) { return AttachRefused(t, false); }},
        NoneCase{"RotateLeft", Rule::kRefused, [](Tree& t) { return !t.RotateLeft(nullptr); }},
        NoneCase{"RotateRight", Rule::kRefused, [](Tree& t) { return !t.RotateRight(nullptr); }}),
    [](const testing::TestParamInfo<NoneCase>& info) {
      return std::string(info.param.rule == Rule::kRefused ? "Refused" : "EmptySubtree") +
             info.param.name;
    });

}  // namespace
