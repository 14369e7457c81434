// The misuse table of the manual (docs/debugging.md), one row per misuse: what a build with the
// debug checks does (aborts with the message here, before anything changes
// or, for Remove and Extract, right after the walk of the subtree), and what
// a build without them does where that is defined (a refusal).
#include <binary_tree/binary_tree.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>

#include "tree_shapes.h"

namespace {

using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;
using Counted = binary_tree::BinaryTree<int, std::allocator<int>, binary_tree::OrderStatistics>;
constexpr const Counted::Node* kNoCountedNode = nullptr;

// 1(2(3, 4), 5) and beside it another tree of the same shape.
struct Scene {
  Scene() {
    Fill(tree);
    Fill(other);
  }
  static void Fill(Tree& t) {
    Node* const one = t.EmplaceRoot(1);
    Node* const two = t.EmplaceLeft(one, 2);
    EXPECT_NE(t.EmplaceLeft(two, 3), nullptr);
    EXPECT_NE(t.EmplaceRight(two, 4), nullptr);
    EXPECT_NE(t.EmplaceRight(one, 5), nullptr);
  }
  Tree tree;
  Tree other;
};

// A tree whose lowest nodes lie deeper than the membership check climbs: a
// left chain from the root to `bottom`, at depth kBelowTheBound, and two
// leaves below it.
constexpr std::int32_t kBelowTheBound = binary_tree::detail::kMembershipClimb + 6;
struct DeepTree {
  DeepTree() {
    bottom = tree.EmplaceRoot(0);
    for (std::int32_t depth = 1; depth <= kBelowTheBound; ++depth) {
      bottom = tree.EmplaceLeft(bottom, depth);
    }
    EXPECT_TRUE(tree.InsertLeft(bottom, -1));
    EXPECT_TRUE(tree.InsertRight(bottom, -2));
  }
  Tree tree;
  Node* bottom = nullptr;
};

// The node at `depth` on the left edge of `tree`.
Node* AtDepth(Tree& tree, std::int32_t depth) {
  Node* node = tree.root;
  for (std::int32_t i = 0; i < depth; ++i) node = node->left;
  return node;
}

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

// Each action aborts inside the call, so its result never exists.
INSTANTIATE_TEST_SUITE_P(
    Table, MisuseTest,
    testing::Values(
        // A graft below one of the grafted tree's own nodes: a cycle.
        Misuse{"GraftBelowItsOwnNode",
               [] {
                 Scene s;
                 Node* const below = s.tree.root->left->left;
                 static_cast<void>(s.tree.AttachRight(below, s.tree.Extract(s.tree.root->left)));
               },
               "Attach below a node of the tree being attached \\(that would make a cycle\\)"},
        Misuse{"GraftOfATreeBelowOneOfItsNodes",
               [] {
                 Scene s;
                 Node* const inside = s.other.root->left->right;
                 static_cast<void>(s.tree.AttachLeft(inside, std::move(s.other)));
               },
               "Attach below a node of the tree being attached"},
        // A node of another tree, within the membership check's climb of
        // its root, handed to each operation that takes a node.
        Misuse{"InsertLeftBelowAnotherTreesNode",
               [] {
                 Scene s;
                 static_cast<void>(s.tree.InsertLeft(s.other.root->right, 9));
               },
               "insertion below a node outside this tree"},
        Misuse{"InsertRightBelowAnotherTreesNode",
               [] {
                 Scene s;
                 const int value = 9;
                 static_cast<void>(s.tree.InsertRight(s.other.root->left->left, value));
               },
               "insertion below a node outside this tree"},
        Misuse{"EmplaceLeftBelowAnotherTreesNode",
               [] {
                 Scene s;
                 static_cast<void>(s.tree.EmplaceLeft(s.other.root->left->right, 9));
               },
               "insertion below a node outside this tree"},
        Misuse{"EmplaceRightBelowAnotherTreesNode",
               [] {
                 Scene s;
                 static_cast<void>(s.tree.EmplaceRight(s.other.root->right, 9));
               },
               "insertion below a node outside this tree"},
        Misuse{"RemoveOfAnotherTreesNode",
               [] {
                 Scene s;
                 static_cast<void>(s.tree.Remove(s.other.root->left));
               },
               "Remove or Extract of a node outside this tree"},
        Misuse{"ExtractOfAnotherTreesNode",
               [] {
                 Scene s;
                 static_cast<void>(s.tree.Extract(s.other.root->left->right));
               },
               "Remove or Extract of a node outside this tree"},
        Misuse{"EraseThroughAWalkOfAnotherTree",
               [] {
                 Scene s;
                 static_cast<void>(s.tree.erase(++PreOrder(s.other).begin()));
               },
               "erase of a node outside this tree"},
        Misuse{"RotateLeftOfAnotherTreesNode",
               [] {
                 Scene s;
                 static_cast<void>(s.tree.RotateLeft(s.other.root->left));
               },
               "rotation of a node outside this tree"},
        Misuse{"RotateRightOfAnotherTreesNode",
               [] {
                 Scene s;
                 static_cast<void>(s.tree.RotateRight(s.other.root->left));
               },
               "rotation of a node outside this tree"},
        Misuse{"AttachBelowAnotherTreesNode",
               [] {
                 Scene s;
                 Tree graft;
                 EXPECT_TRUE(graft.CreateRoot(9));
                 static_cast<void>(s.tree.AttachRight(s.other.root->left->left, std::move(graft)));
               },
               "Attach below a node outside this tree"},
        Misuse{"RemoveFromAnEmptyTree",
               [] {
                 Scene s;
                 Tree empty;
                 static_cast<void>(empty.Remove(s.other.root->left));
               },
               "Remove or Extract of a node outside this tree"},
        Misuse{"InsertionAtTheBoundOfTheClimb",
               [] {
                 Scene s;
                 DeepTree deep;
                 Node* const node = AtDepth(deep.tree, binary_tree::detail::kMembershipClimb);
                 static_cast<void>(s.tree.InsertRight(node, 9));
               },
               "insertion below a node outside this tree"},
        // Nodes of another tree deeper than the climb: a count that cannot
        // be right gives them away after the release; one that still can
        // goes unseen (Verify finds it).
        Misuse{"RemoveOfAnotherTreesDeepNodeToCountZero",
               [] {
                 Scene s;
                 DeepTree deep;
                 EXPECT_TRUE(s.tree.Remove(s.tree.root->left));         // count 2
                 EXPECT_TRUE(s.tree.Remove(deep.bottom->left));         // 1: unseen
                 static_cast<void>(s.tree.Remove(deep.bottom->right));  // 0 with a root
               },
               "Remove of a node that was not of this tree"},
        Misuse{"RemoveOfAnotherTreesDeepNodeBelowZero",
               [] {
                 Scene s;
                 DeepTree deep;
                 EXPECT_TRUE(s.tree.Remove(s.tree.root->left));  // count 2
                 static_cast<void>(s.tree.Remove(deep.bottom));  // 3 nodes: -1
               },
               "Remove of a node that was not of this tree"},
        Misuse{"ExtractOfAnotherTreesDeepNodeToCountZero",
               [] {
                 Scene s;
                 DeepTree deep;
                 EXPECT_TRUE(s.tree.Remove(s.tree.root->left));  // count 2
                 const Tree unseen = s.tree.Extract(deep.bottom->left);
                 static_cast<void>(s.tree.Extract(deep.bottom->right));
               },
               "Extract of a node that was not of this tree"},
        Misuse{"ExtractOfAnotherTreesDeepNodeBelowZero",
               [] {
                 Scene s;
                 DeepTree deep;
                 EXPECT_TRUE(s.tree.Remove(s.tree.root->left));
                 static_cast<void>(s.tree.Extract(deep.bottom));
               },
               "Extract of a node that was not of this tree"},
        // erase of what no walk stands on.
        Misuse{"EraseOfTheEnd",
               [] {
                 Scene s;
                 static_cast<void>(s.tree.erase(PostOrder(s.tree).end()));
               },
               "erase of a walk's end"},
        Misuse{"EraseOfANodeOutsideTheTree",
               [] {
                 Scene s;
                 Tree cut = s.tree.Extract(s.tree.LeftChild(s.tree.root));
                 static_cast<void>(s.tree.erase(PreOrder(cut).begin()));
               },
               "erase of a node that is neither root nor has a parent"},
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
        Misuse{"RankOfNoNode",
               [] {
                 Counted t;
                 (void)t.EmplaceRoot(1);
                 (void)binary_tree::Rank(t, kNoCountedNode);
               },
               "Rank of no node"},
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
  // The reads of one node's links answer none for none, the measures -1.
  Node* const none = nullptr;
  const Node* const const_none = nullptr;
  EXPECT_EQ(s.tree.Parent(none), nullptr);
  EXPECT_EQ(s.tree.Parent(const_none), nullptr);
  EXPECT_EQ(s.tree.LeftChild(none), nullptr);
  EXPECT_EQ(s.tree.LeftChild(const_none), nullptr);
  EXPECT_EQ(s.tree.RightChild(none), nullptr);
  EXPECT_EQ(s.tree.RightChild(const_none), nullptr);
  EXPECT_EQ(binary_tree::Depth(const_none), -1);
  Counted counted;
  EXPECT_EQ(binary_tree::Rank(counted, kNoCountedNode), -1);
  (void)counted.EmplaceRoot(1);
  EXPECT_EQ(binary_tree::Rank(counted, kNoCountedNode), -1);
  EXPECT_TRUE(PreOrder(s.tree).iterator_to(nullptr) == PreOrder(s.tree).end());
  // Answered to kBetween (the right subtree still comes) and to kLeave.
  int entered = 0;
  int left = 0;
  EXPECT_TRUE(
      binary_tree::Traverse(s.tree, [&](Node&, binary_tree::TraverseEvent event, std::size_t) {
        if (event == binary_tree::TraverseEvent::kEnter) {
          ++entered;
          return binary_tree::Visit::kContinue;
        }
        if (event == binary_tree::TraverseEvent::kLeave) ++left;
        return binary_tree::Visit::kSkipChildren;
      }));
  EXPECT_EQ(entered, 5);
  EXPECT_EQ(left, 5);
}

// What the bounded climb cannot see: a node of another tree one link deeper
// than it climbs passes, and the insertion corrupts both trees' counts
// (Verify reports it). With BINARY_TREE_DEEP_ASSERTIONS the climb goes all
// the way and aborts instead (deep_checks/).
TEST(MisuseBoundTest, ANodeBelowTheBoundOfAnotherTreePasses) {
  if (binary_tree::detail::kDeepAssertions) GTEST_SKIP() << "the deep checks climb all the way";
  Scene s;
  DeepTree deep;
  Node* const node = AtDepth(deep.tree, binary_tree::detail::kMembershipClimb + 1);
  ASSERT_EQ(node->right, nullptr);
  EXPECT_TRUE(s.tree.InsertRight(node, 9));
  EXPECT_EQ(s.tree.count, 6);
  EXPECT_FALSE(s.tree.Verify());
  // Put right by hand what the insertion did: the node is the deep tree's.
  s.tree.count = 5;
  s.tree.current = s.tree.root;
  ++deep.tree.count;
  EXPECT_TRUE(s.tree.Verify());
  EXPECT_TRUE(deep.tree.Verify());
}

// The operations' own nodes pass the check at any depth, the deep tree's
// lowest ones included.
TEST(MisuseBoundTest, OwnNodesPassAtAnyDepth) {
  DeepTree deep;
  EXPECT_TRUE(deep.tree.InsertLeft(deep.bottom->left, 1));
  EXPECT_NE(deep.tree.EmplaceRight(deep.bottom->left, 2), nullptr);
  EXPECT_TRUE(deep.tree.RotateRight(deep.bottom->left));
  EXPECT_TRUE(deep.tree.RotateLeft(deep.bottom->left));
  const Tree cut = deep.tree.Extract(deep.bottom->right);
  EXPECT_EQ(cut.count, 1);
  auto walk = PostOrder(deep.tree);
  EXPECT_EQ(deep.tree.erase(walk.begin())->value, 2);  // past the leaf 1, below -1
  EXPECT_TRUE(deep.tree.Remove(deep.bottom->left));
  EXPECT_EQ(deep.tree.count, kBelowTheBound + 1);
  EXPECT_TRUE(deep.tree.Verify());
}

// Without the checks these rows are refusals: nothing changes.
TEST(MisuseRefusedTest, EraseOfTheEndOrOfANodeOutsideTheTree) {
  if (binary_tree::detail::kAssertions) GTEST_SKIP() << "the checks abort instead";
  Scene s;
  const auto walk = PreOrder(s.tree);
  EXPECT_TRUE(s.tree.erase(walk.end()) == walk.end());
  Tree cut = s.tree.Extract(s.tree.root->left);
  Node* const current = s.tree.current;
  EXPECT_TRUE(s.tree.erase(PreOrder(cut).begin()) == PreOrder(cut).end());
  EXPECT_EQ(s.tree.count, 2);
  EXPECT_EQ(cut.count, 3);
  EXPECT_EQ(s.tree.current, current);
  EXPECT_TRUE(s.tree.Verify());
  EXPECT_TRUE(cut.Verify());
}

// The checks cost no more than the operation: a graft far down a long chain
// climbs once, and a removal's check is O(1), so removing every node of a
// chain through erase stays linear.
TEST(MisuseCostTest, ErasingEveryNodeOfAMillionChain) {
  if (binary_tree::detail::kDeepAssertions) GTEST_SKIP() << "the climbing checks cost the depth";
  Tree tree;
  tree_shapes::Build(tree, tree_shapes::Shape::kLeftChain, 1'000'000);
  const auto walk = PostOrder(tree);
  std::int32_t steps = 0;
  for (auto it = walk.begin(); it != walk.end(); ++steps) it = tree.erase(it);
  EXPECT_EQ(steps, 1'000'000);
  EXPECT_EQ(tree.count, 0);
}

}  // namespace
