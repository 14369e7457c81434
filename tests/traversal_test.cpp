// Pre-order, in-order and post-order walks: every shape against recursive
// references, subtree walks that must stop at their top, const walks, walks
// while the tree changes, and ten-million-node chains.
#include <binary_tree/binary_tree.h>
#include <binary_tree/traversal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "alloc_hook.h"
#include "tree_shapes.h"

namespace {

using tree_shapes::Describe;
using tree_shapes::Shape;
using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;
using Sequence = std::vector<const Node*>;

using tree_shapes::kOrders;
using tree_shapes::Name;
using tree_shapes::Order;
using tree_shapes::Reference;

template <typename Range>
Sequence Collect(const Range& range) {
  Sequence out;
  for (auto& node : range) out.push_back(&node);
  return out;
}

// The walk of `order` over a tree or from a node, const or not, collected.
template <typename Source>
Sequence Walk(Order order, Source&& source) {
  switch (order) {
    case Order::kPre:
      return Collect(PreOrder(std::forward<Source>(source)));
    case Order::kIn:
      return Collect(InOrder(std::forward<Source>(source)));
    case Order::kPost:
      return Collect(PostOrder(std::forward<Source>(source)));
  }
  return {};
}

std::vector<std::int32_t> Values(const Sequence& nodes) {
  std::vector<std::int32_t> values;
  for (const Node* node : nodes) values.push_back(node->value);
  return values;
}

// ---------------------------------------------------------------------------
// Every order on every shape, whole trees and every subtree.

using ShapeCase = std::tuple<Shape, std::int32_t>;

class ShapeWalkTest : public testing::TestWithParam<ShapeCase> {
 protected:
  void SetUp() override {
    tree_shapes::Build(tree, std::get<0>(GetParam()), std::get<1>(GetParam()));
    ASSERT_TRUE(tree.Verify());
  }
  Tree tree;
};

TEST_P(ShapeWalkTest, WholeTreeMatchesReference) {
  for (Order order : kOrders) {
    SCOPED_TRACE(Name(order));
    const Sequence expected = Reference(order, tree.root);
    EXPECT_EQ(expected.size(), static_cast<std::size_t>(tree.count));
    EXPECT_EQ(Walk(order, tree), expected);
    EXPECT_EQ(Walk(order, std::as_const(tree)), expected);
  }
}

// Every node of the tree as the top of a walk: the walk covers exactly its
// subtree, which would fail for a walk that climbed on into a sibling.
TEST_P(ShapeWalkTest, EverySubtreeMatchesReference) {
  for (const Node* top : Reference(Order::kPre, tree.root)) {
    Node* const mutable_top = const_cast<Node*>(top);
    for (Order order : kOrders) {
      SCOPED_TRACE(std::string(Name(order)) + " from node " + std::to_string(top->value));
      const Sequence expected = Reference(order, top);
      ASSERT_EQ(Walk(order, mutable_top), expected);
      ASSERT_EQ(Walk(order, top), expected);
    }
  }
}

TEST_P(ShapeWalkTest, WalksNeitherAllocateNorChangeTheContainer) {
  const Node* const current = tree.current;
  const std::int64_t made = alloc_hook::Made();
  std::size_t visited = 0;
  for (auto& node : PreOrder(tree)) visited += node.value >= 0 ? 1 : 0;
  for (auto& node : InOrder(tree)) visited += node.value >= 0 ? 1 : 0;
  for (auto& node : PostOrder(tree)) visited += node.value >= 0 ? 1 : 0;
  EXPECT_EQ(alloc_hook::Made(), made);
  EXPECT_EQ(visited, 3 * static_cast<std::size_t>(tree.count));
  EXPECT_EQ(tree.current, current);
  EXPECT_TRUE(tree.Verify());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeWalkTest,
    testing::Values(ShapeCase{Shape::kEmpty, 0}, ShapeCase{Shape::kOne, 1},
                    ShapeCase{Shape::kLeftChain, 2}, ShapeCase{Shape::kLeftChain, 40},
                    ShapeCase{Shape::kRightChain, 2}, ShapeCase{Shape::kRightChain, 40},
                    ShapeCase{Shape::kZigZag, 3}, ShapeCase{Shape::kZigZag, 40},
                    ShapeCase{Shape::kComplete, 2}, ShapeCase{Shape::kComplete, 3},
                    ShapeCase{Shape::kComplete, 31}, ShapeCase{Shape::kComplete, 50},
                    ShapeCase{Shape::kRandom, 2}, ShapeCase{Shape::kRandom, 60},
                    ShapeCase{Shape::kRandom, 300}),
    [](const testing::TestParamInfo<ShapeCase>& info) {
      return std::string(tree_shapes::Name(std::get<0>(info.param))) + "_" +
             std::to_string(std::get<1>(info.param));
    });

// Many random shapes, each walked whole and from every node.
TEST(TraversalTest, RandomTreesMatchReference) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    Tree tree;
    tree_shapes::Build(tree, Shape::kRandom, static_cast<std::int32_t>(seed % 25 + 1), seed);
    for (const Node* top : Reference(Order::kPre, tree.root)) {
      for (Order order : kOrders) {
        ASSERT_EQ(Walk(order, top), Reference(order, top))
            << Name(order) << ", seed " << seed << ", from node " << top->value;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// What a walk yields, and the iterator's behaviour as a forward iterator.

// The tree of seven values by position, as tree_shapes builds it:
//        0
//      /   \   .
//     1     2
//    / \   / \ .
//   3   4 5   6
class SmallTreeTest : public testing::Test {
 protected:
  void SetUp() override { tree_shapes::Build(tree, Shape::kComplete, 7); }
  Tree tree;
};

TEST_F(SmallTreeTest, OrdersOfAKnownTree) {
  using V = std::vector<std::int32_t>;
  EXPECT_EQ(Values(Walk(Order::kPre, tree)), (V{0, 1, 3, 4, 2, 5, 6}));
  EXPECT_EQ(Values(Walk(Order::kIn, tree)), (V{3, 1, 4, 0, 5, 2, 6}));
  EXPECT_EQ(Values(Walk(Order::kPost, tree)), (V{3, 4, 1, 5, 6, 2, 0}));
  Node* const one = tree.root->left;
  EXPECT_EQ(Values(Walk(Order::kPre, one)), (V{1, 3, 4}));
  EXPECT_EQ(Values(Walk(Order::kIn, one)), (V{3, 1, 4}));
  EXPECT_EQ(Values(Walk(Order::kPost, one)), (V{3, 4, 1}));
  Node* const four = one->right;  // a leaf whose parent has nodes after it
  for (Order order : kOrders) EXPECT_EQ(Values(Walk(order, four)), (V{4})) << Name(order);
}

TEST_F(SmallTreeTest, MutableWalkYieldsNodesToWriteThrough) {
  std::int32_t next = 0;
  for (auto& node : InOrder(tree)) node.value = next++;
  EXPECT_EQ(Describe(tree.root), "3(1(0(,),2(,)),5(4(,),6(,)))");

  // A node reached by a walk is a handle the container takes.
  for (auto& node : PreOrder(tree)) {
    if (node.value == 6) {
      EXPECT_TRUE(tree.InsertLeft(&node, 7));
      break;
    }
  }
  EXPECT_EQ(Describe(tree.root), "3(1(0(,),2(,)),5(4(,),6(7(,),)))");
  EXPECT_EQ(tree.count, 8);
}

// Detects whether PreOrder can be called with an argument of type A.
template <typename A, typename = void>
struct CanWalk : std::false_type {};
template <typename A>
struct CanWalk<A, std::void_t<decltype(PreOrder(std::declval<A>()))>> : std::true_type {};

TEST_F(SmallTreeTest, ConstWalksYieldConstNodes) {
  const Tree& view = tree;
  static_assert(std::is_same_v<decltype(*PreOrder(tree).begin()), Node&>);
  static_assert(std::is_same_v<decltype(*InOrder(view).begin()), const Node&>);
  static_assert(std::is_same_v<decltype(*PostOrder(view.root->left).begin()), Node&>);
  static_assert(std::is_same_v<decltype(*PostOrder(static_cast<const Node*>(tree.root)).begin()),
                               const Node&>);
  // A walk of a temporary container would dangle at once.
  static_assert(CanWalk<Tree&>::value && CanWalk<const Tree&>::value);
  static_assert(!CanWalk<Tree>::value && !CanWalk<const Tree>::value);

  std::int32_t sum = 0;
  for (const auto& node : PreOrder(view)) sum += node.value;
  EXPECT_EQ(sum, 0 + 1 + 2 + 3 + 4 + 5 + 6);
}

TEST_F(SmallTreeTest, IteratorsBehaveAsForwardIterators) {
  using It = decltype(PreOrder(tree).begin());
  using ConstIt = decltype(PreOrder(std::as_const(tree)).begin());
  static_assert(
      std::is_same_v<std::iterator_traits<It>::iterator_category, std::forward_iterator_tag>);
  static_assert(std::is_same_v<std::iterator_traits<It>::value_type, Node>);
  static_assert(std::is_nothrow_default_constructible_v<It>);
  static_assert(noexcept(++std::declval<It&>())&& noexcept(*std::declval<It&>()));
  static_assert(std::is_convertible_v<It, ConstIt> && !std::is_convertible_v<ConstIt, It>);

  const auto walk = PostOrder(tree);
  EXPECT_EQ(std::distance(walk.begin(), walk.end()), tree.count);
  EXPECT_EQ(It(), PreOrder(tree).end());

  auto it = walk.begin();
  auto copy = it;  // multi-pass: a copy walks on by itself
  auto old = it++;
  EXPECT_EQ(old, copy);
  EXPECT_EQ(old->value, 3);
  EXPECT_EQ(it->value, 4);
  EXPECT_EQ((++copy)->value, 4);
  EXPECT_EQ(copy, it);

  using ConstPostIt = decltype(PostOrder(std::as_const(tree)).begin());
  const ConstPostIt converted = it;  // same position, compared across constness
  EXPECT_TRUE(converted == it && !(converted != it));

  const auto found =
      std::find_if(walk.begin(), walk.end(), [](const Node& n) { return n.value == 2; });
  ASSERT_NE(found, walk.end());
  EXPECT_EQ(&*found, tree.root->right);
}

// Loops written with == against the end, as well as with !=: an iterator
// equals the end exactly once it has stepped past the last node, and a walk
// is empty exactly when it has no node.
template <typename Walk>
void ExpectEqualToTheEndOnlyAtTheEnd(const Walk& walk, std::size_t size) {
  std::size_t steps = 0;
  for (auto it = walk.begin(); !(it == walk.end()); ++it) {
    EXPECT_FALSE(walk.end() == it) << "at step " << steps;
    ASSERT_LT(steps++, size) << "the walk did not end";
  }
  EXPECT_EQ(steps, size);
  EXPECT_TRUE(walk.end() == walk.end());
  EXPECT_EQ(walk.begin() == walk.end(), size == 0);
  EXPECT_EQ(walk.empty(), size == 0);
}

TEST_F(SmallTreeTest, IteratorsEqualTheEndOnlyAtTheEnd) {
  const Tree& view = tree;
  ExpectEqualToTheEndOnlyAtTheEnd(PreOrder(tree), 7);
  ExpectEqualToTheEndOnlyAtTheEnd(InOrder(tree), 7);
  ExpectEqualToTheEndOnlyAtTheEnd(PostOrder(tree), 7);
  ExpectEqualToTheEndOnlyAtTheEnd(PreOrder(view), 7);
  ExpectEqualToTheEndOnlyAtTheEnd(InOrder(view), 7);
  ExpectEqualToTheEndOnlyAtTheEnd(PostOrder(view), 7);
  const Node* const one = tree.root->left;
  ExpectEqualToTheEndOnlyAtTheEnd(PreOrder(one), 3);
  ExpectEqualToTheEndOnlyAtTheEnd(InOrder(one), 3);
  ExpectEqualToTheEndOnlyAtTheEnd(PostOrder(one), 3);
  const Node* const four = one->right;  // a top without a left child
  ExpectEqualToTheEndOnlyAtTheEnd(PreOrder(four), 1);
  ExpectEqualToTheEndOnlyAtTheEnd(InOrder(four), 1);
  ExpectEqualToTheEndOnlyAtTheEnd(PostOrder(four), 1);
  Tree chain;
  tree_shapes::Build(chain, Shape::kRightChain, 4);
  ExpectEqualToTheEndOnlyAtTheEnd(PreOrder(chain), 4);
  ExpectEqualToTheEndOnlyAtTheEnd(InOrder(std::as_const(chain)), 4);
  ExpectEqualToTheEndOnlyAtTheEnd(PostOrder(chain), 4);
  Tree empty;
  ExpectEqualToTheEndOnlyAtTheEnd(PreOrder(empty), 0);
  ExpectEqualToTheEndOnlyAtTheEnd(InOrder(empty), 0);
  ExpectEqualToTheEndOnlyAtTheEnd(PostOrder(empty), 0);
}

TEST(TraversalTest, EmptyWalks) {
  Tree tree;
  EXPECT_TRUE(PreOrder(tree).empty());
  EXPECT_EQ(InOrder(tree).begin(), InOrder(tree).end());
  EXPECT_EQ(PostOrder(std::as_const(tree)).begin(), PostOrder(std::as_const(tree)).end());
  Node* const none = nullptr;
  const Node* const const_none = nullptr;
  for (Order order : kOrders) {
    EXPECT_TRUE(Walk(order, none).empty()) << Name(order);
    EXPECT_TRUE(Walk(order, const_none).empty()) << Name(order);
  }
}

// ---------------------------------------------------------------------------
// Walks held while the container changes.

TEST(TraversalTest, TreeRangeReadsTheRootWhenWalked) {
  Tree tree;
  const auto walk = PreOrder(tree);
  EXPECT_TRUE(walk.empty());
  tree_shapes::Build(tree, Shape::kComplete, 5);
  EXPECT_EQ(Collect(walk), Reference(Order::kPre, tree.root));

  EXPECT_TRUE(tree.CreateRoot(9));  // releases the old tree; the range follows the new one
  EXPECT_EQ(Values(Collect(walk)), std::vector<std::int32_t>{9});

  Tree other = std::move(tree);  // the range belongs to the emptied container
  EXPECT_TRUE(walk.empty());
  EXPECT_EQ(Values(Collect(PreOrder(other))), std::vector<std::int32_t>{9});
}

TEST(TraversalTest, IteratorsFollowTheNodesThroughAMove) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kRandom, 40, 7);
  const Sequence expected = Reference(Order::kIn, tree.root);
  auto it = InOrder(tree).begin();
  std::advance(it, 10);

  Tree other;
  other = std::move(tree);
  Sequence rest;
  for (; it != InOrder(other).end(); ++it) rest.push_back(&*it);
  EXPECT_EQ(rest, Sequence(expected.begin() + 10, expected.end()));
}

// A walk in progress while leaves are inserted below the node it is on:
// each old node is visited once, in the old order, and a new node exactly
// when it comes after that node in the changed tree.
TEST(TraversalTest, InsertionsDuringAWalk) {
  for (Order order : kOrders) {
    for (std::int32_t at = 0; at < 15; ++at) {
      SCOPED_TRACE(std::string(Name(order)) + ", inserting below node " + std::to_string(at));
      Tree tree;
      tree_shapes::Build(tree, Shape::kComplete, 15);
      Sequence visited;
      const auto visit = [&](Node& node) {
        visited.push_back(&node);
        if (node.value == at) {
          // A complete tree's node is a leaf or has both children: only
          // the free slots take a new node.
          const bool leaf = node.left == nullptr;
          EXPECT_EQ(tree.InsertLeft(&node, 100), leaf);
          EXPECT_EQ(tree.InsertRight(&node, 101), leaf);
          const bool free = node.left->right == nullptr;
          EXPECT_EQ(tree.InsertRight(node.left, 102), free);
        }
      };
      switch (order) {
        case Order::kPre:
          for (auto& node : PreOrder(tree)) visit(node);
          break;
        case Order::kIn:
          for (auto& node : InOrder(tree)) visit(node);
          break;
        case Order::kPost:
          for (auto& node : PostOrder(tree)) visit(node);
          break;
      }
      // The reference: the changed tree's order, less the new nodes that
      // come before the node the walk was on.
      Sequence expected = Reference(order, tree.root);
      const auto position = std::find_if(expected.begin(), expected.end(),
                                         [&](const Node* n) { return n->value == at; });
      ASSERT_NE(position, expected.end());
      expected.erase(
          std::remove_if(expected.begin(), position, [](const Node* n) { return n->value >= 100; }),
          position);
      EXPECT_EQ(visited, expected);
      EXPECT_TRUE(tree.Verify());
    }
  }
}

// The subtree of every node `matches` picks, released by direct calls,
// topmost first: the reference for removal during a walk.
void RemoveTopmost(Tree& tree, Node* node, bool (*matches)(const Node&)) {
  if (node == nullptr) return;
  if (matches(*node)) {
    EXPECT_TRUE(tree.Remove(node));
    return;
  }
  RemoveTopmost(tree, node->left, matches);
  RemoveTopmost(tree, node->right, matches);
}

// Stepping past a node before removing it, in post-order, removes any set
// of subtrees safely (the sanitizer builds check that nothing released is
// read) and still visits every node once.
TEST(TraversalTest, RemovalsDuringAPostOrderWalk) {
  const auto every_third = +[](const Node& n) { return n.value % 3 == 1; };
  const auto root_too = +[](const Node& n) { return n.value % 7 == 0; };
  for (const auto matches : {every_third, root_too}) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      Tree tree;
      Tree reference;
      tree_shapes::Build(tree, Shape::kRandom, 60, seed);
      tree_shapes::Build(reference, Shape::kRandom, 60, seed);
      const std::vector<std::int32_t> all = Values(Reference(Order::kPost, tree.root));
      RemoveTopmost(reference, reference.root, matches);

      std::vector<std::int32_t> visited;
      const auto walk = PostOrder(tree);
      for (auto it = walk.begin(); it != walk.end();) {
        Node& node = *it++;
        visited.push_back(node.value);
        if (matches(node)) {
          EXPECT_TRUE(tree.Remove(&node));
        }
      }
      EXPECT_EQ(visited, all) << "seed " << seed;
      EXPECT_EQ(Describe(tree.root), Describe(reference.root)) << "seed " << seed;
      EXPECT_EQ(tree.count, reference.count);
      EXPECT_TRUE(tree.Verify());
    }
  }
}

// ---------------------------------------------------------------------------
// Ten-million-node chains: far deeper than any call stack, so a recursive
// walk would overflow it.

constexpr std::int32_t kDeep = 10'000'000;

// The value at position `i` of a walk over a chain built by tree_shapes,
// whose values count up from the root.
std::int32_t ChainValue(Shape shape, Order order, std::int32_t i) {
  const std::int32_t down = i;            // root first
  const std::int32_t up = kDeep - 1 - i;  // deepest first
  if (order == Order::kPre) return down;
  if (order == Order::kPost) return up;
  if (shape == Shape::kLeftChain) return up;
  if (shape == Shape::kRightChain) return down;
  // Zig-zag: odd values are left children, so they come first going down,
  // then the even ones coming back up.
  const std::int32_t odd = kDeep / 2;
  return i < odd ? 2 * i + 1 : 2 * (kDeep - 1 - i);
}

class DeepWalkTest : public testing::TestWithParam<Shape> {};

TEST_P(DeepWalkTest, EveryOrderWalksTheWholeChain) {
  Tree tree;
  tree_shapes::Build(tree, GetParam(), kDeep);
  ASSERT_EQ(tree.count, kDeep);
  for (Order order : kOrders) {
    std::int32_t i = 0;
    std::int32_t wrong = 0;
    const auto check = [&](const Node& node) {
      wrong += node.value != ChainValue(GetParam(), order, i) ? 1 : 0;
      ++i;
    };
    switch (order) {
      case Order::kPre:
        for (const auto& node : PreOrder(std::as_const(tree))) check(node);
        break;
      case Order::kIn:
        for (const auto& node : InOrder(std::as_const(tree))) check(node);
        break;
      case Order::kPost:
        for (const auto& node : PostOrder(std::as_const(tree))) check(node);
        break;
    }
    EXPECT_EQ(i, kDeep) << Name(order);
    EXPECT_EQ(wrong, 0) << Name(order);
  }

  // A walk from halfway down covers the lower half only.
  const Node* middle = tree.root;
  for (std::int32_t depth = 0; depth < kDeep / 2; ++depth) {
    middle = middle->left != nullptr ? middle->left : middle->right;
  }
  for (Order order : kOrders) {
    const auto walk_size = [&] {
      switch (order) {
        case Order::kPre:
          return std::distance(PreOrder(middle).begin(), PreOrder(middle).end());
        case Order::kIn:
          return std::distance(InOrder(middle).begin(), InOrder(middle).end());
        case Order::kPost:
          return std::distance(PostOrder(middle).begin(), PostOrder(middle).end());
      }
      return std::ptrdiff_t{0};
    };
    EXPECT_EQ(walk_size(), kDeep - kDeep / 2) << Name(order);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepWalkTest,
                         testing::Values(Shape::kLeftChain, Shape::kRightChain, Shape::kZigZag),
                         [](const testing::TestParamInfo<Shape>& info) {
                           return tree_shapes::Name(info.param);
                         });

}  // namespace
