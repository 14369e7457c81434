// Trees of every shape, small ones against recursive references and ten
// million nodes deep ones, released with constant stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "alloc_hook.h"
#include <binary_tree/binary_tree.h>
#include "tree_shapes.h"

namespace {

using tree_shapes::Shape;
using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;

// The node holding `value`, found by a plain walk (small trees only).
Node* Find(Node* node, std::int32_t value) {
  if (node == nullptr || node->value == value) return node;
  Node* found = Find(node->left, value);
  return found != nullptr ? found : Find(node->right, value);
}

std::int32_t SubtreeSize(const Node* node) {
  return node == nullptr ? 0 : 1 + SubtreeSize(node->left) + SubtreeSize(node->right);
}

class ShapeTest : public testing::TestWithParam<Shape> {};

TEST_P(ShapeTest, RemoveOfRootReleasesInPostOrder) {
  Tree tree;
  tree_shapes::Build(tree, GetParam(), 1000);
  ASSERT_TRUE(tree.Verify());
  std::vector<const void*> expected;
  tree_shapes::PostOrder(tree.root, expected);
  const std::int64_t live = alloc_hook::Live();

  alloc_hook::ReleaseRecorder recorder;
  EXPECT_TRUE(tree.Remove(tree.root));
  EXPECT_EQ(recorder.Released(), expected);
  EXPECT_EQ(alloc_hook::Live(), live - static_cast<std::int64_t>(expected.size()));
  EXPECT_EQ(tree.count, 0);
  EXPECT_EQ(tree.root, nullptr);
  EXPECT_EQ(tree.current, nullptr);
}

class ShapeOfManyTest : public ShapeTest {};

TEST_P(ShapeOfManyTest, RemoveOfInnerNodeReleasesOnlyItsSubtree) {
  Tree tree;
  tree_shapes::Build(tree, GetParam(), 1000);
  Node* const node = Find(tree.root, 500);
  ASSERT_NE(node, nullptr);
  Node* const parent = node->parent;
  const bool was_left = parent->left == node;
  Node* const sibling = was_left ? parent->right : parent->left;
  std::vector<const void*> expected;
  tree_shapes::PostOrder(node, expected);
  const std::int32_t size = SubtreeSize(node);

  alloc_hook::ReleaseRecorder recorder;
  EXPECT_TRUE(tree.Remove(node));
  EXPECT_EQ(recorder.Released(), expected);
  EXPECT_EQ(tree.count, 1000 - size);
  EXPECT_EQ(tree.current, parent);
  EXPECT_EQ(was_left ? parent->left : parent->right, nullptr);
  EXPECT_EQ(was_left ? parent->right : parent->left, sibling);
  EXPECT_TRUE(tree.Verify());
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeTest,
                         testing::Values(Shape::kEmpty, Shape::kOne, Shape::kLeftChain,
                                         Shape::kRightChain, Shape::kZigZag, Shape::kComplete,
                                         Shape::kRandom),
                         testing::PrintToStringParamName());

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeOfManyTest,
                         testing::Values(Shape::kLeftChain, Shape::kRightChain, Shape::kZigZag,
                                         Shape::kComplete, Shape::kRandom),
                         testing::PrintToStringParamName());

// Ten million nodes: far deeper than any call stack, so a recursive release
// would overflow it.
constexpr std::int32_t kDeep = 10'000'000;

class DeepTreeTest : public testing::TestWithParam<Shape> {};

TEST_P(DeepTreeTest, RemoveOfRootReleasesEverything) {
  const std::int64_t live = alloc_hook::Live();
  Tree tree;
  tree_shapes::Build(tree, GetParam(), kDeep);
  ASSERT_EQ(tree.count, kDeep);
  EXPECT_TRUE(tree.Remove(tree.root));
  EXPECT_EQ(tree.count, 0);
  EXPECT_EQ(alloc_hook::Live(), live);
}

TEST_P(DeepTreeTest, DestructionReleasesEverything) {
  const std::int64_t live = alloc_hook::Live();
  {
    Tree tree;
    tree_shapes::Build(tree, GetParam(), kDeep);
  }
  EXPECT_EQ(alloc_hook::Live(), live);
}

TEST_P(DeepTreeTest, RemoveOfDeepInnerNodeKeepsTheRest) {
  Tree tree;
  tree_shapes::Build(tree, GetParam(), kDeep);
  Node* node = tree.root;  // up to a thousand levels down, left first
  for (int i = 0; i < 1000; ++i) {
    Node* const next = node->left != nullptr ? node->left : node->right;
    if (next == nullptr) break;
    node = next;
  }
  ASSERT_NE(node, tree.root);
  Node* const parent = node->parent;
  EXPECT_TRUE(tree.Remove(node));
  EXPECT_EQ(tree.current, parent);
  EXPECT_GT(tree.count, 0);
  EXPECT_TRUE(tree.Verify());
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepTreeTest,
                         testing::Values(Shape::kLeftChain, Shape::kRightChain, Shape::kZigZag,
                                         Shape::kComplete, Shape::kRandom),
                         testing::PrintToStringParamName());

}  // namespace
