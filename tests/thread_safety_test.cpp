// Const operations on one container from many threads at once, and distinct
// containers changed by their own threads meanwhile; const operations of a
// pmr tree whose memory resource is not thread-safe. Run under
// ThreadSanitizer by the tsan preset; elsewhere it checks that every thread
// sees the same results, and that the resource is never reached.
#include <binary_tree/binary_tree.h>
#include <binary_tree/dot.h>
#include <binary_tree/pmr.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tree_shapes.h"

namespace {

using tree_shapes::Shape;
using Tree = binary_tree::BinaryTree<std::int32_t>;
using Node = Tree::Node;

constexpr int kThreads = 8;
constexpr std::int32_t kNodes = 100000;

// What one thread computes from the shared tree with const operations only.
struct Reading {
  std::int64_t pre_sum = 0;
  std::int64_t in_sum = 0;
  std::int64_t post_sum = 0;
  bool verified = false;
  bool equal_to_itself = false;
  bool copy_equal = false;
  std::int32_t copy_count = 0;
  std::int32_t size = 0;
  std::int32_t height = 0;
  std::int32_t depth_of_left = 0;
  std::int32_t subtree_copy_count = 0;
  bool post_order_ends_at_root = false;
  std::string dot;

  bool operator==(const Reading& o) const {
    return pre_sum == o.pre_sum && in_sum == o.in_sum && post_sum == o.post_sum &&
           verified == o.verified && equal_to_itself == o.equal_to_itself &&
           copy_equal == o.copy_equal && copy_count == o.copy_count && size == o.size &&
           height == o.height && depth_of_left == o.depth_of_left &&
           subtree_copy_count == o.subtree_copy_count &&
           post_order_ends_at_root == o.post_order_ends_at_root && dot == o.dot;
  }
};

Reading Read(const Tree& shared) {
  Reading r;
  for (const Node& node : PreOrder(shared)) r.pre_sum += node.value;
  for (const Node& node : InOrder(shared)) r.in_sum += node.value;
  const Node* last = nullptr;
  for (const Node& node : PostOrder(shared)) {
    r.post_sum += node.value;
    last = &node;
  }
  r.verified = shared.Verify();
  r.equal_to_itself = shared == shared;
  const Tree copy(shared);
  r.copy_equal = copy == shared;
  r.copy_count = copy.count;
  const Node* const root = shared.root;
  r.size = binary_tree::SubtreeSize(root);
  r.height = binary_tree::Height(root);
  r.depth_of_left = binary_tree::Depth(shared.LeftChild(root));
  r.subtree_copy_count = shared.CopySubtree(shared.RightChild(root)).count;
  r.post_order_ends_at_root = last == root;
  std::ostringstream dot;
  binary_tree::WriteDot(dot, shared);
  r.dot = dot.str();
  return r;
}

// Changes a tree of the thread's own with every kind of non-const
// operation; returns its final check.
bool Churn(unsigned seed) {
  Tree own;
  tree_shapes::Build(own, Shape::kRandom, 2000, seed);
  for (int round = 0; round < 20; ++round) {
    Tree cut = own.Extract(own.root->left);
    // After a left rotation the old root is the new root's left child.
    if (own.RotateLeft(own.root)) {
      EXPECT_TRUE(own.RotateRight(own.root));
    }
    if (own.root == nullptr) return false;
    Node* leaf = own.root;
    while (leaf->right != nullptr) leaf = leaf->right;
    EXPECT_TRUE(own.AttachRight(leaf, std::move(cut)));
    const bool free = leaf->left == nullptr;
    EXPECT_EQ(own.InsertLeft(leaf, round), free);
    EXPECT_TRUE(own.Remove(own.root->right));
    Tree copy = own;
    own = std::move(copy);
    if (own.root->left == nullptr) {
      EXPECT_TRUE(own.InsertLeft(own.root, -round));
    }
  }
  return own.Verify();
}

TEST(ThreadSafetyTest, ConstOperationsOnOneTreeFromManyThreads) {
  Tree shared;
  tree_shapes::Build(shared, Shape::kRandom, kNodes, 7);
  shared.auxList1 = new binary_tree::LinkedList;
  shared.auxList1->Prepend(1);
  const Tree& view = shared;
  const Reading expected = Read(view);
  ASSERT_TRUE(expected.verified);
  ASSERT_EQ(expected.size, kNodes);
  ASSERT_TRUE(expected.post_order_ends_at_root);

  std::vector<Reading> readings(kThreads);
  std::vector<char> churned(kThreads);  // not vector<bool>: its bits share words
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      readings[t] = Read(view);
      churned[t] = Churn(static_cast<unsigned>(t) + 1) ? 1 : 0;
      readings[t] = readings[t] == Read(view) ? readings[t] : Reading{};
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(readings[t] == expected) << "thread " << t;
    EXPECT_NE(churned[t], 0) << "thread " << t;
  }
  EXPECT_TRUE(shared.Verify());
}

// A resource for one thread at a time (std::pmr::unsynchronized_pool_resource)
// that counts its allocations, without synchronisation either: two threads
// reaching it at once are a race ThreadSanitizer reports, and any allocation
// at all shows in the count.
class OneThreadResource : public std::pmr::memory_resource {
 public:
  std::size_t allocations = 0;

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    ++allocations;
    return pool_.allocate(bytes, alignment);
  }
  void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
    pool_.deallocate(block, bytes, alignment);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
  std::pmr::unsynchronized_pool_resource pool_;
};

// Every const operation on a pmr tree, from 4 threads at once: the walks
// (LevelOrder's queue among them), Verify, ==, the measures, copies and
// CopySubtree (whose allocator is the copy's, the default resource), and
// WriteDot. None may take memory from the tree's resource, which is not
// made for threads: a const operation allocates from the tree's allocator
// only when the caller passes it.
TEST(ThreadSafetyTest, ConstOperationsOfAPmrTreeLeaveItsResourceAlone) {
  constexpr int kReaders = 4;
  OneThreadResource resource;
  binary_tree::pmr::BinaryTree<std::int32_t> shared{&resource};
  tree_shapes::BuildWith(
      shared, Shape::kRandom, 5000, [](std::int32_t i) { return i; }, 3);
  const auto& view = shared;
  const std::size_t allocations = resource.allocations;

  std::vector<std::int64_t> sums(kReaders);
  std::vector<std::thread> threads;
  threads.reserve(kReaders);
  for (int t = 0; t < kReaders; ++t) {
    threads.emplace_back([&, t] {
      std::int64_t sum = 0;
      for (int round = 0; round < 10; ++round) {
        for (const auto& node : LevelOrder(view)) sum += node.value;
        for (const auto& node : LevelOrder(view.root)) sum += node.value;
        for (const auto& node : PreOrder(view)) sum += node.value;
        for (const auto& node : Leaves(view)) sum += node.value;
      }
      const binary_tree::pmr::BinaryTree<std::int32_t> copy(view);
      const bool same = view.Verify() && view == view && copy == view &&
                        view.CopySubtree(view.root->left).count == SubtreeSize(view.root->left);
      std::ostringstream dot;
      binary_tree::WriteDot(dot, view);
      sums[t] = same && !dot.str().empty() ? sum + Height(view.root) : -1;
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (int t = 0; t < kReaders; ++t) EXPECT_EQ(sums[t], sums[0]) << "thread " << t;
  EXPECT_GT(sums[0], 0);
  EXPECT_EQ(resource.allocations, allocations);  // the readers never reached the resource
  EXPECT_TRUE(shared.Verify());
}

}  // namespace
