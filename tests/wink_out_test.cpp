// Releasing a whole tree on a monotonic resource without a walk: only where
// nothing could tell (trivially destructible values, exactly a
// std::pmr::monotonic_buffer_resource, the whole tree); everywhere else every
// value is destroyed and every node given back.
#include <binary_tree/binary_tree.h>
#include <binary_tree/pmr.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <utility>

#include "tree_shapes.h"

namespace {

template <typename T>
using PmrTree = binary_tree::BinaryTree<T, std::pmr::polymorphic_allocator<T>>;

// A monotonic resource that counts what is given back: a class derived from
// it may give deallocation an effect, so its trees must walk.
class CountingMonotonic : public std::pmr::monotonic_buffer_resource {
 public:
  std::int64_t given_back = 0;

 protected:
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
    ++given_back;
    std::pmr::monotonic_buffer_resource::do_deallocate(p, bytes, alignment);
  }
};

// A value that counts its destructions.
struct Counted {
  explicit Counted(std::pair<std::int32_t, std::int64_t*> made)
      : value(made.first), destroyed_(made.second) {}
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  ~Counted() { ++*destroyed_; }
  std::int32_t value;
  std::int64_t* destroyed_;
};

template <typename Tree>
void Fill(Tree& tree, std::int32_t n) {
  tree_shapes::BuildWith(tree, tree_shapes::Shape::kRandom, n, [](std::int32_t i) { return i; });
}

TEST(WinkOutTest, AWholeTreeOnAMonotonicResourceIsForgottenWhole) {
  std::pmr::monotonic_buffer_resource resource;
  PmrTree<std::int32_t> tree(&resource);
  Fill(tree, 500);
  EXPECT_TRUE(tree.Remove(tree.root));
  EXPECT_EQ(tree.root, nullptr);
  EXPECT_EQ(tree.current, nullptr);
  EXPECT_EQ(tree.count, 0);
  Fill(tree, 500);
  tree.clear();
  EXPECT_TRUE(tree.empty());
  EXPECT_EQ(tree.count, 0);
  EXPECT_TRUE(tree.Verify());
}

// A subtree needs its size for the count, so it is walked.
TEST(WinkOutTest, ASubtreeIsCountedOutByTheWalk) {
  std::pmr::monotonic_buffer_resource resource;
  PmrTree<std::int32_t> tree(&resource);
  Fill(tree, 500);
  auto* const top = tree.root->left != nullptr ? tree.root->left : tree.root->right;
  const std::int32_t size = binary_tree::SubtreeSize(top);
  EXPECT_TRUE(tree.Remove(top));
  EXPECT_EQ(tree.count, 500 - size);
  EXPECT_TRUE(tree.Verify());
}

TEST(WinkOutTest, AResourceDerivedFromMonotonicGetsEveryNodeBack) {
  CountingMonotonic resource;
  {
    PmrTree<std::int32_t> tree(&resource);
    Fill(tree, 300);
    EXPECT_TRUE(tree.Remove(tree.root));
    EXPECT_EQ(resource.given_back, 300);
    Fill(tree, 200);
  }
  EXPECT_EQ(resource.given_back, 500);
}

TEST(WinkOutTest, ValuesWithADestructorAreDestroyedOnAMonotonicResource) {
  std::pmr::monotonic_buffer_resource resource;
  std::int64_t destroyed = 0;
  {
    PmrTree<Counted> tree(&resource);
    tree_shapes::BuildWith(tree, tree_shapes::Shape::kComplete, 100, [&destroyed](std::int32_t i) {
      return std::pair<std::int32_t, std::int64_t*>(i, &destroyed);
    });
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(tree.Remove(tree.root));
    EXPECT_EQ(destroyed, 100);
    tree_shapes::BuildWith(tree, tree_shapes::Shape::kComplete, 50, [&destroyed](std::int32_t i) {
      return std::pair<std::int32_t, std::int64_t*>(i, &destroyed);
    });
  }
  EXPECT_EQ(destroyed, 150);
}

}  // namespace
