// The walks with the standard algorithms, each checked against a hand-written
// loop over the same walk: the classic algorithms in every build (and the
// reverse iterators of in-order walks) and, compiled as C++20, the range
// concepts (of Ancestors too), the range algorithms and the standard views.
#include <binary_tree/traversal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#if __cplusplus >= 202002L
#include <concepts>
#include <ranges>
#endif

#include <binary_tree/binary_tree.h>
#if __cplusplus >= 202002L
#include <binary_tree/pmr.h>
#endif

#include "tree_shapes.h"

// Clang before 16 stops with hard errors inside libstdc++'s views, even over
// a std::vector (llvm-project #44178, fixed by Clang 16's deferred checking of
// member constraints); the concepts and the range algorithms work there.
#if __cplusplus >= 202002L && !(defined(__clang__) && __clang_major__ < 16 && defined(__GLIBCXX__))
#define RANGES_TEST_VIEWS 1
#endif

namespace {

using tree_shapes::Shape;
using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;
using Nodes = std::vector<const Node*>;
using Values = std::vector<std::int32_t>;

// Every third value: a predicate that picks nodes all over the tree, and none
// or one in the smallest.
bool Picked(const Node& node) { return node.value % 3 == 1; }

// Calls `check` with the pre-order, in-order and post-order walk of `source`,
// a tree or a node handle, const or not.
template <typename Source, typename Check>
void ForEachOrder(Source& source, const Check& check) {
  {
    SCOPED_TRACE("PreOrder");
    check(PreOrder(source));
  }
  {
    SCOPED_TRACE("InOrder");
    check(InOrder(source));
  }
  {
    SCOPED_TRACE("PostOrder");
    check(PostOrder(source));
  }
}

// The nodes and values of `walk`, every node and the picked ones, by a plain
// iterator loop.
struct Loop {
  template <typename Walk>
  explicit Loop(const Walk& walk) {
    for (auto it = walk.begin(); it != walk.end(); ++it) {
      all.push_back(&*it);
      values.push_back(it->value);
      if (Picked(*it)) picked.push_back(&*it);
    }
  }
  const Node* FirstPicked() const { return picked.empty() ? nullptr : picked.front(); }
  Nodes all;
  Nodes picked;
  Values values;
};

template <typename Iterator, typename Walk>
const Node* NodeAt(Iterator it, const Walk& walk) {
  return it == walk.end() ? nullptr : &*it;
}

template <typename Walk>
void ExpectAlgorithmsMatchLoop(const Walk& walk) {
  const Loop loop(walk);
  const auto size = static_cast<std::ptrdiff_t>(loop.all.size());
  const auto picked = static_cast<std::ptrdiff_t>(loop.picked.size());

  EXPECT_EQ(NodeAt(std::find_if(walk.begin(), walk.end(), Picked), walk), loop.FirstPicked());
  EXPECT_EQ(std::count_if(walk.begin(), walk.end(), Picked), picked);
  EXPECT_EQ(std::distance(walk.begin(), walk.end()), size);
  Nodes copied;
  std::transform(walk.begin(), walk.end(), std::back_inserter(copied),
                 [](const Node& node) { return &node; });
  EXPECT_EQ(copied, loop.all);
  // In-order walks run backwards: reverse iterators from the end, and the
  // standard algorithms that need a bidirectional iterator.
  using Category = typename std::iterator_traits<typename Walk::iterator>::iterator_category;
  if constexpr (std::is_same_v<Category, std::bidirectional_iterator_tag>) {
    const Nodes reversed(loop.all.rbegin(), loop.all.rend());
    Nodes backward;
    std::transform(std::make_reverse_iterator(walk.end()), std::make_reverse_iterator(walk.begin()),
                   std::back_inserter(backward), [](const Node& node) { return &node; });
    EXPECT_EQ(backward, reversed);
    if (!loop.all.empty()) {
      EXPECT_EQ(&*std::prev(walk.end()), loop.all.back());
    }
    const auto last_picked = std::find_if(std::make_reverse_iterator(walk.end()),
                                          std::make_reverse_iterator(walk.begin()), Picked);
    EXPECT_EQ(last_picked == std::make_reverse_iterator(walk.begin()) ? nullptr : &*last_picked,
              loop.picked.empty() ? nullptr : loop.picked.back());
#ifdef RANGES_TEST_VIEWS
    Nodes viewed;
    for (const Node& node : walk | std::views::reverse) viewed.push_back(&node);
    EXPECT_EQ(viewed, reversed);
#endif
  }

#if __cplusplus >= 202002L
  EXPECT_EQ(NodeAt(std::ranges::find_if(walk, Picked), walk), loop.FirstPicked());
  EXPECT_EQ(std::ranges::count_if(walk, Picked), picked);
  EXPECT_EQ(std::ranges::distance(walk), size);
  // By projection, the first node holding the value of the last one.
  if (!loop.all.empty()) {
    const std::int32_t last = loop.values.back();
    const auto first_of_last =
        std::find(loop.values.begin(), loop.values.end(), last) - loop.values.begin();
    EXPECT_EQ(NodeAt(std::ranges::find(walk, last, &Node::value), walk),
              loop.all[static_cast<std::size_t>(first_of_last)]);
  }
  EXPECT_EQ(NodeAt(std::ranges::find(walk, -1, &Node::value), walk), nullptr);
#endif

#ifdef RANGES_TEST_VIEWS
  Nodes filtered;
  for (const Node& node : walk | std::views::filter(Picked)) filtered.push_back(&node);
  EXPECT_EQ(filtered, loop.picked);
  Values transformed;
  for (std::int32_t value : walk | std::views::transform(&Node::value)) {
    transformed.push_back(value);
  }
  EXPECT_EQ(transformed, loop.values);
  EXPECT_EQ(std::ranges::distance(walk | std::views::filter(Picked)), picked);
  EXPECT_EQ(std::ranges::count_if(walk | std::views::transform(&Node::value),
                                  [](std::int32_t value) { return value % 3 == 1; }),
            picked);
#endif
}

// ---------------------------------------------------------------------------
// Every walk, over every shape, against the loop.

using ShapeCase = std::tuple<Shape, std::int32_t>;

class RangesShapeTest : public testing::TestWithParam<ShapeCase> {
 protected:
  void SetUp() override {
    tree_shapes::Build(tree, std::get<0>(GetParam()), std::get<1>(GetParam()));
  }
  Tree tree;
};

TEST_P(RangesShapeTest, WholeTreeWalksMatchTheLoop) {
  const auto check = [](const auto& walk) { ExpectAlgorithmsMatchLoop(walk); };
  ForEachOrder(tree, check);
  const Tree& view = tree;
  ForEachOrder(view, check);
}

TEST_P(RangesShapeTest, SubtreeWalksMatchTheLoop) {
  const auto check = [](const auto& walk) { ExpectAlgorithmsMatchLoop(walk); };
  for (Node& node : PreOrder(tree)) {
    SCOPED_TRACE("from node " + std::to_string(node.value));
    Node* top = &node;
    ForEachOrder(top, check);
    const Node* const_top = &node;
    ForEachOrder(const_top, check);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RangesShapeTest,
                         testing::Values(ShapeCase{Shape::kEmpty, 0}, ShapeCase{Shape::kOne, 1},
                                         ShapeCase{Shape::kLeftChain, 7},
                                         ShapeCase{Shape::kRightChain, 7},
                                         ShapeCase{Shape::kZigZag, 9},
                                         ShapeCase{Shape::kComplete, 31},
                                         ShapeCase{Shape::kRandom, 60}),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                           return std::string(tree_shapes::Name(std::get<0>(info.param))) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------------------
// Constness and conversions.

// The tree of seven values by position, as tree_shapes builds it:
//        0
//      /   \   .
//     1     2
//    / \   / \ .
//   3   4 5   6
class RangesTest : public testing::Test {
 protected:
  void SetUp() override { tree_shapes::Build(tree, Shape::kComplete, 7); }
  Tree tree;
};

// Takes any walk over const nodes of one order, as an interface would.
Values PreOrderValues(binary_tree::ConstPreOrderWalk<std::int32_t> walk) {
  return Loop(walk).values;
}

TEST_F(RangesTest, MutableWalksConvertToConstWalks) {
  using Walk = binary_tree::PreOrderWalk<std::int32_t>;
  using ConstWalk = binary_tree::ConstPreOrderWalk<std::int32_t>;
  static_assert(std::is_convertible_v<Walk, ConstWalk>);
  static_assert(!std::is_convertible_v<ConstWalk, Walk>);
  static_assert(!std::is_convertible_v<Walk, binary_tree::ConstInOrderWalk<std::int32_t>>);

  EXPECT_EQ(PreOrderValues(PreOrder(tree)), (Values{0, 1, 3, 4, 2, 5, 6}));
  EXPECT_EQ(PreOrderValues(PreOrder(tree.root->right)), (Values{2, 5, 6}));
  EXPECT_TRUE(PreOrderValues(Walk()).empty());

  // Converted from a whole-tree walk, the const walk still reads the root
  // when walked: it sees a root created after the conversion.
  Tree later;
  const ConstWalk walk = PreOrder(later);
  EXPECT_TRUE(walk.empty());
  EXPECT_TRUE(later.CreateRoot(9));
  EXPECT_EQ(Loop(walk).all, Nodes{later.root});
}

TEST_F(RangesTest, ConstIteratorsYieldConstNodes) {
  using Walk = decltype(InOrder(tree));
  const Walk walk = InOrder(tree);
  using ConstIterator = Walk::const_iterator;
  static_assert(std::is_same_v<decltype(walk.cbegin()), ConstIterator>);
  static_assert(std::is_same_v<decltype(*walk.cbegin()), const Node&>);
  static_assert(std::is_same_v<std::iterator_traits<ConstIterator>::value_type, Node>);
  static_assert(std::is_same_v<decltype(walk.cbegin().operator->()), const Node*>);
  static_assert(std::is_same_v<decltype(*InOrder(std::as_const(tree)).begin()), const Node&>);

  Nodes nodes;
  for (auto it = walk.cbegin(); it != walk.cend(); ++it) nodes.push_back(&*it);
  EXPECT_EQ(nodes, Loop(walk).all);
  EXPECT_TRUE(walk.cbegin() == walk.begin() && walk.begin() == walk.cbegin());
  EXPECT_TRUE(walk.cbegin() != walk.end());
}

#if __cplusplus >= 202002L
// ---------------------------------------------------------------------------
// The range concepts, for every walk.

template <typename Walk, typename NodeT>
constexpr bool ModelsTheWalkConcepts() {
  using Iterator = std::ranges::iterator_t<Walk>;
  using ConstIterator = typename Walk::const_iterator;
  static_assert(std::ranges::forward_range<Walk>);
  static_assert(std::ranges::forward_range<const Walk>);
  static_assert(std::ranges::view<Walk>);
  static_assert(std::ranges::borrowed_range<Walk>);
  static_assert(std::ranges::common_range<Walk>);
  static_assert(std::ranges::viewable_range<Walk&>);
  static_assert(std::forward_iterator<Iterator>);
  static_assert(std::same_as<std::iter_reference_t<Iterator>, NodeT&>);
  static_assert(std::same_as<std::iter_value_t<Iterator>, Node>);
  static_assert(std::forward_iterator<ConstIterator>);
  static_assert(std::same_as<std::iter_reference_t<ConstIterator>, const Node&>);
  static_assert(std::equality_comparable_with<Iterator, ConstIterator>);
  // A temporary walk: the algorithm's result is still an iterator.
  static_assert(std::same_as<std::ranges::borrowed_iterator_t<Walk>, Iterator>);
  static_assert(
      std::same_as<decltype(std::ranges::find_if(std::declval<Walk>(), Picked)), Iterator>);
  return true;
}

template <typename Source, typename NodeT>
constexpr bool AllOrdersModelTheWalkConcepts() {
  return ModelsTheWalkConcepts<decltype(PreOrder(std::declval<Source>())), NodeT>() &&
         ModelsTheWalkConcepts<decltype(InOrder(std::declval<Source>())), NodeT>() &&
         ModelsTheWalkConcepts<decltype(PostOrder(std::declval<Source>())), NodeT>();
}

static_assert(AllOrdersModelTheWalkConcepts<Tree&, Node>());
static_assert(AllOrdersModelTheWalkConcepts<const Tree&, const Node>());
static_assert(AllOrdersModelTheWalkConcepts<Node*, Node>());
static_assert(AllOrdersModelTheWalkConcepts<const Node*, const Node>());
// Another value type and allocator give walks of their own node type.
static_assert(AllOrdersModelTheWalkConcepts<binary_tree::pmr::BinaryTree<std::int32_t>&, Node>());

// In-order walks are bidirectional; the ancestors of a node are a forward
// view of its parent links.
static_assert(std::ranges::bidirectional_range<decltype(InOrder(std::declval<Tree&>()))>);
static_assert(std::ranges::bidirectional_range<decltype(InOrder(std::declval<const Tree&>()))>);
static_assert(std::ranges::bidirectional_range<decltype(InOrder(std::declval<const Node*>()))>);
static_assert(std::bidirectional_iterator<binary_tree::InOrderWalk<std::int32_t>::const_iterator>);
static_assert(std::ranges::forward_range<decltype(binary_tree::Ancestors(std::declval<Node*>()))>);
static_assert(std::ranges::view<decltype(binary_tree::Ancestors(std::declval<const Node*>()))>);
static_assert(
    std::ranges::borrowed_range<decltype(binary_tree::Ancestors(std::declval<const Node*>()))>);
static_assert(std::same_as<std::ranges::range_reference_t<
                               decltype(binary_tree::Ancestors(std::declval<const Node*>()))>,
                           const Node&>);

static_assert(std::convertible_to<binary_tree::PreOrderWalk<std::int32_t>,
                                  binary_tree::ConstPreOrderWalk<std::int32_t>>);
static_assert(!std::convertible_to<binary_tree::ConstPreOrderWalk<std::int32_t>,
                                   binary_tree::PreOrderWalk<std::int32_t>>);

// ---------------------------------------------------------------------------
// Range algorithms and views on temporary walks.

TEST_F(RangesTest, FindIfOnATemporaryWalkReturnsAnIterator) {
  const auto four =
      std::ranges::find_if(PreOrder(tree), [](const Node& n) { return n.value == 4; });
  ASSERT_NE(four, PreOrder(tree).end());
  EXPECT_EQ(&*four, tree.root->left->right);
  // The iterator walks on from there, beyond the range it came from.
  EXPECT_EQ(std::ranges::distance(four, PreOrder(tree).end()), 4);

  // Through a mutable walk the found node can be changed.
  auto five = std::ranges::find(PostOrder(tree.root->right), 5, &Node::value);
  five->value = 50;
  EXPECT_EQ(tree.root->right->left->value, 50);

  const auto one = std::ranges::find_if(InOrder(std::as_const(tree)), Picked);
  static_assert(std::is_same_v<decltype(*one), const Node&>);
  EXPECT_EQ(&*one, tree.root->left);  // in-order 3, then 1
}

TEST_F(RangesTest, RangeAlgorithmsOnTemporaryAncestorsAndReversedWalks) {
  const Node* const four = tree.root->left->right;
  const auto root = std::ranges::find(binary_tree::Ancestors(four), 0, &Node::value);
  EXPECT_EQ(&*root, tree.root);
  EXPECT_EQ(std::ranges::distance(binary_tree::Ancestors(four)), 2);
  // The last in-order node with an even value: 6, found from the end.
  const auto walk = InOrder(std::as_const(tree));
  const auto last_even = std::ranges::find_if(std::make_reverse_iterator(walk.end()),
                                              std::make_reverse_iterator(walk.begin()),
                                              [](const Node& n) { return n.value % 2 == 0; });
  EXPECT_EQ(&*last_even, tree.root->right->right);
}

#ifdef RANGES_TEST_VIEWS
TEST_F(RangesTest, ViewsOverAWalkAreTheWalkItself) {
  // A view goes into a pipeline by copy, not wrapped in a ref_view.
  using Walk = decltype(PreOrder(tree));
  static_assert(std::same_as<std::views::all_t<Walk>, Walk>);
  static_assert(std::same_as<std::views::all_t<Walk&>, Walk>);
  const auto values = PreOrder(tree.root->left) | std::views::transform(&Node::value);
  EXPECT_TRUE(std::ranges::equal(values, Values{1, 3, 4}));
}

TEST_F(RangesTest, ViewsWriteThroughToTheTree) {
  Tree expected = tree;
  for (Node& node : PreOrder(expected)) {
    if (node.value % 2 == 0) node.value *= 10;
  }
  for (Node& node :
       PreOrder(tree) | std::views::filter([](const Node& n) { return n.value % 2 == 0; })) {
    node.value *= 10;
  }
  EXPECT_EQ(tree, expected);
  EXPECT_EQ(tree_shapes::Describe(tree.root), "0(1(3(,),40(,)),20(5(,),60(,)))");

  // Filter, then transform, then an algorithm, on a const walk.
  auto large = InOrder(std::as_const(tree)) |
               std::views::filter([](const Node& n) { return n.value >= 20; }) |
               std::views::transform([](const Node& n) { return n.value / 10; });
  EXPECT_TRUE(std::ranges::equal(large, Values{4, 2, 6}));
  EXPECT_EQ(std::ranges::count_if(large, [](std::int32_t v) { return v > 4; }), 1);
}
#endif  // RANGES_TEST_VIEWS
#endif  // __cplusplus >= 202002L

}  // namespace
