// Key search, one-node removal and the balancing steps, each checked
// against a model (a std::multiset of the keys, a std::vector of the
// in-order values) and Verify after every step.
#include <binary_tree/balance.h>
#include <binary_tree/binary_tree.h>
#include <binary_tree/search.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <new>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "alloc_hook.h"
#include "small_stack.h"
#include "summary_policies.h"
#include "tree_shapes.h"

namespace {

using binary_tree::OrderStatistics;
using tree_shapes::Shape;
using Counted =
    binary_tree::BinaryTree<std::int32_t, std::allocator<std::int32_t>, OrderStatistics>;
// Sums and heights: a rebuild changes the heights above it, not the sums.
using Summed =
    binary_tree::BinaryTree<std::int32_t, std::allocator<std::int32_t>,
                            binary_tree::Summaries<summary_policies::SumMax, binary_tree::Heights>>;
using Plain = binary_tree::BinaryTree<std::int32_t>;
using Heighted =
    binary_tree::BinaryTree<std::int32_t, std::allocator<std::int32_t>, binary_tree::Heights>;
using CountedAndHeighted =
    binary_tree::BinaryTree<std::int32_t, std::allocator<std::int32_t>,
                            binary_tree::Summaries<OrderStatistics, binary_tree::Heights>>;

// Flattens a tree into its values in in-order sequence, duplicates included, so a whole tree
// compares with one == against a std::vector or a copied std::multiset.
template <typename Tree>
std::vector<std::int32_t> Values(const Tree& tree) {
  std::vector<std::int32_t> out;
  for (const auto& node : binary_tree::InOrder(tree)) out.push_back(node.value);
  return out;
}
// Records which node stands at each in-order position. Equal lists before and after an operation
// show that it relinked the existing nodes instead of reallocating them or copying values between
// them. The pointers are void so that the list has one type for every tree type.
template <typename Tree>
std::vector<const void*> Addresses(const Tree& tree) {
  std::vector<const void*> out;
  for (const auto& node : binary_tree::InOrder(tree)) out.push_back(&node);
  return out;
}
// Height in edges of the lowest binary tree that holds n nodes, found as the fewest levels whose
// capacity 2^levels - 1 reaches n. For n = 7 three levels suffice and the result is 2; n = 8 needs
// a fourth and gives 3; n = 0 gives -1. The shift is 64-bit because n close to the int32 maximum
// needs 2^31.
std::int32_t MinimalHeight(std::int32_t n) {
  std::int32_t levels = 0;
  while ((std::int64_t{1} << levels) - 1 < n) ++levels;
  return levels - 1;
}

// ----- Key search -------------------------------------------------------------

// A record searched by a key of another type through a transparent comparison.
struct Entry {
  std::int32_t key;
  // Holds the insertion index as text. ByKey ignores it, so entries with the same key are
  // equivalent whatever their names.
  std::string name;
};
// Orders entries by key and also accepts a bare key on either side, so a search can ask both "is
// this entry before the key" and "is the key before this entry" without building an Entry.
struct ByKey {
  using is_transparent = void;
  bool operator()(const Entry& a, const Entry& b) const { return a.key < b.key; }
  bool operator()(const Entry& a, std::int32_t k) const { return a.key < k; }
  bool operator()(std::int32_t k, const Entry& a) const { return k < a.key; }
};

// Compares LowerBound, UpperBound and Find with the multiset for each probe key. With 200
// insertions over 40 possible keys, repeats are certain, which is what gives the "first of its
// equal keys" checks something to tell apart.
TEST(SearchTest, BoundsAndFindAgreeWithMultisetOnEveryKey) {
  std::mt19937 random(3);
  for (const std::int32_t n : {0, 1, 2, 7, 200}) {
    binary_tree::BinaryTree<Entry> tree;
    std::multiset<std::int32_t> model;
    for (std::int32_t i = 0; i < n; ++i) {
      const auto key = static_cast<std::int32_t>(random() % 40) * 2;  // even keys, repeated
      binary_tree::InsertSorted(tree, Entry{key, std::to_string(i)}, ByKey{});
      model.insert(key);
    }
    // The const reference selects the const overloads, whose results must match those of the
    // mutable ones.
    const auto& shown = tree;
    // Stored keys lie in 0..78 and are even. Odd probes therefore fall between keys, where both
    // bounds meet; -1 lies below every key, and 79 to 81 lie above them all, where both bounds
    // must be null.
    for (std::int32_t key = -1; key <= 81; ++key) {
      const auto lower = model.lower_bound(key);
      const auto upper = model.upper_bound(key);
      auto* const found = binary_tree::LowerBound(tree, key, ByKey{});
      const auto* const shown_found = binary_tree::LowerBound(shown, key, ByKey{});
      EXPECT_EQ(found, shown_found);
      // An ASSERT, because a mismatch here would let the code below dereference the model's end
      // iterator.
      ASSERT_EQ(found == nullptr, lower == model.end()) << key;
      if (found != nullptr) {
        EXPECT_EQ(found->value.key, *lower);
        // The first of its equal keys.
        EXPECT_TRUE(binary_tree::Prev(found) == nullptr ||
                    binary_tree::Prev(found)->value.key < found->value.key);
      }
      const auto* const above = binary_tree::UpperBound(shown, key, ByKey{});
      ASSERT_EQ(above == nullptr, upper == model.end()) << key;
      if (above != nullptr) {
        EXPECT_EQ(above->value.key, *upper);
        // A predecessor no greater than the key proves that this is the first greater node, not
        // just some greater one.
        EXPECT_TRUE(binary_tree::Prev(above) == nullptr ||
                    binary_tree::Prev(above)->value.key <= key);
      }
      const auto* const equal = binary_tree::Find(shown, key, ByKey{});
      EXPECT_EQ(equal != nullptr, model.count(key) != 0) << key;
      if (equal != nullptr) {
        EXPECT_EQ(equal, shown_found);  // the first of the equal ones
      }
      EXPECT_EQ(binary_tree::Find(tree, key, ByKey{}), equal);
    }
    EXPECT_TRUE(binary_tree::IsSorted(tree, ByKey{}));
  }
}

// Equal neighbours count as sorted: putting 21 at position 20 gives 19, 21, 21 and passes. A 5 at
// position 0 is followed by 1, a 3 at position 49 follows 48, and a -1 at position 30 follows 29,
// so those three fail.
TEST(SearchTest, IsSortedFindsTheOneNodeOutOfOrder) {
  // Each case: a sorted tree of 0..n-1 with one value replaced.
  struct Case {
    Shape shape;
    std::int32_t position;  // in-order position changed, or -1 for none
    std::int32_t value;
    bool sorted;
  };
  for (const Case& c :
       {Case{Shape::kEmpty, -1, 0, true}, Case{Shape::kOne, -1, 0, true},
        Case{Shape::kRandom, -1, 0, true}, Case{Shape::kRandom, 0, 5, false},
        Case{Shape::kRandom, 49, 3, false}, Case{Shape::kRandom, 20, 21, true},
        Case{Shape::kLeftChain, 10, 10, true}, Case{Shape::kRightChain, 30, -1, false}}) {
    Plain tree;
    tree_shapes::Build(tree, c.shape, 50);
    std::int32_t i = 0;
    for (auto& node : binary_tree::InOrder(tree)) node.value = i++;
    // The second walk counts positions afresh. A position of -1 matches no index, so such a case
    // leaves the tree as numbered.
    i = 0;
    for (auto& node : binary_tree::InOrder(tree)) {
      if (i++ == c.position) node.value = c.value;
    }
    EXPECT_EQ(binary_tree::IsSorted(tree), c.sorted) << tree_shapes::Name(c.shape) << c.position;
    // The values still rise somewhere in each case with 50 nodes, so a descending order can hold
    // only for a tree of at most one node.
    EXPECT_EQ(binary_tree::IsSorted(tree, std::greater<>{}), tree.count <= 1)
        << tree_shapes::Name(c.shape);
  }
}

// ----- RemoveOne --------------------------------------------------------------

// 50(30(20(,25), 40), 70(60(55,), 80)): each case removes one node.
struct RemoveCase {
  const char* name;
  std::int32_t removed;
  // This is the removed node's parent if it had one: removing 70 ends on 50. For the root it is
  // the node that took its place: removing 50 ends on its successor 55.
  std::int32_t current;  // the value `current` ends on
};

// The insertion order fixes the shape. The parents 20 and 60 go in before 25 and 55, so 25 becomes
// the right child of 20 and 55 the left child of 60.
void BuildFixture(Counted& tree) {
  for (const std::int32_t v : {50, 30, 70, 20, 40, 60, 80, 25, 55}) {
    binary_tree::InsertSorted(tree, v);
  }
}

class RemoveOneTest : public testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveOneTest, KeepsOrderHandlesCountAndSummaries) {
  Counted tree;
  BuildFixture(tree);
  std::vector<std::int32_t> expected = Values(tree);
  // Taken before the removal, alongside the values. Erasing the same index from both lists means
  // that each surviving node must keep its address as well as its value; a removal that copied the
  // successor's value into the removed node would fail on the addresses.
  std::vector<const void*> handles = Addresses(tree);
  auto* const node = binary_tree::Find(tree, GetParam().removed);
  // The fixture's keys are distinct, so this index names exactly the removed node in both lists.
  const auto at =
      std::find(expected.begin(), expected.end(), GetParam().removed) - expected.begin();
  expected.erase(expected.begin() + at);
  handles.erase(handles.begin() + at);
  ASSERT_TRUE(tree.RemoveOne(node));
  EXPECT_EQ(Values(tree), expected);
  EXPECT_EQ(Addresses(tree), handles);
  EXPECT_EQ(tree.count, 8);
  ASSERT_NE(tree.current, nullptr);
  EXPECT_EQ(tree.current->value, GetParam().current);
  EXPECT_TRUE(tree.Verify());
}

INSTANTIATE_TEST_SUITE_P(Table, RemoveOneTest,
                         testing::Values(RemoveCase{"Leaf", 25, 20},
                                         RemoveCase{"OneChildRight", 20, 30},
                                         RemoveCase{"OneChildLeft", 60, 70},
                                         RemoveCase{"SuccessorIsTheRightChild", 30, 50},
                                         RemoveCase{"SuccessorDeeper", 50, 55},
                                         RemoveCase{"SuccessorDeeperInner", 70, 50}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RemoveOneTest, RootsAndRefusals) {
  Counted tree;
  EXPECT_FALSE(tree.RemoveOne(nullptr));
  ASSERT_TRUE(tree.CreateRoot(1));
  // NewNode makes a node without linking it, so the count stays at 1 and the test has to hand the
  // node back through DeleteNode.
  auto* const detached = tree.NewNode(9);
  EXPECT_FALSE(tree.RemoveOne(detached));  // neither root nor has a parent
  tree.DeleteNode(detached);
  EXPECT_EQ(tree.count, 1);
  ASSERT_TRUE(tree.InsertRight(tree.root, 2));
  ASSERT_TRUE(tree.RemoveOne(tree.root));  // a root with one child: the child is the root
  EXPECT_EQ(tree.root->value, 2);
  EXPECT_EQ(tree.current, tree.root);
  EXPECT_TRUE(tree.Verify());
  // Removing the last node must leave both root and current null, not pointing at the freed node.
  ASSERT_TRUE(tree.RemoveOne(tree.root));
  EXPECT_EQ(tree.root, nullptr);
  EXPECT_EQ(tree.current, nullptr);
  EXPECT_TRUE(tree.Verify());
}

// ----- Rebalance and Splay ----------------------------------------------------

class RebalanceTest : public testing::TestWithParam<Shape> {};

// The sizes sit on both sides of the powers of two, where the minimal height steps up: 3 nodes fit
// in height 1 but 4 need 2, and 1023 fit in height 9 but 1024 need 10.
TEST_P(RebalanceTest, MinimalHeightSameNodesSameOrder) {
  for (const std::int32_t n : {1, 2, 3, 4, 7, 8, 100, 1023, 1024}) {
    Summed tree;
    tree_shapes::BuildWith(
        tree, GetParam(), n, [](std::int32_t i) { return i; }, 5);
    const auto before = Addresses(tree);
    const auto values = Values(tree);
    auto* const current = tree.current;
    binary_tree::Rebalance(tree);
    EXPECT_EQ(Addresses(tree), before);
    EXPECT_EQ(Values(tree), values);
    EXPECT_EQ(tree.current, current);
    // Uses the tree's own count instead of n, since the empty and one-node shapes do not grow with
    // n.
    EXPECT_EQ(binary_tree::Height(tree.root), tree.root ? MinimalHeight(tree.count) : -1) << n;
    EXPECT_TRUE(tree.Verify());
  }
}

// First rebalances one child subtree of the root and checks its new height, then splays 50 random
// nodes in a row, each on the shape left by the one before.
TEST_P(RebalanceTest, SubtreeOnlyAndSplayToRoot) {
  Summed tree;
  tree_shapes::BuildWith(
      tree, GetParam(), 300, [](std::int32_t i) { return i; }, 9);
  const auto before = Addresses(tree);
  // An empty tree has no child to rebalance, and the random index below would take a remainder by
  // zero.
  if (tree.root == nullptr) return;
  auto* const below = tree.root->left != nullptr ? tree.root->left : tree.root->right;
  if (below != nullptr) {
    const std::int32_t size = binary_tree::SubtreeSize(below);
    // The rebuild may put another node on top of the subtree, so `below` need not be its root
    // afterwards. The root's child pointer still leads to whatever node is there, and its side has
    // to be chosen before the links change.
    auto** const slot = below == tree.root->left ? &tree.root->left : &tree.root->right;
    binary_tree::Rebalance(tree, below);
    EXPECT_EQ(binary_tree::Height(*slot), MinimalHeight(size));
    EXPECT_EQ(Addresses(tree), before);
    EXPECT_TRUE(tree.Verify());
  }
  std::mt19937 random(4);
  for (int i = 0; i < 50; ++i) {
    // The list holds const void pointers, so the node type is restored first and constness dropped
    // second. The list stays valid through all the rounds because a splay changes neither the
    // nodes nor their order.
    auto* const node = const_cast<Summed::Node*>(
        static_cast<const Summed::Node*>(before[random() % before.size()]));
    binary_tree::Splay(tree, node);
    ASSERT_EQ(tree.root, node);
    ASSERT_EQ(Addresses(tree), before);
    ASSERT_TRUE(tree.Verify());
  }
}

// The shape strings read value(left,right), with nothing written for a missing child. In the chain
// 3, 2, 1 the parent is rotated before the node, giving 1(,2(,3(,))); rotating 1 up twice would
// give 1(,3(2(,),)) instead. In the chain 4, 3, 2, 1 that double step lifts 1 above 2 and 3, then
// a single rotation passes 4 and hands it the subtree 2(,3(,)).
TEST(SplayTest, ZigZigAndZigZagShapes) {
  // Each case: a tree built by insertions in this order, the node splayed, and the shape after.
  struct Case {
    std::vector<std::int32_t> keys;
    std::int32_t splayed;
    const char* shape;
  };
  for (const Case& c : {Case{{3, 2, 1}, 1, "1(,2(,3(,)))"}, Case{{1, 2, 3}, 3, "3(2(1(,),),)"},
                        Case{{3, 1, 2}, 2, "2(1(,),3(,))"}, Case{{1, 3, 2}, 2, "2(1(,),3(,))"},
                        Case{{2, 1}, 1, "1(,2(,))"}, Case{{4, 3, 2, 1}, 1, "1(,4(2(,3(,)),))"}}) {
    Plain tree;
    for (const std::int32_t key : c.keys) binary_tree::InsertSorted(tree, key);
    binary_tree::Splay(tree, binary_tree::Find(tree, c.splayed));
    EXPECT_EQ(tree_shapes::Describe(tree.root), c.shape) << c.splayed;
    EXPECT_TRUE(tree.Verify());
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RebalanceTest,
                         testing::Values(Shape::kEmpty, Shape::kOne, Shape::kLeftChain,
                                         Shape::kRightChain, Shape::kZigZag, Shape::kComplete,
                                         Shape::kRandom),
                         [](const auto& info) { return tree_shapes::Name(info.param); });

// ----- InsertSorted and EraseSorted against std::multiset -----------------------

// Throws on the comparison after `countdown` more, when armed.
struct Thrower {
  // A pointer, so that copies of the comparison share one counter and the test can arm and disarm
  // it from outside.
  std::int64_t* countdown;
  bool operator()(std::int32_t a, std::int32_t b) const {
    // A negative counter is disarmed and left alone. Starting from 2, two comparisons pass and the
    // third throws, leaving -1, so the throw happens once per arming.
    if (*countdown >= 0 && (*countdown)-- == 0) throw std::runtime_error("comparison");
    return a < b;
  }
};

// Every node's children differ in height by at most one (the stored
// heights, which Verify has checked against the shape).
template <typename Tree>
bool MeetsAvl(const Tree& tree) {
  for (const auto& node : binary_tree::InOrder(tree)) {
    const std::int32_t tilt =
        binary_tree::detail::HeightOf(node.right) - binary_tree::detail::HeightOf(node.left);
    if (tilt < -1 || tilt > 1) return false;
  }
  return true;
}

// Runs 3000 random insertions and removals under one balance policy and compares the tree with the
// multiset after each completed step. Tree comes first among the template parameters so that a
// caller can name it while Balance is still deduced.
template <typename Tree = Counted, typename Balance>
void RunRandomSequence(Balance balance, std::uint32_t seed) {
  Tree tree;
  std::multiset<std::int32_t> model;
  std::mt19937 random(seed);
  std::int64_t countdown = -1;
  for (int step = 0; step < 3000; ++step) {
    const auto key = static_cast<std::int32_t>(random() % 500);
    const auto what = random() % 8;
    if (what < 4 || model.empty()) {
      // Every fourth insertion meets a failure: an allocation or a comparison.
      const bool fail = what == 0;
      // Inserting into an empty tree has no key to compare with, so a failure there is made an
      // allocation failure.
      const bool comparison = fail && random() % 2 == 0 && !model.empty();
      // Copied before the allocation hook is armed, since building this vector allocates as well.
      const auto before = Values(tree);
      // The throw comes on the first, second or third comparison. A shorter search may finish
      // before it, and then the insertion succeeds and enters the model like any other; an armed
      // allocation failure, by contrast, must throw.
      if (comparison) countdown = static_cast<std::int64_t>(random() % 3);
      if (fail && !comparison) alloc_hook::FailAfter(0);
      try {
        auto* const node = binary_tree::InsertSorted(tree, key, Thrower{&countdown}, balance);
        ASSERT_FALSE(fail && !comparison) << "the allocation did not fail";
        model.insert(key);
        ASSERT_EQ(node->value, key);
        ASSERT_EQ(tree.current, node);
        // After the equal keys: its successor is greater.
        const auto* const next = binary_tree::Next(node);
        ASSERT_TRUE(next == nullptr || next->value > key);
      } catch (const std::bad_alloc&) {
        ASSERT_TRUE(fail && !comparison);
        // A failed insertion must leave the contents as they were, and the checks after the branch
        // verify the structure too.
        ASSERT_EQ(Values(tree), before);
      } catch (const std::runtime_error&) {
        ASSERT_TRUE(comparison);
        ASSERT_EQ(Values(tree), before);
      }
      // Reached after success and after a caught failure alike. A comparison countdown that did
      // not run out would otherwise fire in a later insertion.
      alloc_hook::NeverFail();
      countdown = -1;
    } else {
      auto* const node = binary_tree::LowerBound(tree, key);
      auto it = model.lower_bound(key);
      ASSERT_EQ(node == nullptr, it == model.end());
      // The key lies above everything stored, so there is nothing to erase and the step ends
      // unchanged.
      if (node == nullptr) continue;
      ASSERT_EQ(node->value, *it);
      // `current` ends on the former parent, or on the node that took the root's place.
      auto* const in_place = node->left != nullptr && node->right != nullptr
                                 ? binary_tree::Next(node)
                                 : (node->left != nullptr ? node->left : node->right);
      // Worked out before the erase, while the node's links can still be read. A root that is the
      // last node has no replacement, so the expected value is null. The balancing that follows
      // the removal must not move `current` either.
      auto* const current = node->parent != nullptr ? node->parent : in_place;
      ASSERT_TRUE(binary_tree::EraseSorted(tree, node, balance));
      model.erase(it);
      ASSERT_EQ(tree.current, current);
    }
    ASSERT_EQ(Values(tree), std::vector<std::int32_t>(model.begin(), model.end())) << step;
    ASSERT_TRUE(tree.Verify()) << step;
    // The tilt limit is a promise of the AVL policy alone; the other policies are held to order
    // and Verify here.
    if constexpr (std::is_same_v<Balance, binary_tree::AvlBalance>) {
      ASSERT_TRUE(MeetsAvl(tree)) << step;
    }
  }
}

TEST(SortedStepTest, UnbalancedAgainstMultiset) { RunRandomSequence(binary_tree::kUnbalanced, 1); }
TEST(SortedStepTest, SplayAgainstMultiset) { RunRandomSequence(binary_tree::kSplay, 2); }

TEST(SortedStepTest, ScapegoatAgainstMultiset) { RunRandomSequence(binary_tree::kScapegoat, 3); }
// Names Heighted because MeetsAvl reads the stored heights, which the default Counted tree does
// not carry.
TEST(SortedStepTest, AvlOnHeightsAgainstMultiset) {
  RunRandomSequence<Heighted>(binary_tree::kAvl, 4);
}
TEST(SortedStepTest, AvlOnCountsAndHeightsAgainstMultiset) {
  RunRandomSequence<CountedAndHeighted>(binary_tree::kAvl, 5);
}
// Two summaries live in each node here, and Verify requires both to be right after every rebuild,
// whichever of them the policy consults.
TEST(SortedStepTest, ScapegoatOnCountsAndHeightsAgainstMultiset) {
  RunRandomSequence<CountedAndHeighted>(binary_tree::kScapegoat, 6);
}
TEST(SortedStepTest, UnbalancedOnHeightsAgainstMultiset) {
  RunRandomSequence<Heighted>(binary_tree::kUnbalanced, 8);
}
TEST(SortedStepTest, SplayOnHeightsAgainstMultiset) {
  RunRandomSequence<Heighted>(binary_tree::kSplay, 7);
}

// Drives the public rebalancing step by hand: the test links or removes a leaf itself, then calls
// AvlRebalanceUp from the lowest place whose subtree changed.
TEST(SortedStepTest, AvlRebalanceUpAfterTheUsersOwnChange) {
  // Leaves inserted with InsertLeft/InsertRight at their sorted place, and
  // leaves removed with RemoveOne; AvlRebalanceUp from the leaf or its parent.
  Heighted tree;
  std::multiset<std::int32_t> model;
  std::mt19937 random(12);
  ASSERT_TRUE(tree.CreateRoot(0));
  model.insert(0);
  for (int step = 0; step < 2000; ++step) {
    if (random() % 3 != 0) {
      const auto key = static_cast<std::int32_t>(random() % 1000);
      auto* node = tree.root;
      for (;;) {
        // A reference to the child link, so the loop stops with `node` as the parent of the free
        // place. Equal keys go right, which puts a new leaf after its equals; the insertion below
        // repeats the same comparison to pick the same side.
        auto*& next = key < node->value ? node->left : node->right;
        if (next == nullptr) break;
        node = next;
      }
      auto* const leaf =
          key < node->value ? tree.EmplaceLeft(node, key) : tree.EmplaceRight(node, key);
      model.insert(key);
      binary_tree::AvlRebalanceUp(tree, leaf);
    } else if (tree.count > 1) {
      auto* leaf = tree.root;
      while (leaf->left != nullptr || leaf->right != nullptr) {
        // Takes the single child where there is one and picks at random where there are two, so
        // the walk ends on a leaf.
        leaf = leaf->left != nullptr && (leaf->right == nullptr || random() % 2 == 0) ? leaf->left
                                                                                      : leaf->right;
      }
      // Read before RemoveOne destroys the leaf. Rebalancing starts here because this is the
      // lowest node whose height may have changed.
      auto* const parent = leaf->parent;
      // Erases through an iterator to drop one copy; erasing by value would drop every equal key.
      model.erase(model.find(leaf->value));
      ASSERT_TRUE(tree.RemoveOne(leaf));
      binary_tree::AvlRebalanceUp(tree, parent);
    }
    ASSERT_EQ(Values(tree), std::vector<std::int32_t>(model.begin(), model.end())) << step;
    ASSERT_TRUE(tree.Verify()) << step;
    ASSERT_TRUE(MeetsAvl(tree)) << step;
  }
  // The known AVL limit is about 1.44 * log2(n + 2), rounded up a little here. For 1000 nodes the
  // right side is about 14.5, so a height of 14 passes and 15 fails.
  EXPECT_LE(binary_tree::Height(tree.root), 1.45 * std::log2(tree.count + 2));
}

TEST(SortedStepTest, ScapegoatHeightBounds) {
  // Keys ascending, descending and at random; then half removed at random.
  for (const int order : {0, 1, 2}) {
    Counted tree;
    std::mt19937 random(6);
    for (std::int32_t i = 1; i <= 3000; ++i) {
      const std::int32_t key =
          order == 0 ? i : (order == 1 ? -i : static_cast<std::int32_t>(random() % 100000));
      binary_tree::InsertSorted(tree, key, std::less<>{}, binary_tree::kScapegoat);
      // The base 1.5 matches a weight limit of 2/3 per child: each step down keeps at most two
      // thirds of the nodes. For 3000 nodes the logarithm is about 19.7, so the bound is 20, while
      // ascending keys without balancing would form a chain of height 2999.
      const double bound = std::floor(std::log(double(tree.count)) / std::log(1.5)) + 1;
      ASSERT_LE(binary_tree::Height(tree.root), bound) << order << " " << i;
    }
    ASSERT_TRUE(tree.Verify());
    // From the low end, so that one side empties.
    while (tree.count > 1000) {
      const std::int32_t height = binary_tree::Height(tree.root);
      // Picks one of the ten lowest nodes, a valid position because more than 1000 remain.
      auto* const node = binary_tree::Select(tree, random() % 10);
      ASSERT_TRUE(binary_tree::EraseSorted(tree, node, binary_tree::kScapegoat));
      ASSERT_LE(binary_tree::Height(tree.root), height);
      // The root is an ancestor of every removal: never left heavier than 2/3 on one side.
      const std::int32_t heavier = std::max(binary_tree::SubtreeSize(tree.root->left),
                                            binary_tree::SubtreeSize(tree.root->right));
      // The 2/3 limit in whole numbers, free of rounding: with 1000 nodes left a side of 666
      // passes, since 1998 <= 2000, and 667 fails.
      ASSERT_LE(3 * heavier, 2 * tree.count);
    }
    ASSERT_TRUE(tree.Verify());
    EXPECT_TRUE(binary_tree::IsSorted(tree));
  }
}

TEST(SortedStepTest, SplayPutsTheInsertedNodeAndTheChangedPlaceAtTheRoot) {
  Counted tree;
  for (const std::int32_t v : {5, 3, 8, 1, 4}) {
    auto* const node = binary_tree::InsertSorted(tree, v, std::less<>{}, binary_tree::kSplay);
    EXPECT_EQ(tree.root, node);
  }
  // The first node in order has no left child: its parent is where the tree changes.
  for (int round = 0; round < 3; ++round) {
    auto* const first = &*binary_tree::InOrder(tree).begin();
    // The five insertions leave 4(1(,3),8(5,)). The first two rounds erase 1 and then 3, both
    // children of 4, so 4 stays at the root. The third erases 4 itself, now the root, and its
    // right child 8 takes over. Two nodes remain at the end, so the expected root is not null in
    // any round.
    auto* const lowest = first->parent != nullptr ? first->parent : first->right;
    ASSERT_TRUE(binary_tree::EraseSorted(tree, first, binary_tree::kSplay));
    EXPECT_EQ(tree.root, lowest);
  }
  EXPECT_TRUE(tree.Verify());
  EXPECT_FALSE(binary_tree::EraseSorted(tree, nullptr, binary_tree::kSplay));
}

// ----- Split and Join against a std::vector ------------------------------------

TEST(SplitJoinTest, SplitAtEveryKindOfPositionThenJoinBack) {
  // Position 0 sends everything to the right tree, 100 sends nothing, and 250 lies past the end
  // and must act like 100. Position 37 leaves 37 nodes on the left and 63 on the right.
  for (const std::int64_t k : {0, 1, 37, 99, 100, 250}) {
    Counted tree;
    tree_shapes::BuildWith(
        tree, Shape::kRandom, 100, [](std::int32_t i) { return i; }, 3);
    const auto values = Values(tree);
    const auto handles = Addresses(tree);
    Counted right = binary_tree::Split(tree, k);
    const auto cut = static_cast<std::ptrdiff_t>(std::min<std::int64_t>(k, 100));
    EXPECT_EQ(Values(tree), std::vector<std::int32_t>(values.begin(), values.begin() + cut)) << k;
    EXPECT_EQ(Values(right), std::vector<std::int32_t>(values.begin() + cut, values.end())) << k;
    EXPECT_EQ(tree.count + right.count, 100);
    EXPECT_EQ(tree.current, tree.root);
    EXPECT_EQ(right.current, right.root);
    EXPECT_TRUE(tree.Verify() && right.Verify()) << k;
    ASSERT_TRUE(binary_tree::Join(tree, std::move(right)));
    // Split and Join together must give back the very same nodes in the same order, not copies of
    // them.
    EXPECT_EQ(Addresses(tree), handles);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is checked
    EXPECT_EQ(right.root, nullptr);
    EXPECT_EQ(right.count, 0);
    EXPECT_EQ(tree.current, tree.root);
    EXPECT_TRUE(tree.Verify()) << k;
  }
}

TEST(SplitJoinTest, JoinWithAnEmptySideAndRefusals) {
  Counted left;
  Counted right;
  tree_shapes::BuildWith(right, Shape::kRightChain, 5, [](std::int32_t i) { return i; });
  ASSERT_TRUE(binary_tree::Join(left, std::move(right)));  // empty left takes right's tree
  EXPECT_EQ(Values(left), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
  // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is checked
  EXPECT_EQ(right.root, nullptr);
  ASSERT_TRUE(binary_tree::Join(left, Counted()));  // empty right: nothing changes
  EXPECT_EQ(left.count, 5);
  // Joining a tree with itself must be refused before anything is taken from it; the count below
  // confirms that.
  EXPECT_FALSE(binary_tree::Join(left, std::move(left)));
  // NOLINTNEXTLINE(bugprone-use-after-move): a refused Join takes nothing
  EXPECT_EQ(left.count, 5);
  EXPECT_TRUE(left.Verify());
  Counted none = binary_tree::Split(left, 5);
  EXPECT_EQ(none.root, nullptr);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(left.count, 5);
}

// Uses the tree as a sequence: values are step numbers placed at random positions, so they are not
// sorted and position alone identifies a node. Two thirds of the steps insert, so the sequence
// tends to grow.
TEST(SplitJoinTest, RandomCutsAndEditsAgainstAVector) {
  Counted tree;
  std::vector<std::int32_t> model;
  std::mt19937 random(8);
  for (std::int32_t step = 0; step < 2000; ++step) {
    const auto size = static_cast<std::uint32_t>(model.size());
    // The range includes size itself, so a cut can fall after the last element, which leaves
    // `rest` empty.
    const auto at = static_cast<std::int32_t>(random() % (size + 1));
    Counted rest = binary_tree::Split(tree, at);
    if (size == 0 || random() % 3 != 0) {
      // Insertion is two joins: a one-node tree goes onto the end of the left part, and the shared
      // Join below puts the right part back behind it.
      Counted middle;
      ASSERT_TRUE(middle.CreateRoot(step));
      ASSERT_TRUE(binary_tree::Join(tree, std::move(middle)));
      model.insert(model.begin() + at, step);
    } else if (rest.count > 0) {
      // Removal cuts twice. `rest` keeps just the element at `at`, and `after` takes what follows;
      // assigning `after` to `rest` then drops that one node. With an empty `rest` there is
      // nothing to remove, and the Join below restores the sequence.
      Counted after = binary_tree::Split(rest, 1);
      ASSERT_EQ(rest.count, 1);
      ASSERT_EQ(rest.root->value, model[static_cast<std::size_t>(at)]);
      model.erase(model.begin() + at);
      rest = std::move(after);
    }
    ASSERT_TRUE(binary_tree::Join(tree, std::move(rest)));
    ASSERT_EQ(Values(tree), model) << step;
    ASSERT_TRUE(tree.Verify()) << step;
  }
  // Splaying keeps the depth logarithmic on average: far below the count.
  EXPECT_LT(binary_tree::Height(tree.root), 100);
}

// ----- Misuse: a node of another tree ------------------------------------------

TEST(BalanceMisuseTest, NodeOfAnotherTreeIsRefusedInDebug) {
  if (!binary_tree::detail::kAssertions) GTEST_SKIP() << "the library's checks are off";
  // Pairs each misuse with the message expected when the process dies. The Split entry ignores its
  // node, because its misuse is the position.
  const std::vector<std::pair<const char*, std::function<void(Counted&, Counted::Node*)>>> cases{
      {"RemoveOne of a node outside this tree",
       [](Counted& t, Counted::Node* n) { static_cast<void>(t.RemoveOne(n)); }},
      {"EraseSorted of a node outside this tree",
       [](Counted& t, Counted::Node* n) { binary_tree::EraseSorted(t, n); }},
      {"Rebalance of a node outside this tree",
       [](Counted& t, Counted::Node* n) { binary_tree::Rebalance(t, n); }},
      {"Splay of a node outside this tree",
       [](Counted& t, Counted::Node* n) { binary_tree::Splay(t, n); }},
      {"Split at a negative position",
       [](Counted& t, Counted::Node*) { static_cast<void>(binary_tree::Split(t, -1)); }},
  };
  for (const auto& [message, action] : cases) {
    Counted tree;
    Counted other;
    BuildFixture(tree);
    // Both trees hold the same values in the same shape, so the foreign node cannot be told apart
    // by its key.
    BuildFixture(other);
    EXPECT_DEATH(action(tree, other.root->left), message);
  }
  // Kept out of the table because its actions take a Counted tree, while AvlRebalanceUp is
  // exercised on one that stores heights.
  Heighted tree;
  Heighted other;
  ASSERT_TRUE(tree.CreateRoot(1) && other.CreateRoot(2) && other.InsertLeft(other.root, 0));
  EXPECT_DEATH(binary_tree::AvlRebalanceUp(tree, other.root->left),
               "AvlRebalanceUp of a node outside this tree");
}

// ----- Ten-million-node chains on a small stack ----------------------------------

#if TESTS_HAVE_SMALL_STACK
class DeepBalanceTest : public testing::TestWithParam<Shape> {};

// A chain is as deep as its node count, so code that recursed once per level would need about ten
// million frames. Running the searches, the rebuild and Verify on a small stack shows that they do
// without such recursion.
TEST_P(DeepBalanceTest, RebalanceOfATenMillionChain) {
  constexpr std::int32_t kDeep = 10'000'000;
  Plain tree;
  tree_shapes::Build(tree, GetParam(), kDeep);
  // The chain's in-order values, made increasing.
  std::int32_t i = 0;
  for (auto& node : binary_tree::InOrder(tree)) node.value = i++;
  small_stack::Run([&] {
    EXPECT_TRUE(binary_tree::IsSorted(tree));
    binary_tree::Rebalance(tree);
    // 2^23 - 1 is below ten million and 2^24 - 1 is above it, so 24 levels are needed and the
    // expected height is 23.
    EXPECT_EQ(binary_tree::Height(tree.root), MinimalHeight(kDeep));
    EXPECT_TRUE(binary_tree::IsSorted(tree));
    // Values equal their in-order positions, so this key is present and the result can be
    // dereferenced.
    EXPECT_EQ(binary_tree::Find(tree, 1234567)->value, 1234567);
    EXPECT_TRUE(tree.Verify());
  });
}

INSTANTIATE_TEST_SUITE_P(Chains, DeepBalanceTest,
                         testing::Values(Shape::kLeftChain, Shape::kRightChain, Shape::kZigZag),
                         [](const auto& info) { return tree_shapes::Name(info.param); });
#endif

}  // namespace
