// BINARY_TREE_DEEP_ASSERTIONS: a node handed to an operation must belong to
// the container's own tree, which only a climb to the top can tell. Each
// case passes a node of another tree whose local links look right.
#include <binary_tree/binary_tree.h>
#include <gtest/gtest.h>

#include <utility>

namespace {

using Tree = binary_tree::BinaryTree<int>;

class DeepChecksTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!binary_tree::detail::kDeepAssertions) GTEST_SKIP() << "the library's checks are off";
    for (Tree* tree : {&mine, &other}) {
      tree->CreateRoot(1);
      tree->InsertLeft(tree->root, 2);
      tree->InsertLeft(tree->root->left, 3);
    }
  }

  Tree mine;
  Tree other;
};

TEST_F(DeepChecksTest, InsertionBelowAnotherTreesNode) {
  EXPECT_DEATH(mine.InsertRight(other.root->left, 4), "insertion below a node outside this tree");
  EXPECT_DEATH(mine.EmplaceRight(other.root->left, 4), "insertion below a node outside this tree");
}

TEST_F(DeepChecksTest, RemoveAndExtractOfAnotherTreesNode) {
  EXPECT_DEATH(mine.Remove(other.root->left), "Remove or Extract of a node outside this tree");
  EXPECT_DEATH(mine.Extract(other.root->left), "Remove or Extract of a node outside this tree");
}

TEST_F(DeepChecksTest, AttachBelowANodeOfTheAttachedTree) {
  auto* const deep = mine.root->left->left;
  // The subtree would end up below its own descendant: a cycle.
  EXPECT_DEATH(mine.AttachRight(deep, mine.Extract(mine.root->left)),
               "Attach below a node outside this tree");
  EXPECT_DEATH(mine.AttachRight(other.root->left->left, std::move(other)),
               "Attach below a node outside this tree");
}

TEST_F(DeepChecksTest, NodesOfTheOwnTreePass) {
  EXPECT_TRUE(mine.InsertRight(mine.root->left->left, 4));
  Tree cut = mine.Extract(mine.root->left->left);
  EXPECT_TRUE(mine.AttachRight(mine.root->left, std::move(cut)));
  EXPECT_TRUE(mine.Remove(mine.root->left->right));
  EXPECT_TRUE(mine.Verify());
  EXPECT_EQ(mine.count, 2);
}

}  // namespace
