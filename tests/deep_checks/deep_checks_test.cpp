// BINARY_TREE_DEEP_ASSERTIONS: a node handed to an operation must belong to
// the container's own tree, which only a climb to the top can tell. Each
// case passes a node of another tree whose local links look right.
#include <binary_tree/binary_tree.h>
#include <gtest/gtest.h>

#include <utility>

namespace {

using Tree = binary_tree::BinaryTree<int>;

class ClimbingChecksTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!binary_tree::detail::kDeepAssertions) GTEST_SKIP() << "the library's checks are off";
    for (Tree* tree : {&mine, &other}) {
      ASSERT_TRUE(tree->CreateRoot(1));
      ASSERT_TRUE(tree->InsertLeft(tree->root, 2));
      ASSERT_TRUE(tree->InsertLeft(tree->root->left, 3));
    }
  }

  Tree mine;
  Tree other;
};

TEST_F(ClimbingChecksTest, InsertionBelowAnotherTreesNode) {
  // Each call aborts inside, so its result never exists.
  EXPECT_DEATH(static_cast<void>(mine.InsertRight(other.root->left, 4)),
               "insertion below a node outside this tree");
  EXPECT_DEATH(static_cast<void>(mine.EmplaceRight(other.root->left, 4)),
               "insertion below a node outside this tree");
}

TEST_F(ClimbingChecksTest, RemoveAndExtractOfAnotherTreesNode) {
  EXPECT_DEATH(static_cast<void>(mine.Remove(other.root->left)),
               "Remove or Extract of a node outside this tree");
  EXPECT_DEATH(static_cast<void>(mine.Extract(other.root->left)),
               "Remove or Extract of a node outside this tree");
}

TEST_F(ClimbingChecksTest, RotationAndEraseOfAnotherTreesNode) {
  EXPECT_DEATH(static_cast<void>(mine.RotateRight(other.root->left)),
               "rotation of a node outside this tree");
  EXPECT_DEATH(static_cast<void>(mine.erase(++PostOrder(other).begin())),
               "erase of a node outside this tree");
}

// Without the deep checks the climb stops after kMembershipClimb links;
// with them it reaches a root however deep the node lies.
TEST_F(ClimbingChecksTest, NodesBelowTheBoundOfTheClimb) {
  auto* bottom = other.root->left->left;
  for (int depth = 3; depth <= binary_tree::detail::kMembershipClimb + 10; ++depth) {
    bottom = other.EmplaceLeft(bottom, depth);
    ASSERT_NE(bottom, nullptr);
  }
  EXPECT_DEATH(static_cast<void>(mine.InsertRight(bottom, 4)),
               "insertion below a node outside this tree");
  EXPECT_DEATH(static_cast<void>(mine.Remove(bottom)),
               "Remove or Extract of a node outside this tree");
  EXPECT_DEATH(static_cast<void>(mine.RotateRight(bottom->parent)),
               "rotation of a node outside this tree");
  auto* own = mine.root->left->left;
  for (int depth = 3; depth <= binary_tree::detail::kMembershipClimb + 10; ++depth) {
    own = mine.EmplaceLeft(own, depth);
    ASSERT_NE(own, nullptr);
  }
  EXPECT_TRUE(mine.InsertRight(own, 4));
  EXPECT_TRUE(mine.RotateLeft(own));
  EXPECT_TRUE(mine.Remove(own->parent));
  EXPECT_TRUE(mine.Verify());
}

TEST_F(ClimbingChecksTest, AttachBelowANodeOfTheAttachedTree) {
  auto* const deep = mine.root->left->left;
  // The subtree would end up below its own descendant: a cycle.
  EXPECT_DEATH(static_cast<void>(mine.AttachRight(deep, mine.Extract(mine.root->left))),
               "Attach below a node of the tree being attached");
  EXPECT_DEATH(static_cast<void>(mine.AttachRight(other.root->left->left, std::move(other))),
               "Attach below a node of the tree being attached");
  Tree graft;
  ASSERT_TRUE(graft.CreateRoot(7));
  EXPECT_DEATH(static_cast<void>(mine.AttachRight(other.root->left->left, std::move(graft))),
               "Attach below a node outside this tree");
}

TEST_F(ClimbingChecksTest, NodesOfTheOwnTreePass) {
  EXPECT_TRUE(mine.InsertRight(mine.root->left->left, 4));
  Tree cut = mine.Extract(mine.root->left->left);
  EXPECT_TRUE(mine.AttachRight(mine.root->left, std::move(cut)));
  EXPECT_TRUE(mine.Remove(mine.root->left->right));
  EXPECT_TRUE(mine.Verify());
  EXPECT_EQ(mine.count, 2);
}

}  // namespace
