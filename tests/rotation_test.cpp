// RotateLeft and RotateRight at the root and below, checked against hand-
// drawn results and the in-order sequence; the measures SubtreeSize, Depth
// and Height against recursive references.
#include <binary_tree/binary_tree.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "alloc_hook.h"
#include "shapes_for.h"
#include "tree_shapes.h"

namespace {

using shapes_for::At;
using shapes_for::InOrderNodes;
using shapes_for::Parse;
using shapes_for::PreOrderNodes;
using tree_shapes::Describe;
using tree_shapes::Shape;
using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;

// The operand of noexcept is not evaluated, so no tree is needed and nothing is rotated; dropping
// noexcept from either method stops the build.
static_assert(noexcept(std::declval<Tree&>().RotateLeft(nullptr)));
static_assert(noexcept(std::declval<Tree&>().RotateRight(nullptr)));
// The exact return type is compared, not mere convertibility, so a measure that returned a wider
// or unsigned type would not compile here.
static_assert(
    std::is_same_v<decltype(binary_tree::SubtreeSize(std::declval<const Node*>())), std::int32_t>);
static_assert(
    std::is_same_v<decltype(binary_tree::Depth(std::declval<const Node*>())), std::int32_t>);
static_assert(
    std::is_same_v<decltype(binary_tree::Height(std::declval<const Node*>())), std::int32_t>);

// before and after use the notation of Describe: a value, then its left and right subtree in
// parentheses, with nothing written for a missing child. path is read from the root, one letter
// per step, so "LL" is the left child of the left child and "" is the root.
struct RotationCase {
  const char* name;
  const char* before;
  const char* path;  // the node rotated
  bool left;         // RotateLeft, else RotateRight
  const char* after;

  // GoogleTest finds this function by argument-dependent lookup and prints the case's name;
  // without it, it would fall back to dumping the struct's bytes.
  friend void PrintTo(const RotationCase& c, std::ostream* out) { *out << c.name; }
};

class RotationTest : public testing::TestWithParam<RotationCase> {};

// The values are in search-tree order, so the in-order sequence is sorted
// before and after.
TEST_P(RotationTest, RelinksAsDrawnAndKeepsEverythingElse) {
  const RotationCase& c = GetParam();
  Tree tree = Parse(c.before);
  // The text has to survive a round trip first, otherwise the comparisons with after and before
  // below would prove nothing.
  ASSERT_EQ(Describe(tree.root), c.before);
  Node* const node = At(tree.root, c.path);
  ASSERT_NE(node, nullptr);
  Node* const parent = node->parent;
  // The child that rises into the node's place. It is dereferenced below without a null check, so
  // a new case must name a node that has a child on this side.
  Node* const pivot = c.left ? node->right : node->left;
  Node* const current = PreOrderNodes(tree.root).back();
  tree.current = current;
  const std::vector<Node*> in_order = InOrderNodes(tree.root);
  const std::int32_t count = tree.count;
  // Read after the vectors are filled and compared straight after the rotation, because the
  // Describe and InOrderNodes calls that follow may allocate themselves.
  const std::int64_t made = alloc_hook::Made();

  EXPECT_TRUE(c.left ? tree.RotateLeft(node) : tree.RotateRight(node));
  EXPECT_EQ(alloc_hook::Made(), made);
  EXPECT_EQ(Describe(tree.root), c.after);
  // The vectors hold node addresses, so this also catches a rotation that swapped values between
  // nodes instead of relinking them.
  EXPECT_EQ(InOrderNodes(tree.root), in_order);
  EXPECT_EQ(tree.count, count);
  EXPECT_EQ(tree.current, current);
  // The links that turn round: the pivot takes over the node's parent, and the node becomes the
  // pivot's child on the inner side. In LeftAtRoot, 3 rises above 1, and 2, formerly the left
  // child of 3, becomes the right child of 1.
  EXPECT_EQ(pivot->parent, parent);
  EXPECT_EQ(node->parent, pivot);
  EXPECT_EQ(c.left ? pivot->left : pivot->right, node);
  // A node without a parent was the root, so the tree's root pointer must move to the pivot;
  // otherwise one of the parent's child pointers must.
  if (parent == nullptr) {
    EXPECT_EQ(tree.root, pivot);
  } else {
    EXPECT_TRUE(parent->left == pivot || parent->right == pivot);
  }
  EXPECT_TRUE(tree.Verify());

  // The mirror rotation at the pivot undoes it.
  EXPECT_TRUE(c.left ? tree.RotateRight(pivot) : tree.RotateLeft(pivot));
  EXPECT_EQ(Describe(tree.root), c.before);
  EXPECT_EQ(InOrderNodes(tree.root), in_order);
  EXPECT_EQ(At(tree.root, c.path), node);
  EXPECT_TRUE(tree.Verify());
}

// LeftDeepInside, traced: "LL" leads from 9 over 4 to 1, whose right child 3 is the pivot. 3 takes
// the place of 1 under 4, 1 becomes its left child, and 2 moves from the left of 3 to the right of
// 1. The names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Positions, RotationTest,
    testing::Values(
        RotationCase{"LeftAtRoot", "1(0(,),3(2(,),4(,)))", "", true, "3(1(0(,),2(,)),4(,))"},
        RotationCase{"RightAtRoot", "3(1(0(,),2(,)),4(,))", "", false, "1(0(,),3(2(,),4(,)))"},
        RotationCase{"LeftAtRootPivotWithoutInnerChild", "0(,1(,))", "", true, "1(0(,),)"},
        RotationCase{"RightAtRootOfLeftChain", "2(1(0(,),),)", "", false, "1(0(,),2(,))"},
        RotationCase{"LeftAtLeftChild", "5(1(0(,),3(2(,),4(,))),6(,))", "L", true,
                     "5(3(1(0(,),2(,)),4(,)),6(,))"},
        RotationCase{"RightAtLeftChild", "3(2(1(0(,),),),)", "L", false, "3(1(0(,),2(,)),)"},
        RotationCase{"LeftAtRightChild", "0(,1(,2(,3(,))))", "R", true, "0(,2(1(,),3(,)))"},
        RotationCase{"RightAtRightChild", "0(,4(2(1(,),3(,)),5(,)))", "R", false,
                     "0(,2(1(,),4(3(,),5(,))))"},
        RotationCase{"LeftDeepInside", "9(4(1(0(,),3(2(,),)),5(,)),10(,))", "LL", true,
                     "9(4(3(1(0(,),2(,)),),5(,)),10(,))"}),
    [](const testing::TestParamInfo<RotationCase>& info) { return std::string(info.param.name); });

// Everything observable of a tree, nodes by identity.
struct Links {
  // Only nodes reachable from the root are recorded, in pre-order, so nodes outside the tree need
  // checks of their own. Values are not compared.
  explicit Links(const Tree& tree) : root(tree.root), current(tree.current), count(tree.count) {
    for (const Node* node : PreOrderNodes<const Node>(tree.root)) {
      nodes.push_back({node, node->left, node->right, node->parent});
    }
  }
  struct Of {
    const Node* node;
    const Node* left;
    const Node* right;
    const Node* parent;
    // The comparison of the nodes vectors in Links relies on this operator.
    bool operator==(const Of& o) const {
      return node == o.node && left == o.left && right == o.right && parent == o.parent;
    }
  };
  bool operator==(const Links& o) const {
    return root == o.root && current == o.current && count == o.count && nodes == o.nodes;
  }
  const Node* root;
  const Node* current;
  std::int32_t count;
  std::vector<Of> nodes;
};

TEST(RotationRefusalTest, NoNodeOrNoSuchChildChangesNothing) {
  Tree tree = Parse("3(1(0(,),),4(,5(,)))");
  Node* const leaf = tree.root->left->left;
  Node* const only_left = tree.root->left;
  Node* const only_right = tree.root->right;
  // A node linked by hand outside the tree, with a child of its own.
  Node* const loose = tree.NewNode(7);
  // The loose node gets a child on both sides, so neither rotation can be refused for want of a
  // pivot. Like the root it has no parent, yet it is not tree.root, and that must be enough to
  // refuse it.
  Node* const loose_child = tree.NewNode(8);
  loose->right = loose_child;
  loose->left = tree.NewNode(6);
  loose->left->parent = loose;
  loose_child->parent = loose;
  // Taken after the NewNode calls, so any effect they have on the tree is already part of the
  // snapshot.
  const Links before(tree);

  struct Refusal {
    const char* name;
    Node* node;
    bool left;
  };
  for (const Refusal& r :
       {Refusal{"LeftOfNoNode", nullptr, true}, Refusal{"RightOfNoNode", nullptr, false},
        Refusal{"LeftAtLeaf", leaf, true}, Refusal{"RightAtLeaf", leaf, false},
        Refusal{"LeftWithOnlyLeftChild", only_left, true},
        Refusal{"RightWithOnlyRightChild", only_right, false},
        Refusal{"LeftOfLooseNode", loose, true}, Refusal{"RightOfLooseNode", loose, false}}) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(r.left ? tree.RotateLeft(r.node) : tree.RotateRight(r.node));
    EXPECT_TRUE(Links(tree) == before);
    EXPECT_EQ(loose->right, loose_child);
    EXPECT_EQ(loose->parent, nullptr);
  }
  // These nodes are not linked into the tree, so the test gives them back itself. loose goes last
  // because its left child is reached through it.
  tree.DeleteNode(loose->left);
  tree.DeleteNode(loose_child);
  tree.DeleteNode(loose);
}

class RotationShapeTest : public testing::TestWithParam<Shape> {};

// Many rotations in a row, anywhere: the in-order sequence, the links and
// the measures stay right after each.
TEST_P(RotationShapeTest, RandomRotationsKeepTheInOrderSequence) {
  Tree tree;
  tree_shapes::Build(tree, GetParam(), 64);
  const std::vector<Node*> in_order = InOrderNodes(tree.root);
  Node* const current = tree.current;
  const std::int32_t count = tree.count;
  // The fixed seed makes a failing step repeatable with the same standard library;
  // uniform_int_distribution may pick other nodes with another one.
  std::mt19937 random(7);
  int rotated = 0;
  for (int step = 0; step < 400; ++step) {
    // Collected anew at each step since a rotation changes the pre-order. An empty tree must leave
    // the loop here, as size() - 1 would wrap around.
    const std::vector<Node*> nodes = PreOrderNodes(tree.root);
    if (nodes.empty()) break;
    Node* const node =
        nodes[std::uniform_int_distribution<std::size_t>(0, nodes.size() - 1)(random)];
    const bool left = random() % 2 == 0;
    // Worked out before the call, which changes these very links. The result must match in both
    // directions: a rotation with a pivot may not be refused, and one without may not report
    // success.
    const bool possible = (left ? node->right : node->left) != nullptr;
    ASSERT_EQ(left ? tree.RotateLeft(node) : tree.RotateRight(node), possible) << step;
    rotated += possible ? 1 : 0;
    ASSERT_EQ(InOrderNodes(tree.root), in_order) << step;
    ASSERT_TRUE(tree.Verify()) << step;
    ASSERT_EQ(tree.current, current);
    ASSERT_EQ(tree.count, count);
  }
  // A tree of one node or none has no child to raise, so zero rotations is right there.
  if (tree.count > 1) {
    EXPECT_GT(rotated, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RotationShapeTest, testing::ValuesIn(shapes_for::kAllShapes),
                         testing::PrintToStringParamName());

// ---------------------------------------------------------------------------
// The measures.

class MeasureTest : public testing::TestWithParam<Shape> {};

TEST_P(MeasureTest, EveryNodeMatchesTheReferences) {
  Tree tree;
  tree_shapes::Build(tree, GetParam(), 150);
  const std::vector<const Node*> nodes = PreOrderNodes<const Node>(tree.root);
  struct Measures {
    std::int32_t size, depth, height;
  };
  std::vector<Measures> expected;
  expected.reserve(nodes.size());
  for (const Node* node : nodes) {
    // The path from the root has one letter per step, so its length is the depth: 0 for the root,
    // 2 for "RL".
    expected.push_back({shapes_for::SizeOf(node),
                        static_cast<std::int32_t>(shapes_for::PathTo(node).size()),
                        shapes_for::HeightOf(node)});
  }
  // Sized before the allocation count is read, so the loop only assigns and a change in Made() can
  // come only from the measures.
  std::vector<Measures> measured(nodes.size());
  const std::int64_t made = alloc_hook::Made();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    measured[i] = {binary_tree::SubtreeSize(nodes[i]), binary_tree::Depth(nodes[i]),
                   binary_tree::Height(nodes[i])};
  }
  EXPECT_EQ(alloc_hook::Made(), made);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(measured[i].size, expected[i].size) << shapes_for::PathTo(nodes[i]);
    EXPECT_EQ(measured[i].depth, expected[i].depth) << shapes_for::PathTo(nodes[i]);
    EXPECT_EQ(measured[i].height, expected[i].height) << shapes_for::PathTo(nodes[i]);
  }
  // Holds for the empty tree too, where a null root has size 0.
  EXPECT_EQ(binary_tree::SubtreeSize(tree.root), tree.count);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MeasureTest, testing::ValuesIn(shapes_for::kAllShapes),
                         testing::PrintToStringParamName());

// Height counts edges, not nodes. With -1 for no node, a leaf comes out as 1 + max(-1, -1) = 0
// without a special case.
TEST(MeasureTest, NoNodeAndSingleNode) {
  const Node* none = nullptr;
  EXPECT_EQ(binary_tree::SubtreeSize(none), 0);
  EXPECT_EQ(binary_tree::Height(none), -1);
  Tree tree = Parse("0(,)");
  EXPECT_EQ(binary_tree::SubtreeSize(tree.root), 1);
  EXPECT_EQ(binary_tree::Height(tree.root), 0);
  EXPECT_EQ(binary_tree::Depth(tree.root), 0);
}

// Known trees where the longest path is not the first one a walk meets.
TEST(MeasureTest, KnownTrees) {
  struct Known {
    const char* tree;
    std::int32_t size, height;
  };
  // In the first tree the left branch ends at 1, while 0, 2, 3, 4 is the longest path: three
  // edges, so height 3, with five nodes in all.
  for (const Known& k : {Known{"0(1(,),2(3(,4(,)),))", 5, 3}, Known{"0(1(2(,),),3(,))", 4, 2},
                         Known{"0(,1(2(3(,),),))", 4, 3}, Known{"0(1(,2(,3(,))),4(,))", 5, 3}}) {
    SCOPED_TRACE(k.tree);
    const Tree tree = Parse(k.tree);
    EXPECT_EQ(binary_tree::SubtreeSize(tree.root), k.size);
    EXPECT_EQ(binary_tree::Height(tree.root), k.height);
  }
}

// The measures follow the links as they are: after a rotation and in a
// subtree cut out of its tree.
TEST(MeasureTest, FollowRotationsAndExtraction) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kLeftChain, 8);  // 0 at the top, 7 at the bottom
  Node* const top = tree.root;
  Node* const second = top->left;
  EXPECT_EQ(binary_tree::Height(top), 7);
  // Node 1 rises to the root with 0 as its right child and the chain 2 to 7 on its left: six edges
  // down, and still eight nodes.
  ASSERT_TRUE(tree.RotateRight(top));
  EXPECT_EQ(binary_tree::Height(second), 6);
  EXPECT_EQ(binary_tree::Height(top), 0);
  EXPECT_EQ(binary_tree::Depth(top), 1);
  EXPECT_EQ(binary_tree::SubtreeSize(second), 8);

  Node* const fourth = second->left->left;  // value 3, now at depth 2
  EXPECT_EQ(binary_tree::Depth(fourth), 2);
  // The result is kept in a named variable so that the extracted tree outlives the reads of fourth
  // below. It takes the five nodes 3 to 7 and leaves 1 with its children 2 and 0, hence size 3 and
  // height 1 for second.
  const Tree cut = tree.Extract(fourth);
  EXPECT_EQ(binary_tree::Depth(fourth), 0);
  EXPECT_EQ(binary_tree::Depth(fourth->left), 1);
  EXPECT_EQ(binary_tree::SubtreeSize(fourth), 5);
  EXPECT_EQ(binary_tree::Height(second), 1);
  EXPECT_EQ(binary_tree::SubtreeSize(second), 3);
}

}  // namespace
