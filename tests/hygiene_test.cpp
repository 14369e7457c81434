// Interface details: navigation from const nodes, walks converting to const
// walks, the library's debug checks (each aborts, and none climbs the tree),
// and the refusals at the largest `count`.
#include <binary_tree/binary_tree.h>
#include <binary_tree/pmr.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory_resource>
#include <ostream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "alloc_hook.h"
#include "tree_shapes.h"

namespace {

using binary_tree::BinaryTree;
using tree_shapes::Describe;
using tree_shapes::Shape;
using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;
using Sequence = std::vector<const Node*>;

// ---------------------------------------------------------------------------
// Navigation: a const node in gives const nodes out, a mutable one mutable.

static_assert(std::is_same_v<decltype(std::declval<Tree&>().Parent(std::declval<Node*>())), Node*>);
static_assert(
    std::is_same_v<decltype(std::declval<Tree&>().LeftChild(std::declval<Node*>())), Node*>);
static_assert(
    std::is_same_v<decltype(std::declval<Tree&>().RightChild(std::declval<Node*>())), Node*>);
static_assert(
    std::is_same_v<decltype(std::declval<const Tree&>().Parent(std::declval<const Node*>())),
                   const Node*>);
static_assert(
    std::is_same_v<decltype(std::declval<const Tree&>().LeftChild(std::declval<const Node*>())),
                   const Node*>);
static_assert(
    std::is_same_v<decltype(std::declval<const Tree&>().RightChild(std::declval<const Node*>())),
                   const Node*>);

TEST(ConstNavigationTest, NodesOfAConstWalkNavigateWithoutACast) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kRandom, 40, 3);
  const Tree& view = tree;
  std::int32_t seen = 0;
  for (const Node& node : PreOrder(view)) {
    EXPECT_EQ(view.Parent(&node), node.parent) << node.value;
    EXPECT_EQ(view.LeftChild(&node), node.left) << node.value;
    EXPECT_EQ(view.RightChild(&node), node.right) << node.value;
    ++seen;
  }
  EXPECT_EQ(seen, tree.count);
}

// ---------------------------------------------------------------------------
// A walk over mutable nodes converts to the same walk over const nodes.

template <typename Walk, typename ConstWalk>
constexpr bool ConvertsOneWay() {
  return std::is_convertible_v<Walk, ConstWalk> && !std::is_convertible_v<ConstWalk, Walk> &&
         std::is_same_v<typename Walk::const_iterator, typename ConstWalk::iterator> &&
         std::is_same_v<decltype(*std::declval<Walk&>().cbegin()), const Node&> &&
         std::is_same_v<decltype(*std::declval<Walk&>().begin()), Node&>;
}
static_assert(ConvertsOneWay<binary_tree::PreOrderWalk<std::int32_t>,
                             binary_tree::ConstPreOrderWalk<std::int32_t>>());
static_assert(ConvertsOneWay<binary_tree::InOrderWalk<std::int32_t>,
                             binary_tree::ConstInOrderWalk<std::int32_t>>());
static_assert(ConvertsOneWay<binary_tree::PostOrderWalk<std::int32_t>,
                             binary_tree::ConstPostOrderWalk<std::int32_t>>());

template <typename Begin, typename End>
Sequence Collect(Begin it, End end) {
  Sequence out;
  for (; it != end; ++it) out.push_back(&*it);
  return out;
}

template <typename Walk>
Sequence Collect(const Walk& walk) {
  return Collect(walk.begin(), walk.end());
}

// One check per order, given the walk functions' overload sets as lambdas.
template <typename WalkOf>
void CheckConversions(const char* order, WalkOf walk_of) {
  SCOPED_TRACE(order);
  Tree tree;
  tree_shapes::Build(tree, Shape::kRandom, 30, 11);
  using Walk = decltype(walk_of(tree));
  using ConstWalk = decltype(walk_of(std::as_const(tree)));

  // A subtree walk keeps its top through the conversion.
  Node* const top = tree.root->left != nullptr ? tree.root->left : tree.root->right;
  ASSERT_NE(top, nullptr);
  const ConstWalk const_subtree = walk_of(top);
  EXPECT_EQ(Collect(const_subtree), Collect(walk_of(top)));
  EXPECT_LT(Collect(const_subtree).size(), static_cast<std::size_t>(tree.count));

  // A whole-tree walk still reads the container's root when walked.
  const Walk whole = walk_of(tree);
  const ConstWalk const_whole = whole;
  EXPECT_EQ(Collect(const_whole), Collect(whole));
  EXPECT_EQ(Collect(whole.cbegin(), whole.cend()), Collect(whole));
  EXPECT_TRUE(tree.CreateRoot(5));
  ASSERT_EQ(Collect(const_whole).size(), 1U);
  EXPECT_EQ(Collect(const_whole)[0]->value, 5);

  // An iterator converted at any position walks on to the walk's end, not
  // only through the subtree of the node it was on.
  EXPECT_TRUE(tree.Remove(tree.root));
  tree_shapes::Build(tree, Shape::kRandom, 30, 12);
  const Sequence all = Collect(whole);
  for (std::size_t k = 0; k < all.size(); ++k) {
    auto it = whole.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(k));
    const typename ConstWalk::iterator converted = it;
    ASSERT_EQ(Collect(converted, const_whole.end()), Sequence(all.begin() + k, all.end()))
        << "converted at position " << k;
  }
}

TEST(WalkConversionTest, ConstWalkOfTheSameNodes) {
  CheckConversions("PreOrder", [](auto&& source) { return PreOrder(source); });
  CheckConversions("InOrder", [](auto&& source) { return InOrder(source); });
  CheckConversions("PostOrder", [](auto&& source) { return PostOrder(source); });
}

// ---------------------------------------------------------------------------
// The debug checks: each aborts with its message when checks are on.

struct DeathCase {
  const char* name;
  std::function<void()> action;
  const char* message;

  friend void PrintTo(const DeathCase& c, std::ostream* out) { *out << c.name; }
};

class DebugCheckTest : public testing::TestWithParam<DeathCase> {};

TEST_P(DebugCheckTest, AbortsWithItsMessage) {
  if (!binary_tree::detail::kAssertions) GTEST_SKIP() << "the library's checks are off";
  EXPECT_DEATH(GetParam().action(), GetParam().message);
}

// A tree of three nodes and, beside it, a node that belongs to no tree.
struct Scene {
  Scene() { tree_shapes::Build(tree, Shape::kComplete, 3); }
  Tree tree;
  Node orphan{7};
  Node* none = nullptr;
  const Node* const_none = nullptr;
};

INSTANTIATE_TEST_SUITE_P(
    Checks, DebugCheckTest,
    testing::Values(DeathCase{"ParentOfNone",
                              [] {
                                Scene s;
                                (void)s.tree.Parent(s.none);
                              },
                              "Parent of no node"},
                    DeathCase{"ConstParentOfNone",
                              [] {
                                Scene s;
                                (void)s.tree.Parent(s.const_none);
                              },
                              "Parent of no node"},
                    DeathCase{"LeftChildOfNone",
                              [] {
                                Scene s;
                                (void)s.tree.LeftChild(s.none);
                              },
                              "LeftChild of no node"},
                    DeathCase{"ConstLeftChildOfNone",
                              [] {
                                Scene s;
                                (void)s.tree.LeftChild(s.const_none);
                              },
                              "LeftChild of no node"},
                    DeathCase{"RightChildOfNone",
                              [] {
                                Scene s;
                                (void)s.tree.RightChild(s.none);
                              },
                              "RightChild of no node"},
                    DeathCase{"ConstRightChildOfNone",
                              [] {
                                Scene s;
                                (void)s.tree.RightChild(s.const_none);
                              },
                              "RightChild of no node"},
                    DeathCase{"DepthOfNone",
                              [] {
                                Scene s;
                                (void)binary_tree::Depth(s.const_none);
                              },
                              "Depth of no node"},
                    DeathCase{"InsertBelowANodeOutsideTheTree",
                              [] {
                                Scene s;
                                EXPECT_TRUE(s.tree.InsertLeft(&s.orphan, 1));
                              },
                              "insertion below a node that is neither root nor has a parent"},
                    DeathCase{"EmplaceBelowANodeOutsideTheTree",
                              [] {
                                Scene s;
                                EXPECT_NE(s.tree.EmplaceRight(&s.orphan, 1), nullptr);
                              },
                              "insertion below a node that is neither root nor has a parent"},
                    DeathCase{"ExtractOfANodeItsParentDoesNotLinkTo",
                              [] {
                                Scene s;
                                s.orphan.parent = s.tree.root;
                                (void)s.tree.Extract(&s.orphan);
                              },
                              "Remove or Extract of a node its parent does not link to"},
                    DeathCase{"AttachBelowANodeOutsideTheTree",
                              [] {
                                Scene s;
                                Tree other;
                                EXPECT_TRUE(other.CreateRoot(1));
                                EXPECT_TRUE(s.tree.AttachLeft(&s.orphan, std::move(other)));
                              },
                              "Attach below a node that is neither root nor has a parent"},
                    DeathCase{"SwapOfUnequalAllocatorsThatDoNotPropagate",
                              [] {
                                std::pmr::monotonic_buffer_resource one;
                                std::pmr::monotonic_buffer_resource two;
                                binary_tree::pmr::BinaryTree<std::int32_t> a(&one);
                                binary_tree::pmr::BinaryTree<std::int32_t> b(&two);
                                a.swap(b);
                              },
                              "swap of containers with unequal allocators that do not propagate"},
                    DeathCase{"DereferenceOfTheEnd",
                              [] {
                                Scene s;
                                (void)*PreOrder(s.tree).end();
                              },
                              "dereference of a walk's end"},
                    DeathCase{"ArrowOfTheEnd",
                              [] {
                                Scene s;
                                (void)InOrder(s.tree).end()->value;
                              },
                              "dereference of a walk's end"},
                    DeathCase{"IncrementOfTheEnd",
                              [] {
                                Scene s;
                                auto it = PostOrder(s.tree).begin();
                                std::advance(it, 3);
                                ++it;
                              },
                              "increment past a walk's end"}),
    [](const testing::TestParamInfo<DeathCase>& info) { return info.param.name; });

// The checks BINARY_TREE_DEEP_ASSERTIONS adds: a node of another tree, whose
// own links are sound, handed to this container.
class ClimbingCheckTest : public testing::TestWithParam<DeathCase> {};

TEST_P(ClimbingCheckTest, AbortsWithItsMessage) {
  if (!binary_tree::detail::kDeepAssertions) GTEST_SKIP() << "the climbing checks are off";
  EXPECT_DEATH(GetParam().action(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, ClimbingCheckTest,
    testing::Values(DeathCase{"InsertBelowANodeOfAnotherTree",
                              [] {
                                Scene s;
                                Scene other;
                                EXPECT_TRUE(s.tree.InsertLeft(other.tree.root->left, 1));
                              },
                              "insertion below a node outside this tree"},
                    DeathCase{"RemoveOfANodeOfAnotherTree",
                              [] {
                                Scene s;
                                Scene other;
                                EXPECT_TRUE(s.tree.Remove(other.tree.root->right));
                              },
                              "Remove or Extract of a node outside this tree"},
                    DeathCase{"AttachBelowANodeOfAnotherTree",
                              [] {
                                Scene s;
                                Scene other;
                                Tree graft;
                                EXPECT_TRUE(graft.CreateRoot(1));
                                EXPECT_TRUE(
                                    s.tree.AttachRight(other.tree.root->left, std::move(graft)));
                              },
                              "Attach below a node outside this tree"}),
    [](const testing::TestParamInfo<DeathCase>& info) { return info.param.name; });

// The membership check inside operations climbs at most kMembershipClimb
// links (unless BINARY_TREE_DEEP_ASSERTIONS asks for the whole climb): with
// a parent link broken further up than that (which a climb to the root
// would refuse), each operation still does its work without aborting. That
// is what keeps them O(1). Attach is the exception: it climbs all the way.
TEST(DebugCheckTest, ChecksClimbNoFurtherThanTheirBound) {
  if (binary_tree::detail::kDeepAssertions) GTEST_SKIP() << "the climbing checks are on";
  constexpr std::int32_t kBound = binary_tree::detail::kMembershipClimb;
  constexpr std::int32_t kBroken = 10;                   // depth of the node that loses its parent
  constexpr std::int32_t kFirst = kBroken + kBound + 1;  // the shallowest node the checks pass
  Tree tree;
  tree_shapes::Build(tree, Shape::kLeftChain, kFirst + 10);  // values = depths
  auto at = [&tree](std::int32_t depth) {
    Node* node = tree.root;
    for (std::int32_t i = 0; i < depth; ++i) node = node->left;
    return node;
  };
  Node* const broken = at(kBroken);
  broken->parent = nullptr;  // its parent still links to it, but it no longer leads up

  EXPECT_TRUE(tree.Remove(at(kFirst + 9)));       // the lowest leaf
  EXPECT_TRUE(tree.InsertRight(at(kFirst), 70));  // below the shallowest passing node
  EXPECT_NE(tree.EmplaceRight(at(kFirst + 1), 71), nullptr);
  Tree cut = tree.Extract(at(kFirst + 8));
  EXPECT_EQ(cut.count, 1);
  EXPECT_TRUE(tree.RotateRight(at(kFirst + 2)));  // its left child takes its place
  const auto walk = PostOrder(at(kFirst + 5));
  const auto after = tree.erase(walk.begin());  // the subtree's lowest node
  EXPECT_EQ(after->value, kFirst + 6);
  // One link nearer, the climb reaches the parentless node and aborts.
  if (binary_tree::detail::kAssertions) {
    EXPECT_DEATH(static_cast<void>(tree.InsertRight(at(kFirst - 1), 72)),
                 "insertion below a node outside this tree");
  }

  broken->parent = at(kBroken - 1);
  EXPECT_EQ(tree.count, kFirst + 10 - 1 + 2 - 1 - 1);
  EXPECT_TRUE(tree.Verify());
}

// The remove-while-walking loop over a long right chain: every node is
// reached once and removed as a leaf. With a check that climbed to the root
// this loop would make half a million million steps in a checked build.
TEST(DebugCheckTest, RemovingEveryNodeOfAMillionChainWhileWalking) {
  if (binary_tree::detail::kDeepAssertions) GTEST_SKIP() << "the climbing checks cost the depth";
  constexpr std::int32_t kLength = 1'000'000;
  const std::int64_t live = alloc_hook::Live();
  Tree tree;
  tree_shapes::Build(tree, Shape::kRightChain, kLength);
  std::int32_t steps = 0;
  std::int32_t removed = 0;
  const auto walk = PostOrder(tree);
  for (auto it = walk.begin(); it != walk.end();) {
    Node& node = *it++;
    ++steps;
    removed += tree.Remove(&node) ? 1 : 0;
  }
  EXPECT_EQ(steps, kLength);
  EXPECT_EQ(removed, kLength);
  EXPECT_EQ(tree.root, nullptr);
  EXPECT_EQ(tree.count, 0);
  EXPECT_EQ(alloc_hook::Live(), live);
}

// ---------------------------------------------------------------------------
// A move between unequal allocators moves the values into new nodes and
// releases the source's: the source is then an empty, sound container, with
// no `current` left on a released node.

TEST(UnequalAllocatorMoveTest, SourceEndsEmptyWithNoCurrent) {
  using PmrTree = binary_tree::pmr::BinaryTree<std::int32_t>;
  std::pmr::unsynchronized_pool_resource one;
  std::pmr::unsynchronized_pool_resource two;
  const auto fill = [](PmrTree& tree) {
    EXPECT_TRUE(tree.CreateRoot(1));
    EXPECT_TRUE(tree.InsertLeft(tree.root, 2));
    EXPECT_TRUE(tree.InsertRight(tree.root, 3));  // `current` on the new node
  };

  PmrTree source(&one);
  fill(source);
  PmrTree moved(std::move(source), &two);
  EXPECT_EQ(moved.count, 3);
  EXPECT_EQ(moved.current, moved.root->right);
  EXPECT_EQ(source.root, nullptr);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(source.current, nullptr);
  EXPECT_EQ(source.count, 0);
  EXPECT_TRUE(source.Verify());  // NOLINT(clang-analyzer-cplusplus.Move)

  PmrTree other(&one);
  fill(other);
  moved = std::move(other);  // pmr allocators do not propagate on move assignment
  EXPECT_EQ(moved.count, 3);
  EXPECT_EQ(other.root, nullptr);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(other.current, nullptr);
  EXPECT_EQ(other.count, 0);
  EXPECT_TRUE(other.Verify());  // NOLINT(clang-analyzer-cplusplus.Move)
}

// ---------------------------------------------------------------------------
// `count` at its type's maximum: insertions throw, grafts are refused, and
// nothing changes.

using StringTree = BinaryTree<std::string>;
using StringNode = StringTree::Node;
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct InsertForm {
  const char* name;
  std::function<void(StringTree&, StringNode*, std::string&)> insert;

  friend void PrintTo(const InsertForm& f, std::ostream* out) { *out << f.name; }
};

class CountLimitTest : public testing::TestWithParam<InsertForm> {
 protected:
  // Two real nodes; `count` is then set by hand and put back at the end.
  void SetUp() override {
    EXPECT_TRUE(tree.CreateRoot("root"));
    EXPECT_TRUE(tree.InsertRight(tree.root, "leaf"));
    leaf = tree.current;
    tree.current = tree.root;
  }
  void TearDown() override {
    tree.count = SubtreeSize(tree.root);
    EXPECT_TRUE(tree.Verify());
  }
  StringTree tree;
  StringNode* leaf = nullptr;
};

TEST_P(CountLimitTest, InsertionAtTheMaximumThrowsAndChangesNothing) {
  tree.count = kMax;
  std::string value(40, 'v');  // long enough to own an allocation
  const std::int64_t live = alloc_hook::Live();
  EXPECT_THROW(GetParam().insert(tree, leaf, value), std::length_error);
  EXPECT_EQ(alloc_hook::Live(), live);  // no node kept
  EXPECT_EQ(value, std::string(40, 'v'));
  EXPECT_EQ(tree.count, kMax);
  EXPECT_EQ(tree.current, tree.root);
  EXPECT_EQ(leaf->left, nullptr);
  EXPECT_EQ(leaf->right, nullptr);
}

TEST_P(CountLimitTest, InsertionReachingTheMaximumSucceeds) {
  tree.count = kMax - 1;
  std::string value = "last";
  GetParam().insert(tree, leaf, value);
  EXPECT_EQ(tree.count, kMax);
  ASSERT_NE(tree.current, tree.root);
  EXPECT_EQ(tree.current->parent, leaf);
  EXPECT_EQ(tree.current->value, "last");
}

// Each form, given a node with both slots free and the value to insert.
void InsertLeftCopy(StringTree& t, StringNode* n, std::string& v) {
  EXPECT_TRUE(t.InsertLeft(n, v));
}
void InsertLeftMove(StringTree& t, StringNode* n, std::string& v) {
  EXPECT_TRUE(t.InsertLeft(n, std::move(v)));
}
void InsertRightCopy(StringTree& t, StringNode* n, std::string& v) {
  EXPECT_TRUE(t.InsertRight(n, v));
}
void InsertRightMove(StringTree& t, StringNode* n, std::string& v) {
  EXPECT_TRUE(t.InsertRight(n, std::move(v)));
}
void EmplaceLeftFromRange(StringTree& t, StringNode* n, std::string& v) {
  EXPECT_NE(t.EmplaceLeft(n, v.begin(), v.end()), nullptr);
}
void EmplaceRightFromSuffix(StringTree& t, StringNode* n, std::string& v) {
  EXPECT_NE(t.EmplaceRight(n, v, 0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Forms, CountLimitTest,
                         testing::Values(InsertForm{"InsertLeftCopy", InsertLeftCopy},
                                         InsertForm{"InsertLeftMove", InsertLeftMove},
                                         InsertForm{"InsertRightCopy", InsertRightCopy},
                                         InsertForm{"InsertRightMove", InsertRightMove},
                                         InsertForm{"EmplaceLeft", EmplaceLeftFromRange},
                                         InsertForm{"EmplaceRight", EmplaceRightFromSuffix}),
                         [](const testing::TestParamInfo<InsertForm>& info) {
                           return info.param.name;
                         });

// A graft whose sum would pass the maximum is refused with both containers
// as they were; one that reaches it exactly goes ahead.
TEST(CountLimitTest, AttachRefusesASumPastTheMaximum) {
  for (const bool left : {true, false}) {
    SCOPED_TRACE(left ? "AttachLeft" : "AttachRight");
    Tree tree;
    tree_shapes::Build(tree, Shape::kComplete, 3);
    Node* const leaf = tree.root->left;
    Tree other;
    tree_shapes::Build(other, Shape::kLeftChain, 2);
    Node* const other_root = other.root;
    Node* const other_current = other.current;
    const auto attach = [&](Tree&& from) {
      return left ? tree.AttachLeft(leaf, std::move(from))
                  : tree.AttachRight(leaf, std::move(from));
    };

    for (const std::int32_t count : {kMax, kMax - 1}) {
      tree.count = count;
      EXPECT_FALSE(attach(std::move(other))) << count;
      EXPECT_EQ(tree.count, count);
      EXPECT_EQ(tree.current, tree.root->right);
      EXPECT_EQ(leaf->left, nullptr);
      EXPECT_EQ(leaf->right, nullptr);
      EXPECT_EQ(other.root, other_root);  // NOLINT(bugprone-use-after-move)
      EXPECT_EQ(other.current, other_current);
      EXPECT_EQ(other.count, 2);
    }

    tree.count = kMax - 2;
    EXPECT_TRUE(attach(std::move(other)));
    EXPECT_EQ(tree.count, kMax);
    EXPECT_EQ(other.root, nullptr);  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(other.count, 0);
    tree.count = 5;
    EXPECT_TRUE(tree.Verify());
  }
}
}  // namespace
