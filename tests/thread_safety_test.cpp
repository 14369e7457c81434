// Const operations on one container from many threads at once, and distinct
// containers changed by their own threads meanwhile. Run under
// ThreadSanitizer by the tsan preset; elsewhere it checks that every thread
// sees the same results.
#include <binary_tree/binary_tree.h>
#include <binary_tree/dot.h>
#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
