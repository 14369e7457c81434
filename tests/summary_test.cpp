// Per-subtree summaries: every operation that changes links, checked against
// summaries recomputed by recursion after each step of random sequences
// (allocation failures injected where an operation allocates), Select and
// Rank against an in-order vector, the node types, and ten-million-node
// chains on a small stack.
#include <binary_tree/binary_tree.h>
#include <binary_tree/dot.h>
#include <binary_tree/pmr.h>
#include <binary_tree/serialize.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <new>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "alloc_hook.h"
#include "small_stack.h"
#include "summary_policies.h"
#include "tree_shapes.h"

namespace {

using binary_tree::BinaryTree;
using binary_tree::Heights;
using binary_tree::OrderStatistics;
using binary_tree::Summaries;
using binary_tree::SummaryNode;
using binary_tree::TreeNode;

using summary_policies::EraseAt;
using summary_policies::EraseWhere;
using summary_policies::PlainSumMin;
using summary_policies::SumMax;

template <typename Summary>
using TreeOf = BinaryTree<std::int32_t, std::allocator<std::int32_t>, Summary>;
using CountTree = TreeOf<OrderStatistics>;
using SumTree = TreeOf<SumMax>;
using HeightTree = TreeOf<Heights>;
using PlainSumTree = TreeOf<PlainSumMin>;
using Combined = Summaries<OrderStatistics, Heights, SumMax>;
using CombinedTree = TreeOf<Combined>;
// Both parts have Update: the combination climbs by it.
using Incremental = Summaries<OrderStatistics, summary_policies::Sum>;
using IncrementalTree = TreeOf<Incremental>;
// A Summaries of Summaries: its parts' parts are read as its own.
using Nested = Summaries<Summaries<OrderStatistics, Heights>, SumMax>;
using NestedTree = TreeOf<Nested>;
using PlainTree = BinaryTree<std::int32_t>;

// A tree without a policy keeps TreeNode<T>, whose layout is its four
// members and nothing else; a policy tree's node adds the summary.
struct PlainLayout {
  std::int32_t value;
  void* left;
  void* right;
  void* parent;
};
static_assert(std::is_same_v<PlainTree::Node, TreeNode<std::int32_t>>);
static_assert(std::is_same_v<
              BinaryTree<std::int32_t, std::allocator<std::int32_t>, binary_tree::NoSummary>::Node,
              TreeNode<std::int32_t>>);
static_assert(sizeof(TreeNode<std::int32_t>) == sizeof(PlainLayout));
static_assert(offsetof(TreeNode<std::int32_t>, left) == offsetof(PlainLayout, left));
static_assert(offsetof(TreeNode<std::int32_t>, parent) == offsetof(PlainLayout, parent));
static_assert(std::is_same_v<CountTree::Node, SummaryNode<std::int32_t, OrderStatistics>>);
static_assert(std::is_same_v<decltype(CountTree::Node::summary), std::int32_t>);
static_assert(sizeof(PlainTree) == sizeof(CountTree));

// The summary of `node` computed by recursion from the values alone.
template <typename Summary, typename N>
typename Summary::summary_type Recomputed(const N* node) {
  if (node->left == nullptr && node->right == nullptr) {
    return Summary::Summarize(node->value, nullptr, nullptr);
  }
  if (node->left == nullptr) {
    const auto right = Recomputed<Summary>(node->right);
    return Summary::Summarize(node->value, nullptr, &right);
  }
  const auto left = Recomputed<Summary>(node->left);
  if (node->right == nullptr) return Summary::Summarize(node->value, &left, nullptr);
  const auto right = Recomputed<Summary>(node->right);
  return Summary::Summarize(node->value, &left, &right);
}

template <typename N>
std::int32_t Size(const N* node) {
  return node == nullptr ? 0 : 1 + Size(node->left) + Size(node->right);
}

std::string Show(std::int32_t count) { return std::to_string(count); }
std::string Show(const SumMax::summary_type& summary) {
  return std::to_string(summary.sum) + "/" + std::to_string(summary.max);
}
std::string Show(const PlainSumMin::summary_type& summary) {
  return std::to_string(summary.sum) + "~" + std::to_string(summary.min);
}
template <typename... Policies>
std::string ShowParts(const typename Summaries<Policies...>::summary_type& summary) {
  return std::apply([](const auto&... part) { return ((Show(part) + ";") + ...); }, summary.parts);
}
std::string Show(const Combined::summary_type& summary) {
  return ShowParts<OrderStatistics, Heights, SumMax>(summary);
}
std::string Show(const Summaries<OrderStatistics, Heights>::summary_type& summary) {
  return ShowParts<OrderStatistics, Heights>(summary);
}
std::string Show(const Nested::summary_type& summary) {
  return Show(std::get<0>(summary.parts)) + Show(std::get<1>(summary.parts));
}
std::string Show(const Incremental::summary_type& summary) {
  return std::to_string(std::get<0>(summary.parts)) + ";" +
         std::to_string(std::get<1>(summary.parts));
}

// Equal summaries: by == where the policy's summary has it, else by Same.
template <typename Summary>
bool Same(const typename Summary::summary_type& a, const typename Summary::summary_type& b) {
  if constexpr (binary_tree::detail::kComparable<Summary>) {
    return a == b;
  } else {
    return Summary::Same(a, b);
  }
}

// Shape, values and summaries as text, by recursion.
template <typename N>
std::string Describe(const N* node) {
  if (node == nullptr) return "";
  return std::to_string(node->value) + "[" + Show(node->summary) + "](" + Describe(node->left) +
         "," + Describe(node->right) + ")";
}

// What a subtree's nodes must hold, computed from the values alone.
template <typename Summary>
struct Expected {
  typename Summary::summary_type summary;
  std::int32_t size;
  std::int32_t height;
};

// The subtree below `node` checked by recursion, each node once: its stored
// summary equals the recomputed one (for the counts, the subtree's size; for
// the heights, its height). The first disagreement goes to `why`.
template <typename Summary, typename N>
Expected<Summary> CheckBelow(const N* node, std::string& why) {
  std::optional<Expected<Summary>> left;
  std::optional<Expected<Summary>> right;
  if (node->left != nullptr) left.emplace(CheckBelow<Summary>(node->left, why));
  if (node->right != nullptr) right.emplace(CheckBelow<Summary>(node->right, why));
  Expected<Summary> out{Summary::Summarize(node->value, left ? &left->summary : nullptr,
                                           right ? &right->summary : nullptr),
                        1 + (left ? left->size : 0) + (right ? right->size : 0),
                        1 + std::max(left ? left->height : -1, right ? right->height : -1)};
  if (!why.empty()) return out;
  if (!Same<Summary>(node->summary, out.summary)) {
    why = "node " + std::to_string(node->value) + " holds " + Show(node->summary) + ", not " +
          Show(out.summary);
  } else if constexpr (binary_tree::detail::HasPart<Summary, OrderStatistics>) {
    if (binary_tree::detail::CountOf(node) != out.size) {
      why = "node " + std::to_string(node->value) + " counts " +
            std::to_string(binary_tree::detail::CountOf(node)) + " of " + std::to_string(out.size);
    }
  }
  if constexpr (binary_tree::detail::HasPart<Summary, Heights>) {
    if (why.empty() && binary_tree::detail::HeightOf(node) != out.height) {
      why = "node " + std::to_string(node->value) + " has height " +
            std::to_string(binary_tree::detail::HeightOf(node)) + ", not " +
            std::to_string(out.height);
    }
  }
  return out;
}

// Every stored summary equals the one recomputed from the values; Verify
// agrees where it compiles (a summary with ==).
template <typename Tree>
::testing::AssertionResult SummariesHold(const Tree& tree) {
  using Summary = typename Tree::summary_policy;
  if constexpr (binary_tree::detail::kComparable<Summary>) {
    if (!tree.Verify()) {
      std::ostringstream why;
      (void)tree.Verify(why);
      return ::testing::AssertionFailure() << "Verify: " << why.str();
    }
  }
  if (tree.root == nullptr) {
    if (tree.count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "count " << tree.count << " without a root";
  }
  std::string why;
  const Expected<Summary> whole = CheckBelow<Summary>(tree.root, why);
  if (!why.empty()) return ::testing::AssertionFailure() << why << " in " << Describe(tree.root);
  if (whole.size != tree.count) {
    return ::testing::AssertionFailure() << "count " << tree.count << " of " << whole.size;
  }
  return ::testing::AssertionSuccess();
}

template <typename Tree>
std::vector<typename Tree::Node*> Nodes(Tree& tree) {
  std::vector<typename Tree::Node*> nodes;
  for (auto& node : binary_tree::PreOrder(tree)) nodes.push_back(&node);
  return nodes;
}

// The SQLite loop: the k-th allocation of `op` fails for k = 0, 1, ...
// until it completes; after each failure the tree (shape, values,
// summaries, count, current) is as before and whole.
template <typename Tree, typename Op>
void UnderFailures(Tree& tree, Op op) {
  for (std::int64_t k = 0;; ++k) {
    const std::string before = Describe(tree.root);
    const auto count = tree.count;
    const auto* current = tree.current;
    alloc_hook::FailAfter(k);
    try {
      op();
    } catch (const std::bad_alloc&) {
      alloc_hook::NeverFail();
      ASSERT_EQ(Describe(tree.root), before) << "after failing allocation " << k;
      ASSERT_EQ(tree.count, count);
      ASSERT_EQ(tree.current, current);
      ASSERT_TRUE(SummariesHold(tree));
      continue;
    }
    const bool reached = !alloc_hook::FailureArmed();
    alloc_hook::NeverFail();
    if (!reached) return;
  }
}

template <typename Tree>
class SummaryOperationsTest : public testing::Test {};
// The ready policies, a user's with == and one without (whose upkeep climbs
// to the root), and a combination.
using PolicyTrees = testing::Types<CountTree, SumTree, HeightTree, PlainSumTree, CombinedTree,
                                   IncrementalTree, NestedTree>;
// Named by their policy.
struct PolicyName {
  template <typename Tree>
  static std::string GetName(int /*index*/) {
    using Summary = typename Tree::summary_policy;
    if (std::is_same_v<Summary, OrderStatistics>) return "OrderStatistics";
    if (std::is_same_v<Summary, Heights>) return "Heights";
    if (std::is_same_v<Summary, PlainSumMin>) return "PlainSumMin";
    if (std::is_same_v<Summary, Combined>) return "Summaries";
    if (std::is_same_v<Summary, Incremental>) return "IncrementalSummaries";
    if (std::is_same_v<Summary, Nested>) return "NestedSummaries";
    return "SumMax";
  }
};
TYPED_TEST_SUITE(SummaryOperationsTest, PolicyTrees, PolicyName);

template <typename Summary>
constexpr bool kIsSummaries = false;
template <typename... Policies>
constexpr bool kIsSummaries<Summaries<Policies...>> = true;

// Each step applies one operation at a random place, then checks every
// summary; a run holds up to a few hundred nodes. The combinations, slower to
// check, take a third of the steps.
TYPED_TEST(SummaryOperationsTest, EveryOperationKeepsEverySummary) {
  using Tree = TypeParam;
  using Node = typename Tree::Node;
  constexpr bool kCombined = kIsSummaries<typename Tree::summary_policy>;
  constexpr int kSteps = kCombined ? 1000 : 3000;
  std::mt19937 random(7);
  auto below = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  auto value = [&random] { return std::uniform_int_distribution<std::int32_t>(-50, 100)(random); };
  Tree tree;
  ASSERT_TRUE(tree.CreateRoot(1));
  std::int64_t nodes_seen = 0;
  for (int step = 0; step < kSteps; ++step) {
    if (tree.root == nullptr) {
      UnderFailures(tree, [&] { ASSERT_TRUE(tree.CreateRoot(value())); });
    }
    std::vector<Node*> nodes = Nodes(tree);
    Node* const node = nodes[below(nodes.size())];
    // Insertions two times in three while the tree is small, so it grows
    // to tens of nodes between the removals.
    const int op = tree.count < 200 && below(3) != 0 ? static_cast<int>(below(2))
                                                     : static_cast<int>(below(13));
    SCOPED_TRACE("step " + std::to_string(step) + ", operation " + std::to_string(op));
    switch (op) {
      case 0:
      case 1: {
        // Down from `node` at random to a free slot.
        Node* at = node;
        bool left = below(2) == 0;
        while ((left ? at->left : at->right) != nullptr) {
          at = left ? at->left : at->right;
          left = below(2) == 0;
        }
        UnderFailures(tree, [&] {
          const std::int32_t v = value();
          if (op == 0) {
            ASSERT_TRUE(left ? tree.InsertLeft(at, v) : tree.InsertRight(at, v));
          } else {
            ASSERT_NE(left ? tree.EmplaceLeft(at, v) : tree.EmplaceRight(at, v), nullptr);
          }
        });
        break;
      }
      case 2:
        if (node != tree.root || below(10) == 0) {
          ASSERT_TRUE(tree.Remove(node));
        }
        break;
      case 3: {
        auto walk = binary_tree::PostOrder(tree);
        auto it = walk.begin();
        for (std::size_t i = below(nodes.size()); i > 0; --i) ++it;
        (void)EraseAt(tree, it);
        break;
      }
      case 4: {
        const std::int32_t cut = value();
        (void)EraseWhere(tree, [cut](const Node& n) { return n.value == cut; });
        break;
      }
      case 5: {
        // Cut out, then grafted back below a free slot of what is left.
        Tree cut = tree.Extract(node);
        ASSERT_TRUE(SummariesHold(cut));
        ASSERT_TRUE(SummariesHold(tree));
        if (tree.root == nullptr) {
          tree = std::move(cut);
          break;
        }
        std::vector<Node*> rest = Nodes(tree);
        Node* const at = rest[below(rest.size())];
        if (at->left == nullptr) {
          ASSERT_TRUE(tree.AttachLeft(at, std::move(cut)));
        } else if (at->right == nullptr) {
          ASSERT_TRUE(tree.AttachRight(at, std::move(cut)));
        } else {
          Node* leaf = at;
          while (leaf->left != nullptr) leaf = leaf->left;
          ASSERT_TRUE(tree.AttachLeft(leaf, std::move(cut)));
        }
        break;
      }
      case 6:
      case 7:
        (void)(op == 6 ? tree.RotateLeft(node) : tree.RotateRight(node));
        break;
      case 8: {
        // Copies: whole, assigned over a tree, and of a subtree.
        UnderFailures(tree, [&] {
          const Tree copy(tree);  // NOLINT(performance-unnecessary-copy-initialization): tested
          ASSERT_TRUE(SummariesHold(copy));
          Tree assigned;
          ASSERT_TRUE(assigned.CreateRoot(5));
          assigned = tree;
          ASSERT_TRUE(SummariesHold(assigned));
          const Tree part = tree.CopySubtree(node);
          ASSERT_TRUE(SummariesHold(part));
          ASSERT_EQ(part.count, Size(node));
        });
        break;
      }
      case 9: {
        Tree moved(std::move(tree));
        ASSERT_TRUE(SummariesHold(moved));
        tree = std::move(moved);
        break;
      }
      case 10: {
        // Write, then Read into a tree holding something else.
        std::stringstream bytes;
        Write(bytes, tree);
        Tree read;
        ASSERT_TRUE(read.CreateRoot(99));
        UnderFailures(read, [&] {
          bytes.clear();
          bytes.seekg(0);
          binary_tree::Read(bytes, read);
        });
        ASSERT_TRUE(read == tree);
        ASSERT_TRUE(SummariesHold(read));
        break;
      }
      case 11:
        node->value = value();
        tree.Refresh(node);
        break;
      case 12:
        if (below(20) == 0) tree.clear();
        break;
      default:
        break;
    }
    ASSERT_TRUE(SummariesHold(tree));
    nodes_seen += tree.count;
  }
  // The sequence grew real trees, not just a few nodes.
  EXPECT_GT(nodes_seen / kSteps, 40);
}

// A move between unequal allocators makes new nodes: they carry the same
// summaries.
TYPED_TEST(SummaryOperationsTest, MoveBetweenUnequalAllocatorsKeepsSummaries) {
  using Summary = typename TypeParam::summary_policy;
  using Tree = BinaryTree<std::int32_t, std::pmr::polymorphic_allocator<std::int32_t>, Summary>;
  std::pmr::unsynchronized_pool_resource first;
  std::pmr::unsynchronized_pool_resource second;
  Tree source(&first);
  tree_shapes::BuildWith(source, tree_shapes::Shape::kRandom, 200,
                         [](std::int32_t i) { return i * 3 - 100; });
  const std::string before = Describe(source.root);
  Tree target(std::move(source), &second);
  EXPECT_EQ(Describe(target.root), before);
  EXPECT_TRUE(SummariesHold(target));
  Tree assigned(&first);
  assigned = std::move(target);
  EXPECT_EQ(Describe(assigned.root), before);
  EXPECT_TRUE(SummariesHold(assigned));
}

// A rotation that changes the height of the rotated subtree: every ancestor
// follows, not only the two nodes that moved.
TEST(SummaryRotationTest, HeightsAboveTheRotatedNodesFollow) {
  HeightTree tree;
  ASSERT_TRUE(tree.CreateRoot(1));
  HeightTree::Node* const four = tree.EmplaceRight(tree.root, 4);
  HeightTree::Node* const three = tree.EmplaceLeft(four, 3);
  ASSERT_NE(tree.EmplaceLeft(three, 2), nullptr);
  ASSERT_EQ(tree.root->summary, 3);
  ASSERT_TRUE(tree.RotateRight(four));
  EXPECT_EQ(tree.root->right, three);
  EXPECT_EQ(tree.root->summary, 2);
  EXPECT_TRUE(SummariesHold(tree));
  ASSERT_TRUE(tree.RotateLeft(three));
  EXPECT_EQ(tree.root->summary, 3);
  EXPECT_TRUE(SummariesHold(tree));
}

// A rotation recomputes the node that went down before the one that came
// up; the other nodes keep theirs.
TEST(SummaryRotationTest, BothNodesRecomputedLowerFirst) {
  SumTree tree;
  ASSERT_TRUE(tree.CreateRoot(10));
  SumTree::Node* const left = tree.EmplaceLeft(tree.root, 4);
  ASSERT_NE(tree.EmplaceRight(tree.root, 30), nullptr);
  ASSERT_NE(tree.EmplaceLeft(left, 1), nullptr);
  ASSERT_NE(tree.EmplaceRight(left, 7), nullptr);
  SumTree::Node* const top = tree.root;
  ASSERT_TRUE(tree.RotateRight(top));
  EXPECT_EQ(tree.root, left);
  EXPECT_EQ(left->summary, (SumMax::summary_type{52, 30}));
  EXPECT_EQ(top->summary, (SumMax::summary_type{47, 30}));
  EXPECT_TRUE(SummariesHold(tree));
  ASSERT_TRUE(tree.RotateLeft(tree.root));
  EXPECT_EQ(tree.root, top);
  EXPECT_TRUE(SummariesHold(tree));
  EXPECT_FALSE(tree.RotateLeft(tree.root->right));  // no right child: refused
  EXPECT_TRUE(SummariesHold(tree));
}

// Verify names the node whose summary is stale.
TEST(SummaryVerifyTest, StaleSummaryIsReported) {
  CountTree tree;
  ASSERT_TRUE(tree.CreateRoot(1));
  CountTree::Node* const child = tree.EmplaceLeft(tree.root, 2);
  ASSERT_TRUE(tree.Verify());
  child->summary = 5;
  std::ostringstream why;
  EXPECT_FALSE(tree.Verify(why));
  EXPECT_NE(why.str().find("summary of node"), std::string::npos) << why.str();
  tree.Refresh(child);
  EXPECT_TRUE(tree.Verify());

  SumTree sums;
  ASSERT_TRUE(sums.CreateRoot(1));
  SumTree::Node* const deep = sums.EmplaceRight(sums.EmplaceLeft(sums.root, 2), 3);
  deep->value = 40;  // changed in place: the ancestors are stale until Refresh
  EXPECT_FALSE(sums.Verify());
  sums.Refresh(deep);
  EXPECT_EQ(sums.root->summary, (SumMax::summary_type{43, 40}));
  EXPECT_TRUE(SummariesHold(sums));
  sums.Refresh(nullptr);  // a no-op
  EXPECT_TRUE(SummariesHold(sums));
}

// Extract reads the subtree's size from the count summary rather than
// walking it: a subtree whose top claims another count gives that count.
TEST(SummaryExtractTest, CountComesFromTheSummary) {
  CountTree tree;
  tree_shapes::BuildWith(tree, tree_shapes::Shape::kComplete, 15, [](std::int32_t i) { return i; });
  CountTree::Node* const child = tree.root->left;
  ASSERT_EQ(child->summary, 7);
  CountTree cut = tree.Extract(child);
  EXPECT_EQ(cut.count, 7);
  EXPECT_EQ(tree.count, 8);
  EXPECT_EQ(tree.root->summary, 8);
  EXPECT_TRUE(SummariesHold(tree));
  EXPECT_TRUE(SummariesHold(cut));
  ASSERT_TRUE(tree.AttachLeft(tree.root, std::move(cut)));
  EXPECT_EQ(tree.count, 15);
  EXPECT_EQ(tree.root->summary, 15);

  // The white-box part: a wrong count at the top shows in the cut's count.
  child->summary = 3;
  CountTree lied = tree.Extract(child);
  EXPECT_EQ(lied.count, 3);
  lied.Refresh(lied.root);
  EXPECT_EQ(lied.root->summary, 7);
}

// Select and Rank against the in-order sequence, on every suite shape.
class SelectRankTest : public testing::TestWithParam<tree_shapes::Shape> {};

TEST_P(SelectRankTest, AgreeWithInOrderPositions) {
  CountTree tree;
  tree_shapes::BuildWith(
      tree, GetParam(), 300, [](std::int32_t i) { return i; }, 3);
  std::vector<const CountTree::Node*> in_order;
  for (const auto& node : binary_tree::InOrder(std::as_const(tree))) in_order.push_back(&node);
  const CountTree& view = tree;
  for (std::size_t k = 0; k < in_order.size(); ++k) {
    EXPECT_EQ(binary_tree::Select(view, k), in_order[k]) << "k " << k;
    EXPECT_EQ(binary_tree::Rank(tree, in_order[k]), static_cast<std::int32_t>(k));
  }
  EXPECT_EQ(binary_tree::Select(tree, in_order.size()), nullptr);
  EXPECT_EQ(binary_tree::Select(tree, -1), nullptr);
  EXPECT_EQ(binary_tree::Select(tree, std::int64_t{1} << 40), nullptr);
  if (!in_order.empty()) {
    CountTree::Node* const first = binary_tree::Select(tree, 0);
    ASSERT_NE(first, nullptr);
    first->value = -1;  // mutable through the non-const form
    EXPECT_EQ(in_order.front()->value, -1);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SelectRankTest,
                         testing::Values(tree_shapes::Shape::kEmpty, tree_shapes::Shape::kOne,
                                         tree_shapes::Shape::kLeftChain,
                                         tree_shapes::Shape::kRightChain,
                                         tree_shapes::Shape::kZigZag, tree_shapes::Shape::kComplete,
                                         tree_shapes::Shape::kRandom),
                         testing::PrintToStringParamName());

// Walks, measures, DOT, the text format and == take a policy tree as they
// take a plain one, with the same results.
TEST(SummaryToolsTest, WalksMeasuresDotAndFormatTakePolicyTrees) {
  PlainTree plain;
  tree_shapes::Build(plain, tree_shapes::Shape::kRandom, 100);
  std::stringstream bytes;
  Write(bytes, plain);
  CountTree tree;
  binary_tree::Read(bytes, tree);
  ASSERT_TRUE(SummariesHold(tree));
  ASSERT_EQ(tree.count, plain.count);

  auto values = [](auto walk) {
    std::vector<std::int32_t> out;
    for (const auto& node : walk) out.push_back(node.value);
    return out;
  };
  EXPECT_EQ(values(binary_tree::PreOrder(tree)), values(binary_tree::PreOrder(plain)));
  EXPECT_EQ(values(binary_tree::InOrder(std::as_const(tree))), values(binary_tree::InOrder(plain)));
  EXPECT_EQ(values(binary_tree::PostOrder(tree.root)), values(binary_tree::PostOrder(plain.root)));
  EXPECT_EQ(values(binary_tree::Leaves(tree)), values(binary_tree::Leaves(plain)));
  EXPECT_EQ(values(binary_tree::LevelOrder(tree)), values(binary_tree::LevelOrder(plain)));
  EXPECT_EQ(values(binary_tree::LevelOrder(tree.root->left)),
            values(binary_tree::LevelOrder(plain.root->left)));
  std::int64_t sum = 0;
  binary_tree::ForEach(binary_tree::InOrder(tree), [&sum](auto& node) { sum += node.value; });
  EXPECT_EQ(sum, 99 * 100 / 2);

  EXPECT_EQ(binary_tree::SubtreeSize(tree.root), 100);
  EXPECT_EQ(binary_tree::Height(tree.root), binary_tree::Height(plain.root));
  EXPECT_EQ(binary_tree::Depth(binary_tree::Select(tree, 0)),
            binary_tree::Depth(&*binary_tree::InOrder(plain).begin()));

  std::ostringstream dot_of_tree;
  std::ostringstream dot_of_plain;
  WriteDot(dot_of_tree, tree, [](std::ostream& out, std::int32_t v) { out << v; });
  WriteDot(dot_of_plain, plain, [](std::ostream& out, std::int32_t v) { out << v; });
  // Node names are addresses: compare the labels only.
  auto labels = [](const std::string& text) {
    std::string out;
    for (std::size_t at = text.find("label=\""); at != std::string::npos;
         at = text.find("label=\"", at + 1)) {
      out += text.substr(at, text.find('"', at + 7) - at) + ";";
    }
    return out;
  };
  EXPECT_EQ(labels(dot_of_tree.str()), labels(dot_of_plain.str()));
  std::ostringstream dot_of_node;
  WriteDot(dot_of_node, static_cast<const CountTree::Node*>(tree.root));
  EXPECT_NE(dot_of_node.str().find("digraph"), std::string::npos);

  // The format holds no summaries: a policy tree writes what a plain one
  // does, a subtree too, with a writer too.
  std::ostringstream again;
  Write(again, tree);
  EXPECT_EQ(again.str(), bytes.str());
  std::ostringstream sub_of_tree;
  std::ostringstream sub_of_plain;
  Write(sub_of_tree, static_cast<const CountTree::Node*>(tree.root->left));
  Write(sub_of_plain, static_cast<const PlainTree::Node*>(plain.root->left));
  EXPECT_EQ(sub_of_tree.str(), sub_of_plain.str());
  auto writer = [](std::ostream& out, std::int32_t v) { out << v << ' '; };
  auto reader = [](std::istream& in) -> std::optional<std::int32_t> {
    std::int32_t v = 0;
    if (!(in >> v)) return std::nullopt;
    in.get();
    return v;
  };
  std::stringstream text;
  Write(text, tree, writer);
  SumTree sums;
  binary_tree::Read(text, sums, reader);
  EXPECT_TRUE(SummariesHold(sums));
  EXPECT_EQ(sums.root->summary.sum, 99 * 100 / 2);
  EXPECT_EQ(sums.root->summary.max, 99);

  CountTree copy = tree;
  EXPECT_TRUE(copy == tree);
  copy.root->value += 1;
  EXPECT_TRUE(copy != tree);
}

// Malformed input leaves the tree read into as it was.
TEST(SummaryReadTest, FailedReadLeavesTheTree) {
  CountTree tree;
  tree_shapes::BuildWith(tree, tree_shapes::Shape::kZigZag, 10, [](std::int32_t i) { return i; });
  const std::string before = Describe(tree.root);
  std::stringstream bytes;
  Write(bytes, tree);
  std::string cut = bytes.str();
  cut.resize(cut.size() - 3);
  std::istringstream shortened(cut);
  CountTree target;
  ASSERT_TRUE(target.CreateRoot(5));
  EXPECT_THROW(binary_tree::Read(shortened, target), binary_tree::FormatError);
  EXPECT_EQ(Describe(target.root), "5[1](,)");
  EXPECT_EQ(Describe(tree.root), before);
}

// Ten million nodes in a chain, read into an order-statistic tree (which
// computes every count), then selected, ranked, cut and grafted, on a
// 256 KiB stack.
class DeepSummaryTest : public testing::TestWithParam<tree_shapes::Shape> {};

TEST_P(DeepSummaryTest, SelectAndRankOnAChainOnASmallStack) {
  constexpr std::int32_t kDeep = 10'000'000;
  std::stringstream bytes;
  {
    PlainTree plain;
    tree_shapes::Build(plain, GetParam(), kDeep);
    Write(bytes, plain);
  }
  const std::int64_t live = alloc_hook::Live();
  const tree_shapes::Shape shape = GetParam();
  small_stack::Run([&] {
    CountTree tree;
    binary_tree::Read(bytes, tree);
    ASSERT_EQ(tree.root->summary, kDeep);
    EXPECT_TRUE(tree.Verify());
    const CountTree::Node* const deepest = tree.current;  // the last inserted
    ASSERT_NE(deepest, nullptr);
    // Values are insertion indices: down a left chain in-order runs from the
    // bottom up, down a right chain from the top down.
    for (const std::int32_t k : {0, 1, kDeep / 2, kDeep - 1}) {
      const CountTree::Node* const node = binary_tree::Select(tree, k);
      ASSERT_NE(node, nullptr);
      if (shape == tree_shapes::Shape::kLeftChain) {
        EXPECT_EQ(node->value, kDeep - 1 - k);
      }
      if (shape == tree_shapes::Shape::kRightChain) {
        EXPECT_EQ(node->value, k);
      }
      EXPECT_EQ(binary_tree::Rank(tree, node), k);
    }
    EXPECT_EQ(binary_tree::Select(tree, kDeep), nullptr);
    const std::int32_t rank = binary_tree::Rank(tree, deepest);
    EXPECT_EQ(binary_tree::Select(tree, rank), deepest);

    // Cut a million deep, the count read from the summary, and graft back.
    CountTree::Node* node = tree.root;
    for (int i = 0; i < 1'000'000; ++i) node = node->left != nullptr ? node->left : node->right;
    CountTree::Node* const parent = node->parent;
    const bool left = parent->left == node;
    CountTree cut = tree.Extract(node);
    EXPECT_EQ(cut.count, kDeep - 1'000'000);
    EXPECT_EQ(tree.root->summary, 1'000'000);
    ASSERT_TRUE(left ? tree.AttachLeft(parent, std::move(cut))
                     : tree.AttachRight(parent, std::move(cut)));
    EXPECT_EQ(tree.root->summary, kDeep);
    EXPECT_TRUE(tree.Verify());
  });
  EXPECT_EQ(alloc_hook::Live(), live);
}

INSTANTIATE_TEST_SUITE_P(Chains, DeepSummaryTest,
                         testing::Values(tree_shapes::Shape::kLeftChain,
                                         tree_shapes::Shape::kRightChain,
                                         tree_shapes::Shape::kZigZag),
                         testing::PrintToStringParamName());

// ----- The upkeep's climb --------------------------------------------------
// Counts the calls of its policy's Summarize.
template <typename Policy>
struct Counting : Policy {
  static inline std::int64_t calls = 0;
  template <typename T>
  static typename Policy::summary_type Summarize(
      const T& value, const typename Policy::summary_type* left,
      const typename Policy::summary_type* right) noexcept {
    ++calls;
    return Policy::Summarize(value, left, right);
  }
};

// A complete tree of 2^12 - 1 nodes whose values are 0, 1, ..., and the
// number of Summarize calls `change` makes on it.
template <typename Policy, typename Change>
std::int64_t CallsOf(Change change) {
  TreeOf<Counting<Policy>> tree;
  tree_shapes::BuildWith(tree, tree_shapes::Shape::kComplete, 4095,
                         [](std::int32_t i) { return i; });
  typename TreeOf<Counting<Policy>>::Node* leaf = tree.root;
  while (leaf->left != nullptr) leaf = leaf->left;  // 11 links down
  Counting<Policy>::calls = 0;
  change(tree, leaf);
  const std::int64_t calls = Counting<Policy>::calls;
  EXPECT_TRUE(SummariesHold(tree));
  return calls;
}

// The climb stops at the first summary that comes out unchanged (with ==),
// or climbs by Update without recomputing (counts); without == it reaches
// the root. Each case: the policy, the change at the deepest left leaf, the
// Summarize calls expected (a new node's leaf summary is one).
TEST(SummaryUpkeepTest, ClimbStopsWhereNothingChanges) {
  auto refresh = [](auto& tree, auto* leaf) { tree.Refresh(leaf); };
  auto raise = [](auto& tree, auto* leaf) {
    leaf->value = 1'000'000;
    tree.Refresh(leaf);
  };
  auto insert = [](auto& tree, auto* leaf) { ASSERT_NE(tree.EmplaceLeft(leaf, 7), nullptr); };
  auto remove = [](auto& tree, auto* leaf) { ASSERT_TRUE(tree.Remove(leaf)); };
  auto rotate = [](auto& tree, auto* leaf) { ASSERT_TRUE(tree.RotateRight(leaf->parent)); };
  // Unchanged values: three nodes are recomputed, then the climb stops.
  EXPECT_EQ(CallsOf<Heights>(refresh), 3);
  EXPECT_EQ(CallsOf<SumMax>(refresh), 3);
  // A new maximum shows all the way up.
  EXPECT_EQ(CallsOf<SumMax>(raise), 12);
  // Without ==, every ancestor.
  EXPECT_EQ(CallsOf<PlainSumMin>(refresh), 12);
  // Counts change all the way up, but above three nodes by Update alone.
  EXPECT_EQ(CallsOf<OrderStatistics>(insert), 1 + 3);
  EXPECT_EQ(CallsOf<OrderStatistics>(remove), 3);
  // A rotation keeps the counts above its subtree: three nodes recomputed.
  EXPECT_EQ(CallsOf<OrderStatistics>(rotate), 3);
  // A new leaf below the deepest level: every height above grows.
  EXPECT_EQ(CallsOf<Heights>(insert), 1 + 12);
  EXPECT_EQ((CallsOf<Summaries<OrderStatistics, Heights>>(insert)), 1 + 12);
}

// ----- Get, Heights, Summaries ---------------------------------------------
static_assert(
    std::is_same_v<decltype(binary_tree::Get<OrderStatistics>(std::declval<CombinedTree::Node*>())),
                   std::int32_t&>);
static_assert(
    std::is_same_v<decltype(binary_tree::Get<SumMax>(std::declval<const CombinedTree::Node*>())),
                   const SumMax::summary_type&>);
static_assert(std::is_same_v<
              decltype(binary_tree::Get<OrderStatistics>(std::declval<const CountTree::Node*>())),
              const std::int32_t&>);
static_assert(
    std::is_same_v<decltype(binary_tree::Get<Combined>(std::declval<CombinedTree::Node*>())),
                   Combined::summary_type&>);
static_assert(binary_tree::detail::HasPart<Combined, Heights>);
static_assert(binary_tree::detail::HasPart<Combined, Combined>);
static_assert(binary_tree::detail::HasPart<OrderStatistics, OrderStatistics>);
static_assert(!binary_tree::detail::HasPart<Combined, PlainSumMin>);
static_assert(!binary_tree::detail::HasPart<Heights, OrderStatistics>);
static_assert(!binary_tree::detail::HasPart<binary_tree::NoSummary, OrderStatistics>);
// == and Update exist where every part has them.
static_assert(binary_tree::detail::kComparable<Combined>);
static_assert(!binary_tree::detail::kComparable<Summaries<OrderStatistics, PlainSumMin>>);
static_assert(binary_tree::detail::kIncremental<Summaries<OrderStatistics>>);
static_assert(!binary_tree::detail::kIncremental<Combined>);
static_assert(binary_tree::detail::kIncremental<Incremental>);
static_assert(binary_tree::detail::HasPart<Nested, Heights>);
static_assert(binary_tree::detail::HasPart<Nested, Summaries<OrderStatistics, Heights>>);
static_assert(!binary_tree::detail::HasPart<Nested, PlainSumMin>);
static_assert(binary_tree::detail::kComparable<Nested>);
static_assert(std::is_same_v<decltype(binary_tree::Get<Heights>(std::declval<NestedTree::Node*>())),
                             std::int32_t&>);

// Each part of a combined summary is its policy's own, read through Get,
// CountOf and HeightOf; a part changed by hand shows in Verify.
TEST(SummaryPartsTest, GetReadsEachPart) {
  CombinedTree tree;
  tree_shapes::BuildWith(tree, tree_shapes::Shape::kRandom, 200, [](std::int32_t i) { return i; });
  ASSERT_TRUE(SummariesHold(tree));
  for (const auto& node : binary_tree::PreOrder(std::as_const(tree))) {
    EXPECT_EQ(binary_tree::Get<OrderStatistics>(&node), Size(&node));
    EXPECT_EQ(binary_tree::Get<Heights>(&node), binary_tree::Height(&node));
    EXPECT_EQ(binary_tree::Get<SumMax>(&node), Recomputed<SumMax>(&node));
  }
  EXPECT_EQ(binary_tree::detail::CountOf(static_cast<CombinedTree::Node*>(nullptr)), 0);
  EXPECT_EQ(binary_tree::detail::HeightOf(static_cast<const CombinedTree::Node*>(nullptr)), -1);
  EXPECT_EQ(binary_tree::detail::CountOf(tree.root), 200);

  binary_tree::Get<SumMax>(tree.root->left).max = -7;
  EXPECT_FALSE(tree.Verify());
  tree.Refresh(tree.root->left);
  EXPECT_TRUE(SummariesHold(tree));

  CountTree counts;
  ASSERT_TRUE(counts.CreateRoot(1));
  ASSERT_NE(counts.EmplaceLeft(counts.root, 2), nullptr);
  EXPECT_EQ(&binary_tree::Get<OrderStatistics>(counts.root), &counts.root->summary);
  EXPECT_EQ(binary_tree::Get<OrderStatistics>(counts.root), 2);
}

// Select and Rank take a tree whose counts are one part of several.
TEST(SummaryPartsTest, SelectAndRankOnACombinedTree) {
  CombinedTree tree;
  tree_shapes::BuildWith(tree, tree_shapes::Shape::kZigZag, 100, [](std::int32_t i) { return i; });
  std::vector<const CombinedTree::Node*> in_order;
  for (const auto& node : binary_tree::InOrder(std::as_const(tree))) in_order.push_back(&node);
  for (std::size_t k = 0; k < in_order.size(); ++k) {
    EXPECT_EQ(binary_tree::Select(std::as_const(tree), k), in_order[k]);
    EXPECT_EQ(binary_tree::Rank(tree, in_order[k]), static_cast<std::int32_t>(k));
  }
  EXPECT_EQ(binary_tree::Select(tree, 100), nullptr);
  CombinedTree cut = tree.Extract(tree.root->right);  // the size from the counts
  EXPECT_EQ(cut.count, Size(cut.root));
  EXPECT_TRUE(SummariesHold(tree));
}

#ifdef __SIZEOF_INT128__
__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;
#endif

// Positions of any integral type compare in the wider of theirs and the
// count's: nothing wraps.
TEST(SummarySelectTest, PositionsOfEveryWidth) {
  CountTree tree;
  tree_shapes::BuildWith(tree, tree_shapes::Shape::kComplete, 3, [](std::int32_t i) { return i; });
  const CountTree::Node* const last = binary_tree::Select(tree, 2);
  ASSERT_NE(last, nullptr);
#ifdef __SIZEOF_INT128__  // not on 32-bit targets
  const Int128 beyond = (Int128{1} << 64) + 1;
  EXPECT_EQ(binary_tree::Select(tree, beyond), nullptr);
  EXPECT_EQ(binary_tree::Select(tree, static_cast<UInt128>(beyond)), nullptr);
  EXPECT_EQ(binary_tree::Select(tree, -beyond), nullptr);
  EXPECT_EQ(binary_tree::Select(tree, Int128{2}), last);
#endif
  EXPECT_EQ(binary_tree::Select(tree, std::uint64_t{1} << 32 | 2), nullptr);
  EXPECT_EQ(binary_tree::Select(tree, std::int8_t{2}), last);
  EXPECT_EQ(binary_tree::Select(tree, std::int8_t{-1}), nullptr);
  EXPECT_EQ(binary_tree::Select(tree, std::uint16_t{3}), nullptr);
  EXPECT_EQ(binary_tree::Select(tree, true), binary_tree::Select(tree, 1));
}

// A node unlinked by hand without Refresh leaves counts that lead Select to
// a missing child: a debug build stops naming Refresh, a release build
// gives none.
TEST(SummarySelectTest, StaleCountsStopSelect) {
  CountTree tree;
  tree_shapes::BuildWith(tree, tree_shapes::Shape::kComplete, 3, [](std::int32_t i) { return i; });
  CountTree::Node* const right = tree.root->right;
  tree.root->right = nullptr;
  tree.DeleteNode(right);
  --tree.count;
  if constexpr (binary_tree::detail::kAssertions) {
    EXPECT_DEATH((void)binary_tree::Select(tree, 2), "Select on counts that disagree.*Refresh");
  } else {
    EXPECT_EQ(binary_tree::Select(tree, 2), nullptr);
  }
  tree.Refresh(tree.root);
  EXPECT_EQ(binary_tree::Select(tree, 2), nullptr);
  EXPECT_EQ(binary_tree::Select(tree, 1), tree.root);
}

// A summary whose copy throws: a copy of the tree computes its summaries
// rather than copying them, so nothing throws and nothing ends the program.
struct ThrowingCopy {
  struct summary_type {
    std::int64_t sum = 0;
    summary_type() = default;
    explicit summary_type(std::int64_t s) : sum(s) {}
    summary_type(const summary_type& /*other*/) { throw std::runtime_error("summary copied"); }
    summary_type(summary_type&&) noexcept = default;
    summary_type& operator=(const summary_type& /*other*/) {
      throw std::runtime_error("summary copied");
    }
    summary_type& operator=(summary_type&&) noexcept = default;
    ~summary_type() = default;
    bool operator==(const summary_type& other) const noexcept { return sum == other.sum; }
  };
  static summary_type Summarize(const std::int32_t& value, const summary_type* left,
                                const summary_type* right) noexcept {
    return summary_type((left != nullptr ? left->sum : 0) + value +
                        (right != nullptr ? right->sum : 0));
  }
};

TEST(SummaryCopyTest, SummariesAreComputedNotCopied) {
  using Tree = TreeOf<ThrowingCopy>;
  Tree tree;
  tree_shapes::BuildWith(tree, tree_shapes::Shape::kRandom, 300, [](std::int32_t i) { return i; });
  ASSERT_TRUE(tree.Verify());
  const Tree copy(tree);  // NOLINT(performance-unnecessary-copy-initialization): tested
  EXPECT_TRUE(copy == tree);
  EXPECT_TRUE(copy.Verify());
  EXPECT_EQ(copy.root->summary.sum, 299 * 300 / 2);
  Tree assigned;
  assigned = tree;
  EXPECT_TRUE(assigned.Verify());
  const Tree part = tree.CopySubtree(tree.root->left);
  EXPECT_TRUE(part.Verify());
  // Allocation failures still pass out, leaking nothing.
  const std::int64_t live = alloc_hook::Live();
  alloc_hook::FailAfter(100);
  EXPECT_THROW(static_cast<void>(Tree(tree)), std::bad_alloc);
  alloc_hook::NeverFail();
  EXPECT_EQ(alloc_hook::Live(), live);
}

// The lengths of the strings of a subtree.
struct Lengths {
  using summary_type = std::size_t;
  static summary_type Summarize(const std::pmr::string& value, const summary_type* left,
                                const summary_type* right) noexcept {
    return value.size() + (left != nullptr ? *left : 0) + (right != nullptr ? *right : 0);
  }
};

// Every constructor of a node starts with a leaf's summary, and each
// allocator-extended one hands the allocator to the value.
TEST(SummaryNodeTest, EveryConstructorSummarizesAndPassesTheAllocator) {
  using Node = SummaryNode<std::pmr::string, Lengths>;
  std::pmr::monotonic_buffer_resource arena;
  const std::pmr::polymorphic_allocator<char> allocator(&arena);
  const std::pmr::string text(40, 't', std::pmr::new_delete_resource());
  const Node plain;
  EXPECT_EQ(plain.summary, 0U);
  const Node copied(text);
  EXPECT_EQ(copied.summary, 40U);
  const Node moved{std::pmr::string(text)};
  EXPECT_EQ(moved.summary, 40U);
  const Node made(std::in_place, 3, 'x');
  EXPECT_EQ(made.summary, 3U);
  const Node empty_in_arena(std::allocator_arg, allocator);
  EXPECT_EQ(empty_in_arena.summary, 0U);
  EXPECT_EQ(empty_in_arena.value.get_allocator().resource(), &arena);
  const Node copied_into_arena(std::allocator_arg, allocator, text);
  EXPECT_EQ(copied_into_arena.summary, 40U);
  EXPECT_EQ(copied_into_arena.value.get_allocator().resource(), &arena);
  const Node moved_into_arena(std::allocator_arg, allocator, std::pmr::string(text));
  EXPECT_EQ(moved_into_arena.summary, 40U);
  EXPECT_EQ(moved_into_arena.value.get_allocator().resource(), &arena);
  const Node made_in_arena(std::allocator_arg, allocator, std::in_place, 5, 'y');
  EXPECT_EQ(made_in_arena.summary, 5U);
  EXPECT_EQ(made_in_arena.value.get_allocator().resource(), &arena);

  // A pmr tree's nodes, through the allocator's construct.
  BinaryTree<std::pmr::string, std::pmr::polymorphic_allocator<std::pmr::string>, Lengths> tree(
      &arena);
  ASSERT_TRUE(tree.CreateRoot(text));
  ASSERT_TRUE(tree.InsertLeft(tree.root, std::pmr::string(7, 'z')));
  EXPECT_EQ(tree.root->value.get_allocator().resource(), &arena);
  EXPECT_EQ(tree.root->summary, 47U);
  EXPECT_TRUE(tree.Verify());
}

// A combined summary's == and != compare every part.
TEST(SummaryPartsTest, CombinedSummariesCompareEveryPart) {
  const Combined::summary_type a{{3, 1, SumMax::summary_type{10, 7}}};
  Combined::summary_type b = a;
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  std::get<2>(b.parts).max = 8;  // the last part alone differs
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  b = a;
  std::get<1>(b.parts) = 2;
  EXPECT_TRUE(a != b);
}

}  // namespace
