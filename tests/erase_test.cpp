// Removal while walking: erase through each walk's iterator at every kind
// of position, node by node until the tree is empty, erase_if against a
// model on every shape, and empty(), size() and clear().
#include <binary_tree/binary_tree.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "alloc_hook.h"
#include "shapes_for.h"
#include "tree_shapes.h"

namespace {

using shapes_for::kAllShapes;
using tree_shapes::Shape;
using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;
using Nodes = std::vector<const Node*>;

using tree_shapes::Order;
using tree_shapes::Reference;

// The three walks, as types: erase is a template over the walk's iterator.
struct Pre {
  static constexpr Order kOrder = Order::kPre;
  static auto Walk(Tree& tree) { return PreOrder(tree); }
  static auto Walk(Node* top) { return PreOrder(top); }
};
struct In {
  static constexpr Order kOrder = Order::kIn;
  static auto Walk(Tree& tree) { return InOrder(tree); }
  static auto Walk(Node* top) { return InOrder(top); }
};
struct Post {
  static constexpr Order kOrder = Order::kPost;
  static auto Walk(Tree& tree) { return PostOrder(tree); }
  static auto Walk(Node* top) { return PostOrder(top); }
};

// What one erase must do, worked out from the model before it runs: the
// next node of the walk outside the removed subtree, the nodes released (in
// post-order), the count after and the new current.
struct Expected {
  const Node* next;
  Nodes released;
  std::int32_t count;
  const Node* current;
};

Expected Predict(Order order, const Node* top, const Node* node, std::int32_t count) {
  const Nodes walk = Reference(order, top);
  const Nodes subtree = Reference(Order::kPre, node);
  auto in_subtree = [&](const Node* n) {
    return std::find(subtree.begin(), subtree.end(), n) != subtree.end();
  };
  const auto at = std::find(walk.begin(), walk.end(), node);
  EXPECT_NE(at, walk.end());
  const auto next = std::find_if_not(at, walk.end(), in_subtree);
  return Expected{next == walk.end() ? nullptr : *next, Reference(Order::kPost, node),
                  count - static_cast<std::int32_t>(subtree.size()), node->parent};
}

// Erases at `it` and checks the result against the prediction. Returns the
// iterator erase gave.
template <typename Iterator>
Iterator EraseAndCheck(Order order, Tree& tree, const Node* top, Iterator it) {
  const Expected expected = Predict(order, top, &*it, tree.count);
  std::vector<const void*> released;
  Iterator after;
  {
    alloc_hook::ReleaseRecorder recorder;
    after = tree.erase(it);
    released = recorder.Released();
  }
  EXPECT_EQ(released, std::vector<const void*>(expected.released.begin(), expected.released.end()));
  EXPECT_EQ(tree.count, expected.count);
  EXPECT_EQ(tree.current, expected.current);
  EXPECT_TRUE(tree.Verify());
  if (expected.next == nullptr) {
    EXPECT_TRUE(after == Iterator());
  } else {
    EXPECT_FALSE(after == Iterator());
    if (!(after == Iterator())) {
      EXPECT_EQ(&*after, expected.next);
    }
  }
  return after;
}

template <typename Walk>
class EraseTest : public testing::Test {};
using Walks = testing::Types<Pre, In, Post>;
class WalkName {
 public:
  template <typename W>
  static std::string GetName(int) {
    if (W::kOrder == Order::kPre) return "PreOrder";
    if (W::kOrder == Order::kIn) return "InOrder";
    return "PostOrder";
  }
};
TYPED_TEST_SUITE(EraseTest, Walks, WalkName);

// The positions named in the walk's own order: its first node, the root, an
// inner node, a leaf and the last node;
// then every position in turn, each on a fresh tree.
TYPED_TEST(EraseTest, AtTheRootAnInnerNodeALeafAndTheLast) {
  using W = TypeParam;
  for (const Shape shape : kAllShapes) {
    if (shape == Shape::kEmpty) continue;
    SCOPED_TRACE(tree_shapes::Name(shape));
    auto position_of = [&](Tree& tree, const char* which) -> const Node* {
      const Nodes walk = Reference(W::kOrder, tree.root);
      if (std::string(which) == "root") return tree.root;
      if (std::string(which) == "last") return walk.back();
      for (const Node* n : walk) {
        const bool leaf = n->left == nullptr && n->right == nullptr;
        if (std::string(which) == "leaf" && leaf) return n;
        if (std::string(which) == "inner" && n != tree.root && !leaf) return n;
      }
      return nullptr;
    };
    for (const char* which : {"root", "inner", "leaf", "last"}) {
      SCOPED_TRACE(which);
      Tree tree;
      tree_shapes::Build(tree, shape, 31);
      const Node* target = position_of(tree, which);
      if (target == nullptr) continue;  // a one-node tree has no inner node
      auto walk = W::Walk(tree);
      auto it = walk.begin();
      while (&*it != target) ++it;
      auto after = EraseAndCheck(W::kOrder, tree, tree.root, it);
      // The walk goes on from there through what is left, as the model does.
      Nodes rest;
      for (; after != walk.end(); ++after) rest.push_back(&*after);
      const Nodes model = Reference(W::kOrder, tree.root);
      const auto from = std::find(model.begin(), model.end(), rest.empty() ? nullptr : rest[0]);
      EXPECT_EQ(rest, Nodes(from, model.end()));
    }
    for (std::int32_t k = 0;; ++k) {
      Tree tree;
      tree_shapes::Build(tree, shape, 31);
      if (k >= tree.count) break;
      SCOPED_TRACE(k);
      auto walk = W::Walk(tree);
      auto it = walk.begin();
      for (std::int32_t i = 0; i < k; ++i) ++it;
      const Node* const top = tree.root;
      EraseAndCheck(W::kOrder, tree, top, it);
    }
  }
}

// Every node erased one by one: each round walks the tree and erases the
// leaves it meets (one node each), until nothing is left. count, current
// and the next node are checked at every step.
TYPED_TEST(EraseTest, EveryNodeOneByOne) {
  using W = TypeParam;
  for (const Shape shape : kAllShapes) {
    SCOPED_TRACE(tree_shapes::Name(shape));
    const std::int64_t live = alloc_hook::Live();
    Tree tree;
    tree_shapes::Build(tree, shape, 40);
    std::int32_t steps = 0;
    while (tree.root != nullptr) {
      auto walk = W::Walk(tree);
      for (auto it = walk.begin(); it != walk.end();) {
        if (it->left == nullptr && it->right == nullptr) {
          it = EraseAndCheck(W::kOrder, tree, tree.root, it);
          ++steps;
        } else {
          ++it;
        }
      }
      ASSERT_LE(steps, 40);
    }
    EXPECT_EQ(steps, shape == Shape::kEmpty ? 0 : shape == Shape::kOne ? 1 : 40);
    EXPECT_EQ(tree.count, 0);
    EXPECT_EQ(tree.current, nullptr);
    EXPECT_EQ(alloc_hook::Live(), live);
  }
}

// The plain loop: erase wherever the walk stands. Post-order takes one node
// per step; pre-order takes the whole tree at its first step.
TYPED_TEST(EraseTest, EraseWhereverTheWalkStands) {
  using W = TypeParam;
  for (const Shape shape : kAllShapes) {
    SCOPED_TRACE(tree_shapes::Name(shape));
    Tree tree;
    tree_shapes::Build(tree, shape, 40);
    auto walk = W::Walk(tree);
    std::int32_t steps = 0;
    for (auto it = walk.begin(); it != walk.end(); ++steps) {
      it = EraseAndCheck(W::kOrder, tree, tree.root, it);
    }
    EXPECT_EQ(tree.root, nullptr);
    EXPECT_EQ(tree.count, 0);
    if (W::kOrder == Order::kPre) {
      EXPECT_EQ(steps, shape == Shape::kEmpty ? 0 : 1);
    }
    if (W::kOrder == Order::kPost) {
      EXPECT_EQ(steps, shape == Shape::kEmpty ? 0 : shape == Shape::kOne ? 1 : 40);
    }
  }
}

// A walk of a subtree: erase moves within it and ends at its top, never
// reaching the nodes outside.
TYPED_TEST(EraseTest, WithinASubtreeWalk) {
  using W = TypeParam;
  Tree tree;
  tree_shapes::Build(tree, Shape::kComplete, 31);
  Node* const top = tree.root->left;
  auto walk = W::Walk(top);
  std::int32_t steps = 0;
  for (auto it = walk.begin(); it != walk.end(); ++steps) {
    it = EraseAndCheck(W::kOrder, tree, top, it);
  }
  EXPECT_EQ(tree.root->left, nullptr);
  EXPECT_EQ(tree.count, 16);
  EXPECT_EQ(tree.current, tree.root);
  EXPECT_EQ(binary_tree::SubtreeSize(tree.root->right), 15);
  EXPECT_GE(steps, 1);
}

// ---------------------------------------------------------------------------
// erase_if: every maximal subtree whose top satisfies the predicate.

// The model: a pre-order recursion over a copy of the values, not descending
// below a removed top. Gives the nodes removed, the tops tested, and the
// remaining tree.
void ModelEraseWhere(const Node* node, std::int32_t modulus, std::vector<std::int32_t>& tested,
                     std::int32_t& removed, std::string& kept) {
  if (node == nullptr) return;
  tested.push_back(node->value);
  if (node->value % modulus == modulus - 1) {
    removed += shapes_for::SizeOf(node);
    return;
  }
  kept += std::to_string(node->value) + "(";
  ModelEraseWhere(node->left, modulus, tested, removed, kept);
  kept += ",";
  ModelEraseWhere(node->right, modulus, tested, removed, kept);
  kept += ")";
}

TEST(EraseIfTest, MatchesTheModelOnEveryShape) {
  for (const Shape shape : kAllShapes) {
    for (const std::int32_t modulus : {1, 2, 3, 7, 1000}) {
      SCOPED_TRACE(std::string(tree_shapes::Name(shape)) + " modulus " + std::to_string(modulus));
      Tree tree;
      tree_shapes::Build(tree, shape, 60);
      std::vector<std::int32_t> model_tested;
      std::int32_t model_removed = 0;
      std::string model_kept;
      ModelEraseWhere(tree.root, modulus, model_tested, model_removed, model_kept);
      const std::int32_t before = tree.count;
      Node* const current = tree.current;
      std::vector<std::int32_t> tested;
      tested.reserve(64);
      const std::int64_t live = alloc_hook::Live();
      const std::int64_t made = alloc_hook::Made();

      const auto removed = erase_if(tree, [&](const Node& node) {
        tested.push_back(node.value);
        return node.value % modulus == modulus - 1;
      });
      EXPECT_EQ(alloc_hook::Made(), made);  // nothing allocated
      static_assert(std::is_same_v<decltype(removed), const Tree::size_type>);
      EXPECT_EQ(removed, static_cast<Tree::size_type>(model_removed));
      EXPECT_EQ(tested, model_tested);
      EXPECT_EQ(tree_shapes::Describe(tree.root), model_kept);
      EXPECT_EQ(tree.count, before - model_removed);
      EXPECT_EQ(alloc_hook::Live(), live - model_removed);
      EXPECT_TRUE(tree.Verify());
      if (model_removed == 0) {
        EXPECT_EQ(tree.current, current);
      }
    }
  }
}

TEST(EraseIfTest, CurrentEndsOnTheParentOfTheLastTopRemoved) {
  Tree tree = shapes_for::Parse("0(1(3(,),4(,)),2(5(,),6(,)))");
  EXPECT_EQ(erase_if(tree, [](const Node& n) { return n.value == 3 || n.value == 5; }), 2U);
  ASSERT_NE(tree.current, nullptr);
  EXPECT_EQ(tree.current->value, 2);
  EXPECT_EQ(erase_if(tree, [](const Node& n) { return n.value == 0; }), 5U);
  EXPECT_EQ(tree.current, nullptr);
  EXPECT_EQ(tree.root, nullptr);
  EXPECT_EQ(erase_if(tree, [](const Node&) { return true; }), 0U);
}

// ---------------------------------------------------------------------------
// empty(), size(), clear().

TEST(BasicsTest, EmptySizeAndClear) {
  for (const Shape shape : kAllShapes) {
    SCOPED_TRACE(tree_shapes::Name(shape));
    Tree tree;
    tree_shapes::Build(tree, shape, 50);
    static_assert(std::is_same_v<decltype(tree.size()), Tree::size_type>);
    EXPECT_EQ(tree.size(), static_cast<std::size_t>(tree.count));
    EXPECT_EQ(tree.empty(), shape == Shape::kEmpty);
    tree.auxList2 = new binary_tree::LinkedList;
    tree.auxList2->Prepend(4);
    binary_tree::LinkedList* const list = tree.auxList2;

    std::vector<const void*> expected;
    tree_shapes::PostOrder(tree.root, expected);
    std::vector<const void*> released;
    const std::int64_t live = alloc_hook::Live();
    {
      alloc_hook::ReleaseRecorder recorder;
      tree.clear();
      released = recorder.Released();
    }
    EXPECT_EQ(released, expected);
    // Only the nodes went; the vector of releases is the one new block.
    EXPECT_EQ(alloc_hook::Live(), live - static_cast<std::int64_t>(expected.size()) +
                                      (released.capacity() > 0 ? 1 : 0));
    EXPECT_TRUE(tree.empty());
    EXPECT_EQ(tree.size(), 0U);
    EXPECT_EQ(tree.root, nullptr);
    EXPECT_EQ(tree.current, nullptr);
    EXPECT_EQ(tree.auxList2, list);
    EXPECT_TRUE(tree.Verify());
    ASSERT_NE(tree.auxList2->head, nullptr);
    EXPECT_EQ(tree.auxList2->head->item, 4);
    tree.clear();  // again: nothing to release
    EXPECT_TRUE(tree.Verify());
  }
}

// size_type is std::size_t, as for the standard containers; `count` stays
// the record's std::int32_t, and size() converts it whole, up to its maximum.
TEST(BasicsTest, SizeTypeIsTheStandardOne) {
  static_assert(std::is_same_v<Tree::size_type, std::size_t>);
  static_assert(std::is_same_v<decltype(Tree::count), std::int32_t>);
  Tree tree;
  tree_shapes::Build(tree, Shape::kComplete, 3);
  EXPECT_EQ(tree.size(), 3U);
  const std::int32_t real = tree.count;
  for (const std::int32_t count : {70'000, std::numeric_limits<std::int32_t>::max()}) {
    tree.count = count;  // by hand: size() only reads it
    EXPECT_EQ(tree.size(), static_cast<std::size_t>(count));
  }
  tree.count = real;
}

}  // namespace
