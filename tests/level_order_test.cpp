// The breadth-first walk and the walk of the leaves: every shape against
// models, whole trees and subtrees, const and not; LevelOrder's queue (which
// allocator, how much memory, and, with exceptions, what a failing
// allocation does); Leaves on ten-million-node chains on a small thread
// stack.
#include <binary_tree/binary_tree.h>
#include <binary_tree/pmr.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory_resource>
#include <new>
#include <queue>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#if __cplusplus >= 202002L
#include <ranges>
#endif

#include "alloc_hook.h"
#include "shapes_for.h"
#include "small_stack.h"
#include "tree_shapes.h"

// The failing counting allocator throws: the out-of-memory test is for
// builds with exceptions.
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
#define LEVEL_ORDER_TEST_OUT_OF_MEMORY 1
#include "test_allocators.h"
#endif

namespace {

using shapes_for::kAllShapes;
using tree_shapes::Shape;
using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;
using Nodes = std::vector<const Node*>;

// The models: a queue over the links, and a recursion for the leaves.
Nodes LevelModel(const Node* top) {
  Nodes out;
  std::queue<const Node*> queue;
  if (top != nullptr) queue.push(top);
  while (!queue.empty()) {
    const Node* node = queue.front();
    queue.pop();
    out.push_back(node);
    if (node->left != nullptr) queue.push(node->left);
    if (node->right != nullptr) queue.push(node->right);
  }
  return out;
}
void LeafModel(const Node* node, Nodes& out) {
  if (node == nullptr) return;
  if (node->left == nullptr && node->right == nullptr) out.push_back(node);
  LeafModel(node->left, out);
  LeafModel(node->right, out);
}
Nodes LeafModel(const Node* top) {
  Nodes out;
  LeafModel(top, out);
  return out;
}

template <typename Walk>
Nodes Collect(Walk&& walk) {
  Nodes out;
  for (auto& node : walk) out.push_back(&node);
  return out;
}

// Each shape in several sizes and seeds, whole and from each child of the
// root, through every overload.
template <typename Check>
void ForEveryShape(const Check& check) {
  for (const Shape shape : kAllShapes) {
    for (const std::int32_t n : {1, 2, 7, 64, 200}) {
      for (const unsigned seed : {1U, 2U}) {
        if (shape != Shape::kRandom && seed != 1U) continue;
        SCOPED_TRACE(std::string(tree_shapes::Name(shape)) + " of " + std::to_string(n));
        Tree tree;
        tree_shapes::Build(tree, shape, n, seed);
        check(tree);
      }
    }
  }
}

TEST(LevelOrderTest, MatchesTheModelOnEveryShape) {
  ForEveryShape([](Tree& tree) {
    const Node* const current = tree.current;
    const std::int32_t count = tree.count;
    EXPECT_EQ(Collect(LevelOrder(tree)), LevelModel(tree.root));
    EXPECT_EQ(Collect(LevelOrder(std::as_const(tree))), LevelModel(tree.root));
    for (Node* top : {tree.root, tree.root == nullptr ? nullptr : tree.root->left,
                      tree.root == nullptr ? nullptr : tree.root->right}) {
      EXPECT_EQ(Collect(LevelOrder(top)), LevelModel(top));
      EXPECT_EQ(Collect(LevelOrder(static_cast<const Node*>(top))), LevelModel(top));
    }
    EXPECT_EQ(tree.current, current);
    EXPECT_EQ(tree.count, count);
  });
}

TEST(LevelOrderTest, IsAnInputRangeThatRestartsAtBegin) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kComplete, 10);
  using Walk = decltype(LevelOrder(tree));
  using It = decltype(std::declval<Walk&>().begin());
  static_assert(
      std::is_same_v<std::iterator_traits<It>::iterator_category, std::input_iterator_tag>);
  static_assert(std::is_same_v<decltype(*std::declval<It&>()), Node&>);
  static_assert(std::is_same_v<decltype(*LevelOrder(std::as_const(tree)).begin()), const Node&>);
  static_assert(!std::is_copy_constructible_v<Walk> && std::is_nothrow_move_constructible_v<Walk>);
#if __cplusplus >= 202002L && defined(__cpp_lib_ranges)
  static_assert(std::ranges::input_range<Walk> && !std::ranges::forward_range<Walk>);
#endif

  auto walk = LevelOrder(tree);
  EXPECT_FALSE(walk.empty());
  auto it = walk.begin();
  EXPECT_EQ(it->value, 0);
  EXPECT_EQ((*it++).value, 0);  // post-increment yields the node it was on
  EXPECT_EQ(it->value, 1);
  ++it;
  EXPECT_EQ(it->value, 2);
  // begin() again starts over; the walk reads root when it starts.
  EXPECT_EQ(Collect(walk), LevelModel(tree.root));
  EXPECT_TRUE(tree.Remove(tree.root->left));
  EXPECT_EQ(Collect(walk), LevelModel(tree.root));
  tree.clear();
  EXPECT_TRUE(walk.empty());
  EXPECT_TRUE(walk.begin() == walk.end());
}

// A walk of a temporary container would dangle at once.
template <typename A, typename = void>
struct CanWalkLevels : std::false_type {};
template <typename A>
struct CanWalkLevels<A, std::void_t<decltype(LevelOrder(std::declval<A>()))>> : std::true_type {};
template <typename A, typename = void>
struct CanWalkLeaves : std::false_type {};
template <typename A>
struct CanWalkLeaves<A, std::void_t<decltype(Leaves(std::declval<A>()))>> : std::true_type {};
static_assert(CanWalkLevels<Tree&>::value && CanWalkLevels<const Tree&>::value);
static_assert(!CanWalkLevels<Tree>::value && !CanWalkLevels<const Tree>::value);
static_assert(CanWalkLeaves<Tree&>::value && CanWalkLeaves<const Tree&>::value);
static_assert(!CanWalkLeaves<Tree>::value && !CanWalkLeaves<const Tree>::value);

// A memory resource that keeps the bytes it has out, and the most it ever
// had: the queue's share is what it holds beyond the tree's nodes.
class PeakResource : public std::pmr::memory_resource {
 public:
  std::size_t live = 0;
  std::size_t peak = 0;

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    live += bytes;
    if (live > peak) peak = live;
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
    live -= bytes;
    std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
};

// The queue comes from the allocator passed (the tree's own only when the
// caller passes it), holds at most about two levels, and is given back when
// the walk ends its life. Without an allocator, a walk of a tree, const or
// not, leaves the tree's resource alone: the queue comes from the heap.
TEST(LevelOrderTest, QueueFromTheAllocatorPassedSizedByTheWidestLevel) {
  struct Case {
    Shape shape;
    std::int32_t n;
    std::size_t widest;
  };
  for (const Case c : {Case{Shape::kRightChain, 10000, 1}, Case{Shape::kZigZag, 10000, 1},
                       Case{Shape::kComplete, 1023, 512}, Case{Shape::kComplete, 4095, 2048}}) {
    SCOPED_TRACE(tree_shapes::Name(c.shape));
    PeakResource resource;
    binary_tree::pmr::BinaryTree<std::int32_t> tree{&resource};
    tree_shapes::BuildWith(tree, c.shape, c.n, [](std::int32_t i) { return i; });
    const std::size_t nodes = resource.live;

    // The default: std::allocator, for the const walk and the other alike.
    resource.peak = nodes;
    std::int64_t made = alloc_hook::Made();
    {
      auto walk = LevelOrder(std::as_const(tree));
      EXPECT_EQ(std::distance(walk.begin(), walk.end()), c.n);
    }
    {
      auto walk = LevelOrder(tree);
      EXPECT_EQ(std::distance(walk.begin(), walk.end()), c.n);
    }
    EXPECT_EQ(resource.peak, nodes);  // the tree's resource untouched
    EXPECT_GT(alloc_hook::Made(), made);

    // The tree's own allocator, passed: nothing from the global heap.
    made = alloc_hook::Made();
    std::int64_t visited = 0;
    {
      auto walk = LevelOrder(std::as_const(tree), tree.get_allocator());
      for (auto it = walk.begin(); it != walk.end(); ++it) ++visited;
    }
    EXPECT_EQ(visited, c.n);
    EXPECT_EQ(alloc_hook::Made(), made);
    EXPECT_EQ(resource.live, nodes);  // the queue given back
    const std::size_t queue = resource.peak - nodes;
    EXPECT_GE(queue, c.widest * sizeof(void*));
    EXPECT_LE(queue, 6 * c.widest * sizeof(void*));

    // Any other allocator, for a mutable tree's walk and a node handle's.
    for (const bool from_node : {false, true}) {
      PeakResource elsewhere;
      const std::pmr::polymorphic_allocator<char> allocator(&elsewhere);
      {
        auto walk = from_node ? LevelOrder(tree.root, allocator) : LevelOrder(tree, allocator);
        EXPECT_EQ(std::distance(walk.begin(), walk.end()), c.n);
      }
      EXPECT_GE(elsewhere.peak, c.widest * sizeof(void*));
      EXPECT_EQ(elsewhere.live, 0U);
      EXPECT_EQ(resource.live, nodes);
    }
  }
}

#if defined(LEVEL_ORDER_TEST_OUT_OF_MEMORY)
// Every allocation the walk makes fails in turn, through the failing
// counting allocator and through the global heap: the step throws
// std::bad_alloc, the iterator stays on its node, the step succeeds when
// tried again, and the whole walk still matches the model, leaking nothing.
template <typename MakeWalk, typename Arm>
void CheckOutOfMemory(const MakeWalk& make_walk, const Nodes& model, const Arm& arm,
                      const std::function<std::int64_t()>& live) {
  for (std::int64_t k = 0;; ++k) {
    SCOPED_TRACE(k);
    ASSERT_LT(k, 1000) << "the walk never ran without a failure";
    bool failed = false;
    Nodes seen;
    seen.reserve(model.size());  // so that only the walk allocates while armed
    const std::int64_t before = live();
    {
      auto walk = make_walk();
      arm(k);
      auto it = walk.begin();  // allocates nothing
      while (it != walk.end()) {
        const Node* const on = &*it;
        seen.push_back(on);
        try {
          ++it;
        } catch (const std::bad_alloc&) {
          failed = true;
          ASSERT_EQ(&*it, on);
          ++it;
        }
      }
      arm(-1);
    }
    EXPECT_EQ(seen, model);
    EXPECT_EQ(live(), before);
    if (!failed) break;
  }
}

TEST(LevelOrderTest, OutOfMemoryLeavesTheIteratorWhereItWas) {
  using test_allocators::CountingAllocator;
  using test_allocators::Ledger;
  using test_allocators::PropagateNone;
  for (const Shape shape : {Shape::kOne, Shape::kRightChain, Shape::kComplete, Shape::kRandom}) {
    SCOPED_TRACE(tree_shapes::Name(shape));
    Ledger ledger;
    binary_tree::BinaryTree<std::int32_t, CountingAllocator<std::int32_t, PropagateNone>> counted{
        CountingAllocator<std::int32_t, PropagateNone>(ledger)};
    tree_shapes::BuildWith(counted, shape, 300, [](std::int32_t i) { return i; });
    const Nodes model = LevelModel(counted.root);
    CheckOutOfMemory([&] { return LevelOrder(counted, counted.get_allocator()); }, model,
                     [&](std::int64_t k) { k < 0 ? ledger.NeverFail() : ledger.FailAfter(k); },
                     [&] { return ledger.Live(); });
    EXPECT_EQ(ledger.Strays(), 0);

    Tree heap;
    tree_shapes::Build(heap, shape, 300);
    CheckOutOfMemory(
        [&] { return LevelOrder(std::as_const(heap)); }, LevelModel(heap.root),
        [](std::int64_t k) { k < 0 ? alloc_hook::NeverFail() : alloc_hook::FailAfter(k); },
        [] { return alloc_hook::Live(); });
  }
}
#endif

// ---------------------------------------------------------------------------
// Leaves.

TEST(LeavesTest, MatchesTheModelOnEveryShape) {
  ForEveryShape([](Tree& tree) {
    EXPECT_EQ(Collect(Leaves(tree)), LeafModel(tree.root));
    EXPECT_EQ(Collect(Leaves(std::as_const(tree))), LeafModel(tree.root));
    for (Node* top : {tree.root, tree.root == nullptr ? nullptr : tree.root->left,
                      tree.root == nullptr ? nullptr : tree.root->right}) {
      EXPECT_EQ(Collect(Leaves(top)), LeafModel(top));
      EXPECT_EQ(Collect(Leaves(static_cast<const Node*>(top))), LeafModel(top));
    }
  });
}

TEST(LeavesTest, IsAForwardBorrowedWalkThatAllocatesNothing) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kRandom, 100, 5);
  using Walk = decltype(Leaves(tree));
  using It = Walk::iterator;
  static_assert(
      std::is_same_v<std::iterator_traits<It>::iterator_category, std::forward_iterator_tag>);
  static_assert(std::is_same_v<decltype(*Leaves(std::as_const(tree)).begin()), const Node&>);
  static_assert(std::is_nothrow_copy_constructible_v<Walk>);
#if __cplusplus >= 202002L && defined(__cpp_lib_ranges)
  static_assert(std::ranges::view<Walk> && std::ranges::borrowed_range<Walk> &&
                std::ranges::forward_range<Walk>);
#endif
  const std::int64_t made = alloc_hook::Made();
  const auto walk = Leaves(tree);
  auto first = walk.begin();
  auto second = first;  // multipass: a copy walks the same leaves
  ++first;
  EXPECT_EQ(std::distance(second, walk.end()), std::distance(first, walk.end()) + 1);
  const binary_tree::ConstLeavesWalk<std::int32_t> as_const = walk;
  EXPECT_EQ(std::distance(as_const.begin(), as_const.end()),
            std::distance(walk.begin(), walk.end()));
  EXPECT_EQ(alloc_hook::Made(), made);
  EXPECT_EQ(Collect(as_const), LeafModel(tree.root));
}

// Ten million nodes deep, on a thread whose stack is 256 KiB: any walk that
// kept a frame per level would overflow it.
constexpr std::int32_t kDeep = 10'000'000;

class DeepLeavesTest : public testing::TestWithParam<Shape> {};

TEST_P(DeepLeavesTest, ChainOnASmallStack) {
  Tree tree;
  tree_shapes::Build(tree, GetParam(), kDeep);
  const Node* deepest = tree.current;  // the last node inserted, at the bottom
  Nodes leaves;
  std::int64_t from_middle = -1;
  small_stack::Run([&] {
    for (const Node& leaf : Leaves(std::as_const(tree))) leaves.push_back(&leaf);
    const Node* middle = tree.root;
    for (std::int32_t i = 0; i < kDeep / 2; ++i) {
      middle = middle->left != nullptr ? middle->left : middle->right;
    }
    from_middle = std::distance(Leaves(middle).begin(), Leaves(middle).end());
  });
  EXPECT_EQ(leaves, Nodes{deepest});
  EXPECT_EQ(from_middle, 1);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepLeavesTest,
                         testing::Values(Shape::kLeftChain, Shape::kRightChain, Shape::kZigZag),
                         testing::PrintToStringParamName());

}  // namespace
