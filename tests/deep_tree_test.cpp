// Trees of every shape, small ones against recursive references and ten
// million nodes deep ones, released with constant stack.
#include <binary_tree/binary_tree.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "alloc_hook.h"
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

// The operations that walk a whole tree or subtree (copies, ==, CopySubtree,
// Extract, the measures) on ten million nodes, one tree per shape.
class DeepValueTest : public testing::TestWithParam<Shape> {};

TEST_P(DeepValueTest, CopyCompareGraftAndMeasure) {
  const std::int64_t live = alloc_hook::Live();
  {
    Tree tree;
    tree_shapes::Build(tree, GetParam(), kDeep);
    ASSERT_EQ(tree.count, kDeep);

    // Reference depths: values are insertion indices and a parent is
    // inserted before its children, so one pre-order pass fills them.
    std::vector<std::int32_t> depth(static_cast<std::size_t>(kDeep));
    const Node* deepest = tree.root;
    std::int32_t height = 0;
    for (const Node& node : binary_tree::PreOrder(std::as_const(tree))) {
      const std::int32_t d =
          node.parent == nullptr ? 0 : depth[static_cast<std::size_t>(node.parent->value)] + 1;
      depth[static_cast<std::size_t>(node.value)] = d;
      if (d > height) {
        height = d;
        deepest = &node;
      }
    }
    EXPECT_EQ(binary_tree::Height(tree.root), height);
    EXPECT_EQ(binary_tree::Depth(deepest), height);
    EXPECT_EQ(binary_tree::SubtreeSize(tree.root), kDeep);
    EXPECT_EQ(
        binary_tree::SubtreeSize(tree.root->left) + binary_tree::SubtreeSize(tree.root->right),
        kDeep - 1);

    Tree copy(tree);
    EXPECT_EQ(copy.count, kDeep);
    ASSERT_TRUE(copy == tree);
    ASSERT_NE(copy.current, nullptr);
    EXPECT_EQ(copy.current->value, tree.current->value);
    EXPECT_EQ(binary_tree::Depth(copy.current), binary_tree::Depth(tree.current));

    // A child of the root cut out of the copy equals its copy from the
    // original.
    Node* const child = tree.root->left != nullptr ? tree.root->left : tree.root->right;
    const bool left = child == tree.root->left;
    const std::int32_t size = binary_tree::SubtreeSize(child);
    const Tree copied = tree.CopySubtree(child);
    EXPECT_EQ(copied.count, size);
    const std::int64_t made = alloc_hook::Made();
    Tree cut = copy.Extract(left ? copy.root->left : copy.root->right);
    EXPECT_EQ(cut.count, size);
    EXPECT_EQ(copy.count, kDeep - size);
    EXPECT_TRUE(cut == copied);

    // Grafted back and the root rotated and back, the copy is as before.
    EXPECT_TRUE(left ? copy.AttachLeft(copy.root, std::move(cut))
                     : copy.AttachRight(copy.root, std::move(cut)));
    EXPECT_EQ(copy.count, kDeep);
    Node* const top = copy.root;
    EXPECT_TRUE(left ? copy.RotateRight(top) : copy.RotateLeft(top));
    EXPECT_EQ(binary_tree::Depth(top), 1);
    EXPECT_TRUE(left ? copy.RotateLeft(copy.root) : copy.RotateRight(copy.root));
    EXPECT_EQ(copy.root, top);
    EXPECT_EQ(alloc_hook::Made(), made);

    // The last inserted node differs: far down, so == walks far to see it.
    Node* const last = copy.current;
    last->value += 1;
    EXPECT_TRUE(copy != tree);
    last->value -= 1;
    EXPECT_TRUE(copy == tree);
    EXPECT_TRUE(copy.Verify());
  }
  EXPECT_EQ(alloc_hook::Live(), live);
}

// Not the random shape: at ten million nodes it is only about 60 levels
// deep, so it adds no depth the others lack, and its scattered nodes make
// each whole-tree walk several times slower.
INSTANTIATE_TEST_SUITE_P(Shapes, DeepValueTest,
                         testing::Values(Shape::kLeftChain, Shape::kRightChain, Shape::kZigZag,
                                         Shape::kComplete),
                         testing::PrintToStringParamName());

}  // namespace
