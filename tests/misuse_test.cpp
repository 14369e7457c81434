// The misuse table of the manual (docs/debugging.md), one row per misuse: what a build with the
// debug checks does (aborts with the message here, before anything changes
// or, for Remove and Extract, right after the walk of the subtree), and what
// a build without them does where that is defined (a refusal).
#include <binary_tree/binary_tree.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <utility>

#include "tree_shapes.h"

namespace {

using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;

// 1(2(3, 4), 5) and beside it another tree of the same shape.
struct Scene {
  Scene() {
    for (Tree* t : {&tree, &other}) {
      t->CreateRoot(1);
      t->InsertLeft(t->root, 2);
      t->InsertLeft(t->root->left, 3);
      t->InsertRight(t->root->left, 4);
      t->InsertRight(t->root, 5);
    }
  }
  Tree tree;
  Tree other;
};

struct Misuse {
  const char* name;
  std::function<void()> action;
  const char* message;

  friend void PrintTo(const Misuse& m, std::ostream* out) { *out << m.name; }
};

class MisuseTest : public testing::TestWithParam<Misuse> {};

TEST_P(MisuseTest, CaughtWithItsMessage) {
  if (!binary_tree::detail::kAssertions) GTEST_SKIP() << "the library's checks are off";
  EXPECT_DEATH(GetParam().action(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MisuseTest,
    testing::Values(
        // A graft below one of the grafted tree's own nodes: a cycle.
        Misuse{"GraftBelowItsOwnNode",
               [] {
                 Scene s;
                 Node* const below = s.tree.root->left->left;
                 s.tree.AttachRight(below, s.tree.Extract(s.tree.root->left));
               },
               "Attach below a node of the tree being attached \\(that would make a cycle\\)"},
        Misuse{"GraftOfATreeBelowOneOfItsNodes",
               [] {
                 Scene s;
                 Node* const inside = s.other.root->left->right;
                 s.tree.AttachLeft(inside, std::move(s.other));
               },
               "Attach below a node of the tree being attached"},
        // Nodes of another tree handed to Remove or Extract.
        // A count that cannot be right gives such a node away; one that
        // still can goes unseen (Verify finds it).
        Misuse{"RemoveOfAnotherTreesNodeToCountZero",
               [] {
                 Scene s;
                 s.tree.Remove(s.tree.root->left);         // count 2
                 s.tree.Remove(s.other.root->right);       // 1: unseen
                 s.tree.Remove(s.other.root->left->left);  // 0 with a root
               },
               "Remove of a node that was not of this tree"},
        Misuse{"RemoveOfAnotherTreesNodeBelowZero",
               [] {
                 Scene s;
                 s.tree.Remove(s.tree.root->left);   // count 2
                 s.tree.Remove(s.other.root->left);  // 3 nodes: -1
               },
               "Remove of a node that was not of this tree"},
        Misuse{"RemoveFromAnEmptyTree",
               [] {
                 Scene s;
                 Tree empty;
                 empty.Remove(s.other.root->left);
               },
               "Remove of a node that was not of this tree"},
        Misuse{"ExtractOfAnotherTreesNodeToCountZero",
               [] {
                 Scene s;
                 s.tree.Remove(s.tree.root->left);  // count 2
                 (void)s.tree.Extract(s.other.root->right);
                 (void)s.tree.Extract(s.other.root->left->left);
               },
               "Extract of a node that was not of this tree"},
        Misuse{"ExtractOfAnotherTreesNodeBelowZero",
               [] {
                 Scene s;
                 s.tree.Remove(s.tree.root->left);
                 (void)s.tree.Extract(s.other.root->left);
               },
               "Extract of a node that was not of this tree"},
        Misuse{"ExtractFromAnEmptyTree",
               [] {
                 Scene s;
                 Tree empty;
                 (void)empty.Extract(s.other.root->left);
               },
               "Extract of a node that was not of this tree"},
        // Erase of what no walk stands on.
        Misuse{"EraseOfTheEnd",
               [] {
                 Scene s;
                 s.tree.Erase(PostOrder(s.tree).end());
               },
               "Erase of a walk's end"},
        Misuse{"EraseOfANodeOutsideTheTree",
               [] {
                 Scene s;
                 Tree cut = s.tree.Extract(s.tree.LeftChild(s.tree.root));
                 s.tree.Erase(PreOrder(cut).begin());
               },
               "Erase of a node that is neither root nor has a parent"},
        // Navigation past its ends, or from nothing.
        Misuse{"DecrementBeforeTheFirstNode",
               [] {
                 Scene s;
                 auto it = InOrder(s.tree).begin();
                 --it;
               },
               "decrement before a walk's first node"},
        Misuse{"DecrementBeforeASubtreesFirstNode",
               [] {
                 Scene s;
                 auto it = InOrder(s.tree.root->right).begin();
                 --it;
               },
               "decrement before a walk's first node"},
        Misuse{"DecrementOfAnEmptyWalksEnd",
               [] {
                 Tree empty;
                 auto it = InOrder(empty).end();
                 --it;
               },
               "decrement of an empty walk's end"},
        Misuse{"DecrementOfADefaultEnd",
               [] {
                 binary_tree::InOrderWalk<std::int32_t>::iterator it;
                 --it;
               },
               "decrement of an empty walk's end"},
        Misuse{"IteratorToOfNoNode",
               [] {
                 Scene s;
                 (void)PostOrder(s.tree).iterator_to(nullptr);
               },
               "iterator_to of no node"},
        Misuse{"IteratorToOnAnEmptyWalk",
               [] {
                 Scene s;
                 Tree empty;
                 (void)PreOrder(empty).iterator_to(s.tree.root);
               },
               "iterator_to on an empty walk"},
        Misuse{"IteratorToOfANodeOutsideTheWalk",
               [] {
                 Scene s;
                 (void)InOrder(s.tree).iterator_to(s.other.root);
               },
               "iterator_to of a node outside the walk's subtree"},
        Misuse{"NextOfNoNode", [] { (void)binary_tree::Next(static_cast<Node*>(nullptr)); },
               "Next of no node"},
        Misuse{"PrevOfNoNode", [] { (void)binary_tree::Prev(static_cast<const Node*>(nullptr)); },
               "Prev of no node"},
        Misuse{"SkipChildrenAnsweredToLeave",
               [] {
                 Scene s;
                 binary_tree::Traverse(s.tree,
                                       [](Node&, binary_tree::TraverseEvent event, std::size_t) {
                                         return event == binary_tree::TraverseEvent::kLeave
                                                    ? binary_tree::Visit::kSkipChildren
                                                    : binary_tree::Visit::kContinue;
                                       });
               },
               "Visit::kSkipChildren answered to an event other than kEnter"}),
    [](const testing::TestParamInfo<Misuse>& info) { return info.param.name; });

// Without the checks navigation past its ends stays on the end, Next and
// Prev of none answer none, and kSkipChildren answered out of place is
// kContinue.
TEST(MisuseRefusedTest, NavigationPastItsEndsAndFromNothing) {
  if (binary_tree::detail::kAssertions) GTEST_SKIP() << "the checks abort instead";
  Scene s;
  const auto walk = InOrder(s.tree);
  auto before_first = walk.begin();
  --before_first;
  EXPECT_TRUE(before_first == walk.end());
  // Nor does it climb out of a subtree's walk.
  const auto below = InOrder(s.tree.root->right);
  auto before_below = below.begin();
  --before_below;
  EXPECT_TRUE(before_below == below.end());
  Tree empty;
  auto empty_end = InOrder(empty).end();
  --empty_end;
  EXPECT_TRUE(empty_end == InOrder(empty).end());
  EXPECT_EQ(binary_tree::Next(static_cast<Node*>(nullptr)), nullptr);
  EXPECT_EQ(binary_tree::Prev(static_cast<Node*>(nullptr)), nullptr);
  EXPECT_TRUE(PreOrder(s.tree).iterator_to(nullptr) == PreOrder(s.tree).end());
  int leaves = 0;
  EXPECT_TRUE(binary_tree::Traverse(
      s.tree, [&leaves](Node&, binary_tree::TraverseEvent event, std::size_t) {
        if (event != binary_tree::TraverseEvent::kLeave) return binary_tree::Visit::kContinue;
        ++leaves;
        return binary_tree::Visit::kSkipChildren;
      }));
  EXPECT_EQ(leaves, 5);
}

// Without the checks these rows are refusals: nothing changes.
TEST(MisuseRefusedTest, EraseOfTheEndOrOfANodeOutsideTheTree) {
  if (binary_tree::detail::kAssertions) GTEST_SKIP() << "the checks abort instead";
  Scene s;
  const auto walk = PreOrder(s.tree);
  EXPECT_TRUE(s.tree.Erase(walk.end()) == walk.end());
  Tree cut = s.tree.Extract(s.tree.root->left);
  Node* const current = s.tree.current;
  EXPECT_TRUE(s.tree.Erase(PreOrder(cut).begin()) == PreOrder(cut).end());
  EXPECT_EQ(s.tree.count, 2);
  EXPECT_EQ(cut.count, 3);
  EXPECT_EQ(s.tree.current, current);
  EXPECT_TRUE(s.tree.Verify());
  EXPECT_TRUE(cut.Verify());
}

// The checks cost no more than the operation: a graft far down a long chain
// climbs once, and a removal's check is O(1), so removing every node of a
// chain through Erase stays linear.
TEST(MisuseCostTest, ErasingEveryNodeOfAMillionChain) {
  if (binary_tree::detail::kDeepAssertions) GTEST_SKIP() << "the climbing checks cost the depth";
  Tree tree;
  tree_shapes::Build(tree, tree_shapes::Shape::kLeftChain, 1'000'000);
  const auto walk = PostOrder(tree);
  std::int32_t steps = 0;
  for (auto it = walk.begin(); it != walk.end(); ++steps) it = tree.Erase(it);
  EXPECT_EQ(steps, 1'000'000);
  EXPECT_EQ(tree.count, 0);
}

}  // namespace
