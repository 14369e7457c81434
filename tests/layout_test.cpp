// Layout: the tidy drawing's rules checked on every shape (each level in
// order with its boxes apart, parents over their children, lone children to
// their side, y by depth, the picture's extent), tightness against a
// recursive contour reference, mirror images and repeated subtrees, and
// ten-million-node trees on a small stack.
#include <binary_tree/binary_tree.h>
#include <binary_tree/layout.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <utility>
#include <vector>

#include "alloc_hook.h"
#include "small_stack.h"
#include "tree_shapes.h"

namespace {

using binary_tree::Layout;
using binary_tree::LayoutOptions;
using binary_tree::Point;
using binary_tree::TreeLayout;
using tree_shapes::Node;
using tree_shapes::Shape;
using tree_shapes::Tree;

// Slack for positions that went through rounding. Checks on large pictures scale it by the
// coordinate: near x = 5,000,000 neighbouring doubles are already about 9.3e-10 apart, so the bare
// 1e-9 would allow hardly one step of rounding.
constexpr double kTolerance = 1e-9;

// Every rule of the top of layout.h that one node and its level show,
// checked without recursion (trees of any depth): `width(node)` is the
// width the layout was given.
void ExpectTidy(const Node* top, const TreeLayout& layout, const LayoutOptions& options,
                const std::function<double(const Node*)>& width) {
  if (top == nullptr) {
    EXPECT_TRUE(layout.empty());
    return;
  }
  // Level order: each level left to right as the tree has it.
  std::vector<std::pair<const Node*, std::size_t>> level_order{{top, 0}};
  // The vector is the queue of a breadth-first walk and grows while it is read. It is walked by
  // index, and each entry is copied out, because emplace_back may move the storage and leave
  // iterators and references dangling.
  for (std::size_t k = 0; k < level_order.size(); ++k) {
    const auto [node, depth] = level_order[k];
    if (node->left != nullptr) level_order.emplace_back(node->left, depth + 1);
    if (node->right != nullptr) level_order.emplace_back(node->right, depth + 1);
  }
  // The size is compared first, so a layout holding nodes from outside this tree fails here. Being
  // an ASSERT, it leaves this function but not the calling test.
  ASSERT_EQ(layout.size(), level_order.size());
  double left_edge = std::numeric_limits<double>::infinity();
  double right_edge = -std::numeric_limits<double>::infinity();
  double deepest = 0;
  int faults = 0;
  // True means there is nothing to print: the rule held, or five faults have been printed already.
  // The fifth fault gives 5 > 5, false, and is printed; the sixth gives 6 > 5, true, stays silent
  // and ends the loop. A broken tree of millions of nodes thus prints at most five messages.
  const auto fault = [&faults](bool ok) { return ok || ++faults > 5; };
  for (std::size_t k = 0; k < level_order.size() && faults <= 5; ++k) {
    const auto [node, depth] = level_order[k];
    const Point at = layout.at(node);
    const double w = width(node);
    // Both edges are gathered over every node, since the widest level need not be the last one,
    // nor the outermost node a leaf.
    left_edge = std::min(left_edge, at.x - w / 2);
    right_edge = std::max(right_edge, at.x + w / 2);
    deepest = std::max(deepest, at.y);
    // Compared exactly: the level gaps tried here are short binary fractions such as 2.5, so depth
    // times gap carries no rounding.
    if (!fault(at.y == static_cast<double>(depth) * options.level_gap)) {
      ADD_FAILURE() << "node " << node->value << " at depth " << depth << " has y " << at.y;
    }
    // The next entry is a neighbour only if it has the same depth; the last node of a level is
    // followed by the first node of the next one. Checking neighbours is enough, because order and
    // distance carry over along the level.
    if (k + 1 < level_order.size() && level_order[k + 1].second == depth) {
      const Node* const next = level_order[k + 1].first;
      const double apart = layout.at(next).x - at.x;
      // Half of each box plus the separation, from centre to centre: two boxes 0.5 wide with
      // separation 0.25 need 0.75.
      const double least = (w + width(next)) / 2 + options.separation;
      if (!fault(apart >= least - kTolerance)) {
        ADD_FAILURE() << "nodes " << node->value << " and " << next->value << " at depth " << depth
                      << " stand " << apart << " apart, at least " << least << " expected";
      }
    }
    // A leaf has no children to place it, so it is compared with itself and passes.
    double expected = at.x;
    if (node->left != nullptr && node->right != nullptr) {
      expected = (layout.at(node->left).x + layout.at(node->right).x) / 2;
    } else if (node->left != nullptr) {
      // A lone child stands where it would if a sibling of its own width filled the empty side:
      // those two would be width + separation apart, and the parent is at the middle. With width 0
      // and separation 1, a left child at 0 puts its parent at 0.5.
      expected = layout.at(node->left).x + (width(node->left) + options.separation) / 2;
    } else if (node->right != nullptr) {
      expected = layout.at(node->right).x - (width(node->right) + options.separation) / 2;
    }
    if (!fault(std::abs(at.x - expected) <= kTolerance * (1 + std::abs(at.x)))) {
      ADD_FAILURE() << "node " << node->value << " at x " << at.x << ", its children place it at "
                    << expected;
    }
  }
  // Fails the test even when the faults past the fifth were not printed. After an early stop the
  // extents below cover only the nodes visited, so their failures may merely follow from this one.
  EXPECT_EQ(faults, 0);
  EXPECT_NEAR(left_edge, 0, kTolerance);
  EXPECT_NEAR(right_edge, layout.width(), kTolerance * (1 + layout.width()));
  EXPECT_EQ(deepest, layout.height());
}

void ExpectTidy(const Node* top, const TreeLayout& layout,
                const LayoutOptions& options = LayoutOptions()) {
  ExpectTidy(top, layout, options, [&options](const Node*) { return options.node_width; });
}

// The least gap between the boxes of the two subtrees of `node`, level by
// level, by recursion (small trees): the layout pushes them no further
// apart than their contours need, so it equals the separation.
void Extent(const Node* node, std::size_t depth, const TreeLayout& layout, double w,
            std::map<std::size_t, std::pair<double, double>>& levels) {
  if (node == nullptr) return;
  const double x = layout.at(node).x;
  // Each depth, counted from the subtree's top, maps to its leftmost and rightmost box edge. The
  // first node met at a depth creates the entry; later ones find it unchanged and widen it.
  auto [it, fresh] = levels.try_emplace(depth, x - w / 2, x + w / 2);
  if (!fresh) {
    it->second.first = std::min(it->second.first, x - w / 2);
    it->second.second = std::max(it->second.second, x + w / 2);
  }
  Extent(node->left, depth + 1, layout, w, levels);
  Extent(node->right, depth + 1, layout, w, levels);
}

void ExpectTight(const Node* node, const TreeLayout& layout, const LayoutOptions& options) {
  if (node == nullptr) return;
  // Only a node with two children has contours that can meet; the place of a lone child is a
  // matter for ExpectTidy.
  if (node->left != nullptr && node->right != nullptr) {
    std::map<std::size_t, std::pair<double, double>> left;
    std::map<std::size_t, std::pair<double, double>> right;
    Extent(node->left, 0, layout, options.node_width, left);
    Extent(node->right, 0, layout, options.node_width, right);
    double least = std::numeric_limits<double>::infinity();
    for (const auto& [depth, extent] : left) {
      // Below the end of the shallower subtree nothing can collide, so those levels do not count.
      // Depth 0 is in both maps, so the least gap is always finite.
      const auto other = right.find(depth);
      if (other != right.end()) least = std::min(least, other->second.first - extent.second);
    }
    // Checked from both sides: a smaller gap means the subtrees crowd each other, a larger one
    // that they were pushed further than needed.
    EXPECT_NEAR(least, options.separation, kTolerance) << "below node " << node->value;
  }
  ExpectTight(node->left, layout, options);
  ExpectTight(node->right, layout, options);
}

// Swaps every node's children: the mirror image, in place.
void Mirror(Node* top) {
  // An explicit stack in place of recursion, so that a long chain cannot exhaust the call stack.
  std::vector<Node*> pending;
  if (top != nullptr) pending.push_back(top);
  while (!pending.empty()) {
    Node* const node = pending.back();
    pending.pop_back();
    std::swap(node->left, node->right);
    if (node->left != nullptr) pending.push_back(node->left);
    if (node->right != nullptr) pending.push_back(node->right);
  }
}

// Calls `check(a, b)` on the nodes at the same place of two trees of one
// shape (`mirrored`: b is a's mirror image).
void Pairwise(const Node* a, const Node* b, bool mirrored,
              const std::function<void(const Node*, const Node*)>& check) {
  std::vector<std::pair<const Node*, const Node*>> pending{{a, b}};
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    if (x == nullptr || y == nullptr) {
      // Ends the whole walk when just one side is missing, before check could be given a null
      // node. Two nulls are the matching end of a branch.
      ASSERT_EQ(x == nullptr, y == nullptr) << "the trees differ in shape";
      continue;
    }
    check(x, y);
    // In a mirror image the left child of one node answers to the right child of the other, so the
    // sides cross at each level.
    pending.emplace_back(x->left, mirrored ? y->right : y->left);
    pending.emplace_back(x->right, mirrored ? y->left : y->right);
  }
}

constexpr Shape kShapes[] = {Shape::kEmpty,      Shape::kOne,    Shape::kLeftChain,
                             Shape::kRightChain, Shape::kZigZag, Shape::kComplete,
                             Shape::kRandom};

class LayoutShapeTest : public testing::TestWithParam<Shape> {};

TEST_P(LayoutShapeTest, IsTidyTightAndMirrored) {
  const LayoutOptions options_table[] = {{}, {0.5, 2.5, 0.25}, {3, 1, 0}};
  for (const LayoutOptions& options : options_table) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(testing::Message() << "node_width " << options.node_width << ", seed " << seed);
      Tree tree;
      tree_shapes::Build(tree, GetParam(), 300, seed);
      const TreeLayout layout = Layout(tree, options);
      ExpectTidy(tree.root, layout, options);
      ExpectTight(tree.root, layout, options);

      // The copy is mirrored and the original kept, because the two layouts are compared node by
      // node and each one knows only the nodes of its own tree.
      Tree mirror(tree);
      Mirror(mirror.root);
      const TreeLayout image = Layout(mirror, options);
      EXPECT_NEAR(image.width(), layout.width(), kTolerance);
      EXPECT_EQ(image.height(), layout.height());
      Pairwise(tree.root, mirror.root, true, [&](const Node* a, const Node* b) {
        // Reflection in a picture that starts at 0 takes x to width - x. A root at 0.5 over a lone
        // left child at 0, width 0.5, becomes a root at 0 over a right child at 0.5.
        EXPECT_NEAR(image.at(b).x, layout.width() - layout.at(a).x, kTolerance);
        EXPECT_EQ(image.at(b).y, layout.at(a).y);
      });
    }
  }
}

// Test names are made from the way a Shape prints, so each shape must print as a distinct name of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, LayoutShapeTest, testing::ValuesIn(kShapes),
                         testing::PrintToStringParamName());

// Small pictures worked out by hand: points, separation 1.
TEST(LayoutTest, PlacesSmallTreesAsWorkedOut) {
  // Values must differ within a case, since nodes are looked up by value when the places are
  // compared.
  struct Case {
    const char* name;
    std::function<void(Tree&)> build;
    std::vector<std::pair<std::int32_t, Point>> places;  // by value
    double width;
  };
  const Case cases[] = {
      {"one node", [](Tree& t) { EXPECT_TRUE(t.CreateRoot(1)); }, {{1, {0, 0}}}, 0},
      {"two children",
       [](Tree& t) {
         EXPECT_TRUE(t.CreateRoot(1));
         EXPECT_TRUE(t.InsertLeft(t.root, 2));
         EXPECT_TRUE(t.InsertRight(t.root, 3));
       },
       {{1, {0.5, 0}}, {2, {0, 1}}, {3, {1, 1}}},
       1},
      {"lone left child",
       [](Tree& t) {
         EXPECT_TRUE(t.CreateRoot(1));
         EXPECT_TRUE(t.InsertLeft(t.root, 2));
       },
       {{1, {0.5, 0}}, {2, {0, 1}}},
       0.5},
      {"lone right child",
       [](Tree& t) {
         EXPECT_TRUE(t.CreateRoot(1));
         EXPECT_TRUE(t.InsertRight(t.root, 3));
       },
       {{1, {0, 0}}, {3, {0.5, 1}}},
       0.5},
      // 2's right child and 3's left child would meet: 2 and 3 move apart
      // to 2, so the root stands at 1.5.
      {"inner grandchildren",
       [](Tree& t) {
         // 4 stands 0.5 to the right of 2, and 5 stands 0.5 to the left of 3. With 2 and 3 a
         // distance d apart, 4 and 5 are d - 1 apart, which must be at least 1: d is 2, and the
         // root is midway at 1.
         EXPECT_TRUE(t.CreateRoot(1));
         EXPECT_TRUE(t.InsertLeft(t.root, 2));
         EXPECT_TRUE(t.InsertRight(t.root, 3));
         EXPECT_TRUE(t.InsertRight(t.root->left, 4));
         EXPECT_TRUE(t.InsertLeft(t.root->right, 5));
       },
       {{1, {1, 0}}, {2, {0, 1}}, {3, {2, 1}}, {4, {0.5, 2}}, {5, {1.5, 2}}},
       2},
      // The left subtree is deeper: the right subtree's contour ends first,
      // and the right contour goes on below 2's right child.
      {"deeper left subtree",
       [](Tree& t) {
         // 6 stands at 0.5 + 0.5 = 1 on a level the right subtree does not reach, so it pushes
         // nothing and the width stays 2.
         EXPECT_TRUE(t.CreateRoot(1));
         EXPECT_TRUE(t.InsertLeft(t.root, 2));
         EXPECT_TRUE(t.InsertRight(t.root, 3));
         EXPECT_TRUE(t.InsertRight(t.root->left, 4));
         EXPECT_TRUE(t.InsertRight(t.root->left->right, 6));
         EXPECT_TRUE(t.InsertLeft(t.root->right, 5));
       },
       {{1, {1, 0}}, {2, {0, 1}}, {3, {2, 1}}, {4, {0.5, 2}}, {5, {1.5, 2}}, {6, {1, 3}}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    c.build(tree);
    const TreeLayout layout = Layout(tree);
    std::map<std::int32_t, const Node*> nodes;
    // Every case creates a root, so the walk starts without a null check.
    std::vector<const Node*> pending{tree.root};
    while (!pending.empty()) {
      const Node* node = pending.back();
      pending.pop_back();
      nodes[node->value] = node;
      if (node->left != nullptr) pending.push_back(node->left);
      if (node->right != nullptr) pending.push_back(node->right);
    }
    // Catches a wrong number of nodes before the lookups by value, where a missing value would
    // throw from the map.
    ASSERT_EQ(layout.size(), c.places.size());
    for (const auto& [value, place] : c.places) {
      EXPECT_DOUBLE_EQ(layout.at(nodes.at(value)).x, place.x) << "node " << value;
      EXPECT_DOUBLE_EQ(layout.at(nodes.at(value)).y, place.y) << "node " << value;
    }
    EXPECT_DOUBLE_EQ(layout.width(), c.width);
  }
}

// A subtree is drawn the same wherever it stands: two copies of one random
// subtree under one root, and the subtree laid out on its own.
TEST(LayoutTest, DrawsIdenticalSubtreesIdentically) {
  for (unsigned seed = 1; seed <= 5; ++seed) {
    Tree part;
    tree_shapes::Build(part, Shape::kRandom, 200, seed);
    Tree tree;
    // The copies go to different depths, one below the root's left child and one directly below
    // the root, so neither their y nor their surroundings agree. The repeated value 0 does no
    // harm: nodes are told apart by address.
    EXPECT_TRUE(tree.CreateRoot(-1));
    EXPECT_TRUE(tree.InsertLeft(tree.root, 0));
    EXPECT_TRUE(tree.InsertLeft(tree.root->left, 0));
    ASSERT_TRUE(tree.AttachRight(tree.root->left, Tree(part)));
    ASSERT_TRUE(tree.AttachRight(tree.root, Tree(part)));
    const TreeLayout layout = Layout(tree);
    const TreeLayout alone = Layout(static_cast<const Node*>(tree.root->right));
    ExpectTidy(tree.root, layout);
    const Node* const a = tree.root->left->right;
    const Node* const b = tree.root->right;
    Pairwise(a, b, false, [&](const Node* x, const Node* y) {
      // Absolute places differ between the copies, so each node is measured from the top of its
      // own copy.
      EXPECT_NEAR(layout.at(x).x - layout.at(a).x, layout.at(y).x - layout.at(b).x, kTolerance);
      EXPECT_EQ(layout.at(x).y - layout.at(a).y, layout.at(y).y - layout.at(b).y);
      EXPECT_NEAR(alone.at(y).x - alone.at(b).x, layout.at(y).x - layout.at(b).x, kTolerance);
      // Laid out alone, b is the top and has y 0, so only the other side needs an offset taken
      // off.
      EXPECT_EQ(alone.at(y).y, layout.at(y).y - layout.at(b).y);
    });
  }
}

// Widths from a measure: wide values push their level apart.
TEST(LayoutTest, TakesEachNodesWidthFromTheMeasure) {
  for (const Shape shape : kShapes) {
    Tree tree;
    tree_shapes::Build(tree, shape, 400, 7);
    // Widths run from 0.25 to 4.75 for values from 0 up: 10 % 7 is 3, which gives 2.5. A negative
    // value could make a width negative.
    const auto measure = [](std::int32_t value) { return 0.25 + (value % 7) * 0.75; };
    const LayoutOptions options{0, 1.5, 0.5};
    const TreeLayout layout = Layout(tree, options, measure);
    // Needs the overload that takes a width function, as the other one assumes options.node_width
    // for every box. ExpectTight makes the same assumption and is left out.
    ExpectTidy(tree.root, layout, options, [&](const Node* node) { return measure(node->value); });
  }
}

TEST(LayoutTest, FindsOnlyTheNodesLaidOut) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kRandom, 50);
  const TreeLayout whole = Layout(tree);
  const TreeLayout part = Layout(static_cast<const Node*>(tree.root->left));
  Tree other(tree);
  EXPECT_NE(whole.find(tree.root), nullptr);
  EXPECT_EQ(part.find(tree.root), nullptr);
  // The copy holds equal values in other nodes, so this shows that nodes are found by identity and
  // not by value.
  EXPECT_EQ(whole.find(other.root), nullptr);
  EXPECT_EQ(whole.find(nullptr), nullptr);
  EXPECT_EQ(part.size(), binary_tree::SubtreeSize(tree.root->left));

  const TreeLayout empty = Layout(Tree());
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.find(tree.root), nullptr);
  EXPECT_EQ(empty.width(), 0);
  EXPECT_EQ(empty.height(), 0);
  EXPECT_TRUE(Layout(static_cast<const Node*>(nullptr)).empty());
}

TEST(LayoutTest, LaysOutPolicyTrees) {
  binary_tree::BinaryTree<std::int32_t, std::allocator<std::int32_t>, binary_tree::OrderStatistics>
      tree;
  tree_shapes::BuildWith(tree, Shape::kRandom, 300, [](std::int32_t i) { return i; });
  const TreeLayout layout = Layout(tree);
  Tree plain;
  tree_shapes::Build(plain, Shape::kRandom, 300);
  const TreeLayout reference = Layout(plain);
  ASSERT_EQ(layout.size(), reference.size());
  // Equal without tolerance: the same shape must go through the same arithmetic, whatever the
  // policy keeps in the nodes.
  EXPECT_EQ(layout.width(), reference.width());
  EXPECT_EQ(layout.at(tree.root->right).x, reference.at(plain.root->right).x);
}

// Every allocation Layout makes may fail: std::bad_alloc comes out and
// nothing is left allocated.
TEST(LayoutTest, PassesOutAllocationFailureLeakingNothing) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kRandom, 100);
  // Counted after the tree is built, so that only what Layout leaves behind can change the number.
  const std::int64_t live = alloc_hook::Live();
  bool completed = false;
  for (std::int64_t k = 0; !completed; ++k) {
    alloc_hook::FailAfter(k);
    try {
      const TreeLayout layout = Layout(tree);
      completed = true;
      // Failures are switched off before checking, since ExpectTidy allocates too and its
      // bad_alloc would be taken for one of Layout's.
      alloc_hook::NeverFail();
      ExpectTidy(tree.root, layout);
    } catch (const std::bad_alloc&) {
      alloc_hook::NeverFail();
    }
    // The layout went out of scope with the try block, so this holds for the completed round as
    // well as the failed ones.
    EXPECT_EQ(alloc_hook::Live(), live) << "allocation " << k;
    // The tree has 100 nodes, so an allocation for each node would reach this limit. It also ends
    // the loop if Layout never completes.
    ASSERT_LT(k, 100) << "Layout allocates more often than its arrays";
  }
}

// Ten million nodes of each shape on a small stack.
class DeepLayoutTest : public testing::TestWithParam<Shape> {};

TEST_P(DeepLayoutTest, IsTidyOnTenMillionNodes) {
#if TESTS_HAVE_SMALL_STACK
  Tree tree;
  tree_shapes::Build(tree, GetParam(), 10'000'000);
  TreeLayout layout;
  // Only Layout runs on the small stack; building and checking stay on the test's own. ExpectTidy
  // is used alone because ExpectTight recurses and could not go ten million levels deep.
  small_stack::Run([&] { layout = Layout(tree); });
  ExpectTidy(tree.root, layout);
  if (GetParam() == Shape::kLeftChain || GetParam() == Shape::kRightChain) {
    // Each of the n - 1 links of a chain moves sideways by half the separation, all in one
    // direction, which gives 4,999,999.5.
    EXPECT_DOUBLE_EQ(layout.width(), 0.5 * (10'000'000 - 1));
  }
#else
  GTEST_SKIP() << "no small-stack threads on this platform";
#endif
}

// The empty tree and the single node are left out, as they cannot have ten million nodes.
INSTANTIATE_TEST_SUITE_P(Shapes, DeepLayoutTest,
                         testing::Values(Shape::kLeftChain, Shape::kRightChain, Shape::kZigZag,
                                         Shape::kComplete, Shape::kRandom),
                         testing::PrintToStringParamName());

}  // namespace
