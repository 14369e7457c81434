// The walker under the whole-tree operations, and ForEach on it: every
// order against recursion on every shape of the suite's table and on random
// search trees of many sizes, with the record at the library's size and at
// tiny sizes, on depths just below, at and above the record's size; ForEach
// in every order, const and not, from subtree tops; walks held while a
// rotation or Extract moves their node; and ten-million-node chains on a
// 256 KiB thread stack.
#include <binary_tree/binary_tree.h>
#include <binary_tree/detail/walker.h>
#include <binary_tree/traversal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "small_stack.h"
#include "tree_shapes.h"

namespace {

namespace detail = binary_tree::detail;
using tree_shapes::Shape;
using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;
using Sequence = std::vector<const Node*>;

using tree_shapes::kOrders;
using tree_shapes::Name;
using tree_shapes::Order;
using tree_shapes::Reference;

// The walker's visit of `order` below `top` with a record of kSize.
template <int kSize>
Sequence Visit(Order order, const Node* top) {
  Sequence out;
  const auto visit = [&out](const Node& node) {
    out.push_back(&node);
    return true;
  };
  switch (order) {
    case Order::kPre:
      detail::PreOrderVisit<kSize>(top, visit);
      break;
    case Order::kIn:
      detail::InOrderVisit<kSize>(top, visit);
      break;
    case Order::kPost:
      detail::PostOrderVisit<kSize>(top, visit);
      break;
  }
  return out;
}

// Everything built on the walker against its recursive reference, with a
// record of kSize: the three orders, a visit stopped part way, the copy,
// the comparison and the measures.
template <int kSize>
void ExpectWalkerMatches(const Node* top, const std::string& what) {
  for (Order order : kOrders) {
    const Sequence expected = Reference(order, top);
    ASSERT_EQ(Visit<kSize>(order, top), expected) << what << " " << Name(order);
    // A visit that says stop ends the walk at once, at any node.
    for (std::size_t stop : {std::size_t{0}, expected.size() / 2, expected.size() - 1}) {
      if (expected.empty()) break;
      Sequence seen;
      const auto visit = [&](const Node& node) {
        seen.push_back(&node);
        return seen.size() <= stop;
      };
      bool finished = true;
      if (order == Order::kPre) finished = detail::PreOrderVisit<kSize>(top, visit);
      if (order == Order::kIn) finished = detail::InOrderVisit<kSize>(top, visit);
      if (order == Order::kPost) finished = detail::PostOrderVisit<kSize>(top, visit);
      EXPECT_FALSE(finished) << what << " " << Name(order);
      EXPECT_EQ(seen, Sequence(expected.begin(), expected.begin() + stop + 1))
          << what << " " << Name(order) << " stop " << stop;
    }
  }
  std::vector<Node*> made;
  const detail::Clone<Node> copy = detail::CloneSubtree<kSize, Node>(
      top, top,
      [&made](const Node& from) {
        made.push_back(new Node(from.value));
        return made.back();
      },
      [](Node* node) { delete node; });
  EXPECT_EQ(tree_shapes::Describe(copy.top), tree_shapes::Describe(top)) << what;
  EXPECT_EQ(copy.image, copy.top) << what;
  const auto equal = [](const Node& a, const Node& b) { return a.value == b.value; };
  EXPECT_TRUE(detail::SameSubtrees<kSize>(top, static_cast<const Node*>(copy.top), equal)) << what;
  if (!made.empty()) {
    // The last node copied, changed: the lockstep walk must reach it.
    ++made.back()->value;
    EXPECT_FALSE(detail::SameSubtrees<kSize>(top, static_cast<const Node*>(copy.top), equal))
        << what;
  }
  std::size_t disposed = 0;
  detail::DisposeSubtree(copy.top, [&disposed](Node* node) {
    ++disposed;
    delete node;
  });
  EXPECT_EQ(disposed, made.size()) << what;
  const Sequence all = Reference(Order::kPre, top);
  EXPECT_EQ(detail::CountNodes<kSize>(top), static_cast<std::int32_t>(all.size())) << what;
  std::int32_t height = -1;
  for (const Node* node : all) {
    std::int32_t depth = 0;
    for (const Node* up = node; up != top; up = up->parent) ++depth;
    height = std::max(height, depth);
  }
  EXPECT_EQ(detail::SubtreeHeight<kSize>(top), height) << what;
}

void ExpectWalkerMatchesAtEverySize(const Node* top, const std::string& what) {
  ExpectWalkerMatches<1>(top, what + " record 1");
  ExpectWalkerMatches<2>(top, what + " record 2");
  ExpectWalkerMatches<8>(top, what + " record 8");
  ExpectWalkerMatches<detail::kWayBackSize>(top, what + " record 64");
}

// The suite's table of shapes, at sizes around the small records' depths.
class WalkerShapeTest : public testing::TestWithParam<std::tuple<Shape, std::int32_t>> {};

TEST_P(WalkerShapeTest, MatchesRecursionOnTheTreeAndEverySubtree) {
  Tree tree;
  tree_shapes::Build(tree, std::get<0>(GetParam()), std::get<1>(GetParam()));
  ExpectWalkerMatchesAtEverySize(tree.root, "whole tree");
  for (const Node* top : Reference(Order::kPre, tree.root)) {
    ExpectWalkerMatches<2>(top, "subtree of " + std::to_string(top->value));
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, WalkerShapeTest,
                         testing::Combine(testing::Values(Shape::kEmpty, Shape::kOne,
                                                          Shape::kLeftChain, Shape::kRightChain,
                                                          Shape::kZigZag, Shape::kComplete,
                                                          Shape::kRandom),
                                          testing::Values(2, 7, 8, 9, 40)),
                         [](const testing::TestParamInfo<std::tuple<Shape, std::int32_t>>& info) {
                           return std::string(tree_shapes::Name(std::get<0>(info.param))) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// A search tree grown from the keys 0..n-1 inserted in a shuffled order,
// each by descending from the root.
void BuildSearchTree(Tree& tree, std::int32_t n, unsigned seed) {
  std::vector<std::int32_t> keys(static_cast<std::size_t>(n));
  std::iota(keys.begin(), keys.end(), 0);
  std::mt19937 random(seed);
  std::shuffle(keys.begin(), keys.end(), random);
  for (std::int32_t key : keys) {
    if (tree.root == nullptr) {
      EXPECT_TRUE(tree.CreateRoot(key));
      continue;
    }
    Node* at = tree.root;
    for (;;) {
      Node* next = key < at->value ? at->left : at->right;
      if (next == nullptr) break;
      at = next;
    }
    EXPECT_TRUE(key < at->value ? tree.InsertLeft(at, key) : tree.InsertRight(at, key));
  }
}

TEST(WalkerTest, RandomSearchTreesOfManySizes) {
  for (std::int32_t n : {1, 2, 3, 5, 10, 31, 64, 100, 500, 2000, 20000}) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      Tree tree;
      BuildSearchTree(tree, n, seed);
      ExpectWalkerMatchesAtEverySize(tree.root, "n " + std::to_string(n));
    }
  }
}

// Combs: a spine of `length` nodes going one way, each with a leaf on the
// other side, so that every spine node is pending in every order; spine
// lengths just below, at and above the record's size.
void BuildComb(Tree& tree, std::int32_t length, bool spine_left) {
  EXPECT_TRUE(tree.CreateRoot(0));
  Node* at = tree.root;
  for (std::int32_t i = 1; i < length; ++i) {
    EXPECT_TRUE(spine_left ? tree.InsertRight(at, -i) : tree.InsertLeft(at, -i));
    EXPECT_TRUE(spine_left ? tree.InsertLeft(at, i) : tree.InsertRight(at, i));
    at = tree.current;
  }
}

TEST(WalkerTest, DepthsAroundTheRecordSize) {
  for (bool spine_left : {true, false}) {
    for (std::int32_t k : {2, 8, detail::kWayBackSize}) {
      for (std::int32_t length : {k - 1, k, k + 1, 2 * k + 1}) {
        Tree comb;
        BuildComb(comb, length, spine_left);
        Tree chain;
        tree_shapes::Build(chain, spine_left ? Shape::kLeftChain : Shape::kRightChain, length + 1);
        const std::string what = (spine_left ? "left " : "right ") + std::to_string(length);
        ExpectWalkerMatches<2>(comb.root, "comb " + what);
        ExpectWalkerMatches<8>(comb.root, "comb " + what);
        ExpectWalkerMatches<detail::kWayBackSize>(comb.root, "comb " + what);
        ExpectWalkerMatches<2>(chain.root, "chain " + what);
        ExpectWalkerMatches<8>(chain.root, "chain " + what);
        ExpectWalkerMatches<detail::kWayBackSize>(chain.root, "chain " + what);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// ForEach

template <typename Walk>
Sequence ForEachOf(Walk walk) {
  Sequence out;
  ForEach(walk, [&out](auto& node) { out.push_back(&node); });
  return out;
}

TEST(ForEachTest, EveryOrderConstAndNotFromEveryTop) {
  Tree tree;
  BuildSearchTree(tree, 300, 7);
  const Tree& const_tree = tree;
  std::vector<Node*> tops{nullptr};
  for (auto& node : PreOrder(tree)) tops.push_back(&node);
  for (Node* top : tops) {
    const std::string what = top == nullptr ? "none" : std::to_string(top->value);
    EXPECT_EQ(ForEachOf(PreOrder(top)), Reference(Order::kPre, top)) << what;
    EXPECT_EQ(ForEachOf(InOrder(top)), Reference(Order::kIn, top)) << what;
    EXPECT_EQ(ForEachOf(PostOrder(top)), Reference(Order::kPost, top)) << what;
    const Node* const_top = top;
    EXPECT_EQ(ForEachOf(PreOrder(const_top)), Reference(Order::kPre, top)) << what;
    EXPECT_EQ(ForEachOf(InOrder(const_top)), Reference(Order::kIn, top)) << what;
    EXPECT_EQ(ForEachOf(PostOrder(const_top)), Reference(Order::kPost, top)) << what;
  }
  EXPECT_EQ(ForEachOf(PreOrder(tree)), Reference(Order::kPre, tree.root));
  EXPECT_EQ(ForEachOf(InOrder(const_tree)), Reference(Order::kIn, tree.root));
  EXPECT_EQ(ForEachOf(PostOrder(const_tree)), Reference(Order::kPost, tree.root));
  Tree empty;
  EXPECT_TRUE(ForEachOf(InOrder(empty)).empty());
}

// A function object that counts its calls, to see ForEach hand it back.
struct Counter {
  void operator()(const Node& node) {
    ++calls;
    sum += node.value;
  }
  int calls = 0;
  std::int64_t sum = 0;
};

TEST(ForEachTest, ReturnsTheFunctionAndLetsItChangeValues) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kComplete, 15);
  const Counter counted = ForEach(PostOrder(std::as_const(tree)), Counter{});
  EXPECT_EQ(counted.calls, 15);
  EXPECT_EQ(counted.sum, 15 * 14 / 2);

  // Values change through a mutable walk, of a subtree only.
  Node* const left = tree.root->left;
  std::int32_t step = 0;
  ForEach(InOrder(left), [&step](Node& node) { node.value = 1000 + step++; });
  std::vector<std::int32_t> values;
  for (const auto& node : InOrder(std::as_const(tree))) values.push_back(node.value);
  EXPECT_EQ(values, (std::vector<std::int32_t>{1000, 1001, 1002, 1003, 1004, 1005, 1006, 0, 11, 5,
                                               12, 2, 13, 6, 14}));
  EXPECT_TRUE(tree.Verify());
}

// ---------------------------------------------------------------------------
// Walks held while a rotation or Extract moves their node. The rule
// (traversal.h): a step climbs no higher than the walk's top, and a step
// from a node with no parent ends the walk. So from a node below the top
// the walk goes on in the top's subtree; from any other node it goes on in
// the tree the node is now in and ends at that tree's top.

enum class Change { kRotateLeftAtRoot, kRotateRightAtRoot, kExtractAtIterator, kExtractAncestor };
constexpr Change kChanges[] = {Change::kRotateLeftAtRoot, Change::kRotateRightAtRoot,
                               Change::kExtractAtIterator, Change::kExtractAncestor};

const char* Name(Change change) {
  switch (change) {
    case Change::kRotateLeftAtRoot:
      return "RotateLeft(root)";
    case Change::kRotateRightAtRoot:
      return "RotateRight(root)";
    case Change::kExtractAtIterator:
      return "Extract(node)";
    case Change::kExtractAncestor:
      return "Extract(parent)";
  }
  return "?";
}

bool Below(const Node* node, const Node* top) {
  for (; node != nullptr; node = node->parent) {
    if (node == top) return true;
  }
  return false;
}

// The rest of the walk after `node`, by the rule, step by step on the links
// as they now are: the next node in the order of the top's subtree when the
// node is in it, otherwise in the order of the whole tree the node is in.
Sequence ExpectedRest(Order order, const Node* node, const Node* top) {
  Sequence rest;
  for (const Node* at = node; rest.size() < 64;) {
    const Node* within = top;
    if (!Below(at, top)) {
      within = at;
      while (within->parent != nullptr) within = within->parent;
    }
    const Sequence all = Reference(order, within);
    const auto next = std::find(all.begin(), all.end(), at) + 1;
    if (next == all.end()) break;
    at = *next;
    rest.push_back(at);
  }
  return rest;
}

template <typename Walk>
Sequence RestAfterChange(Walk walk, std::size_t position, Tree& tree, Change change,
                         std::optional<Tree>& cut) {
  auto it = walk.begin();
  for (std::size_t i = 0; i < position; ++i) ++it;
  Node* const node = &*it;
  switch (change) {
    case Change::kRotateLeftAtRoot:
      EXPECT_TRUE(tree.RotateLeft(tree.root));
      break;
    case Change::kRotateRightAtRoot:
      EXPECT_TRUE(tree.RotateRight(tree.root));
      break;
    case Change::kExtractAtIterator:
      cut.emplace(tree.Extract(node));
      break;
    case Change::kExtractAncestor:
      // The root has no ancestor: Extract of the whole tree instead.
      cut.emplace(tree.Extract(node->parent != nullptr ? node->parent : node));
      break;
  }
  Sequence rest;
  // Bounded, so that a walk that never ends fails instead of hanging.
  for (++it; it != walk.end() && rest.size() < 64; ++it) rest.push_back(&*it);
  return rest;
}

class WalkAcrossChangeTest : public testing::TestWithParam<std::tuple<Order, Change>> {};

TEST_P(WalkAcrossChangeTest, EveryPositionGoesOnByTheRuleOrEnds) {
  const auto [order, change] = GetParam();
  constexpr std::size_t kNodes = 7;
  int ended = 0;
  for (std::size_t position = 0; position < kNodes; ++position) {
    Tree tree;
    tree_shapes::Build(tree, Shape::kComplete, kNodes);
    const Node* const top = tree.root;
    const Sequence before = Reference(order, tree.root);
    const Node* const node = before[position];
    std::optional<Tree> cut;
    Sequence rest;
    switch (order) {
      case Order::kPre:
        rest = RestAfterChange(PreOrder(tree), position, tree, change, cut);
        break;
      case Order::kIn:
        rest = RestAfterChange(InOrder(tree), position, tree, change, cut);
        break;
      case Order::kPost:
        rest = RestAfterChange(PostOrder(tree), position, tree, change, cut);
        break;
    }
    EXPECT_EQ(rest, ExpectedRest(order, node, top)) << "at node " << node->value;
    if (cut.has_value() && !Below(top, cut->root)) {
      // The walk stayed in the cut subtree.
      for (const Node* visited : rest) EXPECT_TRUE(Below(visited, cut->root)) << visited->value;
    }
    ended += rest.empty() ? 1 : 0;
    EXPECT_TRUE(tree.Verify());
    if (cut.has_value()) {
      EXPECT_TRUE(cut->Verify());
    }
  }
  // Not every row ends at once: the walks go on after the change, except
  // a post-order walk on a node cut out, which was its subtree's last.
  if (order != Order::kPost || change != Change::kExtractAtIterator) {
    EXPECT_LT(ended, static_cast<int>(kNodes));
  } else {
    EXPECT_EQ(ended, static_cast<int>(kNodes));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WalkAcrossChangeTest,
                         testing::Combine(testing::ValuesIn(kOrders), testing::ValuesIn(kChanges)),
                         [](const testing::TestParamInfo<std::tuple<Order, Change>>& info) {
                           std::string name = std::string(Name(std::get<0>(info.param))) + "_" +
                                              Name(std::get<1>(info.param));
                           name.erase(std::remove_if(name.begin(), name.end(),
                                                     [](char c) { return c == '(' || c == ')'; }),
                                      name.end());
                           return name;
                         });

// ---------------------------------------------------------------------------
// Ten-million-node chains on a 256 KiB thread stack: every whole-tree
// operation, with a stack that a recursion a few thousand levels deep would
// overflow.

#if defined(TESTS_HAVE_SMALL_STACK)

constexpr std::int32_t kDeep = 10'000'000;

class DeepWalkerTest : public testing::TestWithParam<Shape> {};

TEST_P(DeepWalkerTest, EveryWholeTreeOperationOnASmallStack) {
  const Shape shape = GetParam();
  std::int64_t visits[3] = {0, 0, 0};
  std::int32_t size = 0;
  std::int32_t height = 0;
  bool verified = false;
  bool equal = false;
  bool copy_verified = false;
  std::int32_t copy_count = 0;
  small_stack::Run([&] {
    Tree tree;
    tree_shapes::Build(tree, shape, kDeep);
    ForEach(PreOrder(std::as_const(tree)), [&](const Node&) { ++visits[0]; });
    ForEach(InOrder(tree), [&](Node&) { ++visits[1]; });
    ForEach(PostOrder(std::as_const(tree)), [&](const Node&) { ++visits[2]; });
    size = binary_tree::SubtreeSize(static_cast<const Node*>(tree.root));
    height = binary_tree::Height(static_cast<const Node*>(tree.root));
    verified = tree.Verify();
    {
      const Tree copy = tree;
      equal = copy == tree;
      copy_verified = copy.Verify();
      copy_count = copy.count;
    }
    EXPECT_TRUE(tree.Remove(tree.root));
  });
  for (const std::int64_t count : visits) EXPECT_EQ(count, kDeep);
  EXPECT_EQ(size, kDeep);
  EXPECT_EQ(height, kDeep - 1);
  EXPECT_TRUE(verified);
  EXPECT_TRUE(equal);
  EXPECT_TRUE(copy_verified);
  EXPECT_EQ(copy_count, kDeep);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepWalkerTest,
                         testing::Values(Shape::kLeftChain, Shape::kRightChain, Shape::kZigZag),
                         [](const testing::TestParamInfo<Shape>& info) {
                           return tree_shapes::Name(info.param);
                         });

#endif

}  // namespace
