// Navigation from a node: Next and Prev against the in-order sequence, the
// in-order iterators walked backwards (from every node and from the end,
// with std::prev and reverse iterators), iterator_to on every node for every
// order and on every subtree's walk, Ancestors and LowestCommonAncestor
// against paths found from the root by recursion (nodes of two trees too),
// on every shape of the suite and on random trees; and Next/Prev loops over
// ten-million-node chains on a 256 KiB thread stack.
#include <binary_tree/binary_tree.h>
#include <binary_tree/navigation.h>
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

#include "shapes_for.h"
#include "small_stack.h"
#include "tree_shapes.h"

namespace {

using tree_shapes::Order;
using tree_shapes::Reference;
using tree_shapes::Shape;
using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;
using Nodes = std::vector<const Node*>;

// The path from `top` down to each node of its subtree, `top` first, found
// by recursion over the child links alone (never the parent links).
void PathsFrom(const Node* node, Nodes& path, std::vector<std::pair<const Node*, Nodes>>& out) {
  if (node == nullptr) return;
  path.push_back(node);
  out.emplace_back(node, path);
  PathsFrom(node->left, path, out);
  PathsFrom(node->right, path, out);
  path.pop_back();
}
std::vector<std::pair<const Node*, Nodes>> PathsFrom(const Node* top) {
  Nodes path;
  std::vector<std::pair<const Node*, Nodes>> out;
  PathsFrom(top, path, out);
  return out;
}

// The nodes of a walk from `it` to its end.
template <typename Iterator>
Nodes Rest(Iterator it, Iterator end) {
  Nodes out;
  for (; it != end; ++it) out.push_back(&*it);
  return out;
}

// The walk of `order` over the subtree below `top`, or over the whole tree.
template <typename Check>
void WithWalk(Order order, Node* top, const Check& check) {
  switch (order) {
    case Order::kPre:
      check(binary_tree::PreOrder(top));
      break;
    case Order::kIn:
      check(binary_tree::InOrder(top));
      break;
    case Order::kPost:
      check(binary_tree::PostOrder(top));
      break;
  }
}
template <typename Check>
void WithWalk(Order order, Tree& tree, const Check& check) {
  switch (order) {
    case Order::kPre:
      check(binary_tree::PreOrder(tree));
      break;
    case Order::kIn:
      check(binary_tree::InOrder(tree));
      break;
    case Order::kPost:
      check(binary_tree::PostOrder(std::as_const(tree)));
      break;
  }
}

// Every suite shape at sizes around the small cases, and random trees.
class NavigationTest : public testing::TestWithParam<std::tuple<Shape, std::int32_t>> {
 protected:
  void SetUp() override {
    const auto [shape, size] = GetParam();
    tree_shapes::Build(tree_, shape, size, static_cast<unsigned>(size) + 3);
    in_order_ = Reference(Order::kIn, tree_.root);
  }
  Tree tree_;
  Nodes in_order_;
};

TEST_P(NavigationTest, NextAndPrevFollowTheInOrderSequence) {
  const std::size_t n = in_order_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Node* const node = in_order_[i];
    Node* const mutable_node = const_cast<Node*>(node);
    const Node* const after = i + 1 < n ? in_order_[i + 1] : nullptr;
    const Node* const before = i > 0 ? in_order_[i - 1] : nullptr;
    EXPECT_EQ(binary_tree::Next(node), after) << i;
    EXPECT_EQ(binary_tree::Prev(node), before) << i;
    // A mutable node answers with mutable nodes.
    Node* const next = binary_tree::Next(mutable_node);
    Node* const prev = binary_tree::Prev(mutable_node);
    EXPECT_EQ(next, after) << i;
    EXPECT_EQ(prev, before) << i;
  }
  // Whole loops in both directions visit the sequence once each.
  if (n == 0) return;
  Nodes forward;
  for (const Node* node = in_order_.front(); node != nullptr; node = binary_tree::Next(node)) {
    forward.push_back(node);
  }
  EXPECT_EQ(forward, in_order_);
  Nodes backward;
  for (const Node* node = in_order_.back(); node != nullptr; node = binary_tree::Prev(node)) {
    backward.push_back(node);
  }
  EXPECT_EQ(backward, Nodes(in_order_.rbegin(), in_order_.rend()));
}

TEST_P(NavigationTest, InOrderIteratorsWalkBackwardsFromEveryPositionAndFromTheEnd) {
  const auto walk = binary_tree::InOrder(std::as_const(tree_));
  Nodes backward;
  const auto rend = std::make_reverse_iterator(walk.begin());
  for (auto it = std::make_reverse_iterator(walk.end()); it != rend; ++it) backward.push_back(&*it);
  EXPECT_EQ(backward, Nodes(in_order_.rbegin(), in_order_.rend()));
  if (in_order_.empty()) return;
  EXPECT_EQ(&*std::prev(walk.end()), in_order_.back());
  for (std::size_t i = 1; i < in_order_.size(); ++i) {
    auto it = walk.iterator_to(in_order_[i]);
    EXPECT_EQ(&*--it, in_order_[i - 1]) << i;
    auto post = walk.iterator_to(in_order_[i]);
    EXPECT_EQ(&*post--, in_order_[i]) << i;
    EXPECT_EQ(&*post, in_order_[i - 1]) << i;
    // Forward again from there, and back onto the last node from the end.
    EXPECT_EQ(&*++it, in_order_[i]) << i;
  }
  // The end reached by stepping forward also steps back onto the last node.
  auto last = walk.iterator_to(in_order_.back());
  ++last;
  ASSERT_TRUE(last == walk.end());
  EXPECT_EQ(&*--last, in_order_.back());
}

TEST_P(NavigationTest, EverySubtreesInOrderWalkRunsBackwardsWithinItself) {
  for (const Node* top_node : Reference(Order::kPre, tree_.root)) {
    Node* const top = const_cast<Node*>(top_node);
    const Nodes expected = Reference(Order::kIn, top);
    const auto walk = binary_tree::InOrder(top);
    Nodes backward;
    const auto begin = walk.begin();
    for (auto it = walk.end(); it != begin;) backward.push_back(&*--it);
    EXPECT_EQ(backward, Nodes(expected.rbegin(), expected.rend())) << top->value;
  }
}

TEST_P(NavigationTest, IteratorToStandsOnTheNodeInEveryOrderAndSubtree) {
  for (const Order order : tree_shapes::kOrders) {
    const Nodes sequence = Reference(order, tree_.root);
    // On the whole tree: the walk from the node is the rest of the sequence.
    WithWalk(order, tree_, [&](const auto& walk) {
      for (std::size_t i = 0; i < sequence.size(); ++i) {
        auto* const node = const_cast<std::remove_reference_t<decltype(*walk.begin())>*>(
            static_cast<const Node*>(sequence[i]));
        const auto it = walk.iterator_to(node);
        ASSERT_EQ(&*it, sequence[i]) << Name(order) << " " << i;
        if (sequence.size() <= 64 || i % 17 == 0) {
          EXPECT_EQ(Rest(it, walk.end()),
                    Nodes(sequence.begin() + static_cast<std::ptrdiff_t>(i), sequence.end()))
              << Name(order) << " " << i;
        }
      }
    });
    // On each subtree's walk: the iterator steps to the next node of that
    // subtree's order and ends at the subtree's last.
    for (const Node* top_node : Reference(Order::kPre, tree_.root)) {
      Node* const top = const_cast<Node*>(top_node);
      const Nodes below = Reference(order, top);
      WithWalk(order, top, [&](const auto& walk) {
        for (std::size_t i = 0; i < below.size(); ++i) {
          auto it = walk.iterator_to(const_cast<Node*>(below[i]));
          ASSERT_EQ(&*it, below[i]);
          ++it;
          if (i + 1 < below.size()) {
            EXPECT_EQ(&*it, below[i + 1]) << Name(order) << " below " << top->value;
          } else {
            EXPECT_TRUE(it == walk.end()) << Name(order) << " below " << top->value;
          }
        }
      });
    }
  }
}

// Ancestors and the lowest common ancestor against the paths from the root.
TEST_P(NavigationTest, AncestorsAndLowestCommonAncestorMatchThePathsFromTheRoot) {
  const auto paths = PathsFrom(tree_.root);
  for (const auto& [node, path] : paths) {
    Nodes ancestors;
    for (const Node& up : binary_tree::Ancestors(node)) ancestors.push_back(&up);
    EXPECT_EQ(ancestors, Nodes(path.rbegin() + 1, path.rend())) << node->value;
    EXPECT_EQ(binary_tree::Ancestors(node).empty(), path.size() == 1);
    // Mutable nodes give mutable ancestors.
    Node* const mutable_node = const_cast<Node*>(node);
    static_assert(std::is_same_v<decltype(*binary_tree::Ancestors(mutable_node).begin()), Node&>);
    EXPECT_EQ(std::distance(binary_tree::Ancestors(mutable_node).begin(),
                            binary_tree::Ancestors(mutable_node).end()),
              static_cast<std::ptrdiff_t>(path.size() - 1));
    // Post-increment steps as pre-increment does and gives the node it
    // stood on; a copy walks on its own (a forward iterator).
    Nodes stepped;
    auto it = binary_tree::Ancestors(node).begin();
    const auto end = binary_tree::Ancestors(node).end();
    while (it != end) {
      const auto copy = it;
      const auto before = it++;
      EXPECT_TRUE(before == copy);
      stepped.push_back(&*before);
      EXPECT_TRUE(it == std::next(copy));
    }
    EXPECT_EQ(stepped, ancestors) << node->value;
  }
  // Every pair, or every pair with a sample of nodes on the larger trees.
  const std::size_t step = paths.size() > 80 ? paths.size() / 40 : 1;
  for (std::size_t i = 0; i < paths.size(); i += step) {
    for (std::size_t j = 0; j < paths.size(); ++j) {
      const Nodes& a = paths[i].second;
      const Nodes& b = paths[j].second;
      std::size_t common = 0;
      while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
      const Node* const expected = a[common - 1];
      EXPECT_EQ(binary_tree::LowestCommonAncestor(paths[i].first, paths[j].first), expected)
          << paths[i].first->value << " " << paths[j].first->value;
    }
  }
}

TEST_P(NavigationTest, NodesOfTwoTreesOrNoneHaveNoCommonAncestor) {
  if (tree_.root == nullptr) return;
  Tree other;
  tree_shapes::Build(other, std::get<0>(GetParam()), std::get<1>(GetParam()), 99);
  const Nodes mine = Reference(Order::kPost, tree_.root);
  const Nodes theirs = Reference(Order::kPre, other.root);
  for (std::size_t i = 0; i < std::min<std::size_t>(mine.size(), 30); ++i) {
    for (const Node* node : {theirs.front(), theirs.back(), theirs[theirs.size() / 2]}) {
      EXPECT_EQ(binary_tree::LowestCommonAncestor(mine[i], node), nullptr);
      EXPECT_EQ(binary_tree::LowestCommonAncestor(node, mine[i]), nullptr);
    }
    EXPECT_EQ(binary_tree::LowestCommonAncestor(mine[i], static_cast<const Node*>(nullptr)),
              nullptr);
    EXPECT_EQ(binary_tree::LowestCommonAncestor(static_cast<const Node*>(nullptr), mine[i]),
              nullptr);
  }
  // A subtree cut out by Extract is a tree of its own.
  Node* const cut_top = const_cast<Node*>(mine[mine.size() / 2]);
  if (cut_top == tree_.root) return;
  Node* const below = const_cast<Node*>(Reference(Order::kPost, cut_top).front());
  Node* const old_parent = cut_top->parent;
  const Tree cut = tree_.Extract(cut_top);
  EXPECT_EQ(binary_tree::LowestCommonAncestor(below, old_parent), nullptr);
  EXPECT_EQ(binary_tree::LowestCommonAncestor(below, cut_top), cut_top);
  EXPECT_EQ(cut.count, binary_tree::SubtreeSize(static_cast<const Node*>(cut_top)));
}

INSTANTIATE_TEST_SUITE_P(Shapes, NavigationTest,
                         testing::Combine(testing::ValuesIn(shapes_for::kAllShapes),
                                          testing::Values(1, 2, 3, 7, 100)),
                         [](const testing::TestParamInfo<NavigationTest::ParamType>& info) {
                           return std::string(tree_shapes::Name(std::get<0>(info.param))) +
                                  std::to_string(std::get<1>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(RandomTrees, NavigationTest,
                         testing::Combine(testing::Values(Shape::kRandom),
                                          testing::Values(20, 41, 64, 129, 300)),
                         [](const testing::TestParamInfo<NavigationTest::ParamType>& info) {
                           return "Random" + std::to_string(std::get<1>(info.param));
                         });

// The container's removal at an iterator, under the standard container's
// spelling (erase) or the tree's own (Erase), whichever it has.
template <typename AnyTree, typename Iterator>
auto EraseAt(AnyTree& tree, Iterator it, int) -> decltype(tree.erase(it)) {
  return tree.erase(it);
}
template <typename AnyTree, typename Iterator>
auto EraseAt(AnyTree& tree, Iterator it, long) -> decltype(tree.Erase(it)) {
  return tree.Erase(it);
}

// iterator_to hands Erase its position: the node goes with its subtree and
// the walk goes on after it, in every order.
TEST(IteratorToTest, ErasesTheNodeAWalkStandsOnAndWalksOn) {
  for (const Order order : tree_shapes::kOrders) {
    Tree tree;
    tree_shapes::Build(tree, Shape::kComplete, 15);
    Node* const node = tree.root->left;  // 1, with 3, 4, 7, 8, 9, 10 below
    const std::int32_t removed = binary_tree::SubtreeSize(static_cast<const Node*>(node));
    Nodes rest;
    for (const Node* n : Reference(order, tree.root)) {
      const Nodes below = Reference(Order::kPre, node);
      if (std::find(below.begin(), below.end(), n) == below.end()) rest.push_back(n);
    }
    const Nodes sequence = Reference(order, tree.root);
    // The nodes after the erased subtree in this order.
    const Nodes inside = Reference(order, node);
    const auto last_inside = std::find(sequence.begin(), sequence.end(), inside.back());
    const Nodes after(last_inside + 1, sequence.end());
    Nodes walked;
    switch (order) {
      case Order::kPre: {
        auto it = EraseAt(tree, PreOrder(tree).iterator_to(node), 0);
        walked = Rest(it, PreOrder(tree).end());
        break;
      }
      case Order::kIn: {
        auto it = EraseAt(tree, InOrder(tree).iterator_to(node), 0);
        walked = Rest(it, InOrder(tree).end());
        break;
      }
      case Order::kPost: {
        auto it = EraseAt(tree, PostOrder(tree).iterator_to(node), 0);
        walked = Rest(it, PostOrder(tree).end());
        break;
      }
    }
    EXPECT_EQ(walked, after) << Name(order);
    EXPECT_EQ(tree.count, 15 - removed) << Name(order);
    EXPECT_EQ(Reference(order, tree.root), rest) << Name(order);
    EXPECT_TRUE(tree.Verify());
  }
}

#if defined(TESTS_HAVE_SMALL_STACK)
constexpr std::int32_t kDeep = 10'000'000;

class DeepNavigationTest : public testing::TestWithParam<Shape> {};

TEST_P(DeepNavigationTest, NextAndPrevLoopsOnASmallStack) {
  std::int64_t forward = 0;
  std::int64_t backward = 0;
  std::int64_t reverse_walk = 0;
  std::int64_t ancestors = 0;
  bool meets_at_the_top_child = false;
  small_stack::Run([&] {
    Tree tree;
    tree_shapes::Build(tree, GetParam(), kDeep);
    const Node* first = &*InOrder(std::as_const(tree)).begin();
    const Node* last = &*std::prev(InOrder(std::as_const(tree)).end());
    for (const Node* node = first; node != nullptr; node = binary_tree::Next(node)) ++forward;
    for (const Node* node = last; node != nullptr; node = binary_tree::Prev(node)) ++backward;
    const auto walk = InOrder(tree);
    const auto begin = walk.begin();
    for (auto it = walk.end(); it != begin; --it) ++reverse_walk;
    // The deepest node of a chain is the last one made.
    const Node* deepest = tree.root;
    while (deepest->left != nullptr || deepest->right != nullptr) {
      deepest = deepest->left != nullptr ? deepest->left : deepest->right;
    }
    for (const Node& up : binary_tree::Ancestors(deepest)) ancestors += up.value >= 0 ? 1 : 0;
    const Node* const top_child = tree.root->left != nullptr ? tree.root->left : tree.root->right;
    meets_at_the_top_child = binary_tree::LowestCommonAncestor(deepest, top_child) == top_child;
  });
  EXPECT_EQ(forward, kDeep);
  EXPECT_EQ(backward, kDeep);
  EXPECT_EQ(reverse_walk, kDeep);
  EXPECT_EQ(ancestors, kDeep - 1);
  EXPECT_TRUE(meets_at_the_top_child);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepNavigationTest,
                         testing::Values(Shape::kLeftChain, Shape::kRightChain, Shape::kZigZag),
                         [](const testing::TestParamInfo<Shape>& info) {
                           return tree_shapes::Name(info.param);
                         });
#endif

}  // namespace
