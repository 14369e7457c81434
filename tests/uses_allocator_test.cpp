// Values that take an allocator: a pmr tree hands its memory resource on to
// its values, as std::pmr containers do; trees nested in their own values;
// containers whose allocator has no default constructor.
#include <binary_tree/binary_tree.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <utility>

namespace {

using PmrStringTree = binary_tree::pmr::BinaryTree<std::pmr::string>;

// Counts the blocks it hands out and takes back; allocates from the heap.
class CountingResource : public std::pmr::memory_resource {
 public:
  std::size_t live = 0;
  std::size_t made = 0;

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    ++live;
    ++made;
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override {
    --live;
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
};

// Longer than any small-string buffer, so that the string allocates.
const char* const kLong = "a value long enough to need a buffer of its own";

TEST(UsesAllocatorTest, EveryWayOfMakingAValueUsesTheTreesResource) {
  CountingResource resource;
  {
    PmrStringTree tree{&resource};
    const std::pmr::string copied(kLong, std::pmr::new_delete_resource());
    tree.CreateRoot(copied);
    tree.InsertLeft(tree.root, std::pmr::string(kLong, std::pmr::new_delete_resource()));
    tree.EmplaceRight(tree.root, kLong);
    tree.EmplaceLeft(tree.root->left, 60, 'x');
    for (const auto& node : PreOrder(tree)) {
      EXPECT_EQ(node.value.get_allocator().resource(), &resource) << node.value;
    }
    // Four nodes and four buffers.
    EXPECT_EQ(resource.live, 8U);
  }
  EXPECT_EQ(resource.live, 0U);
}

TEST(UsesAllocatorTest, CopiesGiveTheirValuesTheCopysResource) {
  CountingResource source_resource;
  CountingResource target_resource;
  PmrStringTree source{&source_resource};
  source.EmplaceRoot(kLong);
  source.EmplaceLeft(source.root, kLong);

  // A copy construction takes the default resource, as std::pmr containers do.
  const PmrStringTree copy = source;
  EXPECT_EQ(copy.get_allocator().resource(), std::pmr::get_default_resource());
  EXPECT_EQ(copy.root->left->value.get_allocator().resource(), std::pmr::get_default_resource());

  PmrStringTree target{&target_resource};
  target = source;
  EXPECT_EQ(target.root->value.get_allocator().resource(), &target_resource);
  EXPECT_EQ(target.root->left->value.get_allocator().resource(), &target_resource);
  EXPECT_EQ(target_resource.live, 4U);

  const PmrStringTree part(source.CopySubtree(source.root->left), &target_resource);
  EXPECT_EQ(part.root->value.get_allocator().resource(), &target_resource);
  EXPECT_EQ(part.root->value, kLong);
}

// A value that holds a tree of its own kind: the tree's type is used while
// the value's type is still incomplete.
struct Directory {
  std::string name;
  binary_tree::BinaryTree<Directory> children;
};

TEST(UsesAllocatorTest, AValueMayHoldATreeOfItsOwnType) {
  binary_tree::BinaryTree<Directory> tree;
  tree.EmplaceRoot(Directory{"root", {}});
  tree.root->value.children.EmplaceRoot(Directory{"nested", {}});
  tree.root->value.children.EmplaceLeft(tree.root->value.children.root, Directory{"deeper", {}});
  const binary_tree::BinaryTree<Directory> copy = tree;
  EXPECT_EQ(copy.root->value.name, "root");
  EXPECT_EQ(copy.root->value.children.count, 2);
  EXPECT_EQ(copy.root->value.children.root->left->value.name, "deeper");
}

// An allocator that can only be made from an arena pointer.
template <typename T>
struct ArenaOnly {
  using value_type = T;
  explicit ArenaOnly(int* arena) noexcept : arena(arena) {}
  template <typename U>
  ArenaOnly(const ArenaOnly<U>& other) noexcept : arena(other.arena) {}  // NOLINT: rebinding
  T* allocate(std::size_t n) {
    ++*arena;
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    --*arena;
    std::allocator<T>().deallocate(p, n);
  }
  friend bool operator==(const ArenaOnly& a, const ArenaOnly& b) { return a.arena == b.arena; }
  friend bool operator!=(const ArenaOnly& a, const ArenaOnly& b) { return a.arena != b.arena; }
  int* arena;
};

TEST(UsesAllocatorTest, AnAllocatorWithoutDefaultConstructorWorksInsideOptional) {
  int arena = 0;
  std::optional<binary_tree::BinaryTree<int, ArenaOnly<int>>> tree;
  tree.emplace(ArenaOnly<int>(&arena));
  tree->CreateRoot(1);
  tree->InsertLeft(tree->root, 2);
  EXPECT_EQ(arena, 2);
  tree.reset();
  EXPECT_EQ(arena, 0);
}

}  // namespace
