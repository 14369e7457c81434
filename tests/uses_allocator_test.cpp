// Values that take an allocator: a pmr tree hands its memory resource on to
// its values, as std::pmr containers do, pairs, nested pairs and tuples
// included; trees nested in their own values, assigned from them; containers
// whose allocator has no default constructor.
#include <binary_tree/binary_tree.h>
#include <binary_tree/pmr.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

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
    EXPECT_TRUE(tree.CreateRoot(copied));
    EXPECT_TRUE(
        tree.InsertLeft(tree.root, std::pmr::string(kLong, std::pmr::new_delete_resource())));
    EXPECT_NE(tree.EmplaceRight(tree.root, kLong), nullptr);
    EXPECT_NE(tree.EmplaceLeft(tree.root->left, 60, 'x'), nullptr);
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
  EXPECT_NE(source.EmplaceRoot(kLong), nullptr);
  EXPECT_NE(source.EmplaceLeft(source.root, kLong), nullptr);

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

// Each kind of value that holds strings somewhere inside it, with the ways of
// making one: `Outside()` a value on the default resource, `Emplace` two
// nodes in place by the forms of construction the kind has. `Strings` lists
// the strings a value holds.
using std::pmr::string;
string Long() { return string(kLong, std::pmr::new_delete_resource()); }

struct PlainString {
  using Value = string;
  static Value Outside() { return Long(); }
  template <typename Tree, typename Node>
  static void Emplace(Tree& tree, Node* node) {
    EXPECT_NE(tree.EmplaceRight(tree.EmplaceRight(node, kLong), 60, 'x'), nullptr);
  }
  static std::vector<const string*> Strings(const Value& v) { return {&v}; }
};
struct Pair {
  using Value = std::pair<string, int>;
  static Value Outside() { return {Long(), 1}; }
  template <typename Tree, typename Node>
  static void Emplace(Tree& tree, Node* node) {
    Node* const right = tree.EmplaceRight(node, kLong, 2);
    EXPECT_NE(tree.EmplaceRight(right, std::piecewise_construct, std::forward_as_tuple(60, 'x'),
                                std::forward_as_tuple(3)),
              nullptr);
  }
  static std::vector<const string*> Strings(const Value& v) { return {&v.first}; }
};
struct NestedPair {
  using Value = std::pair<std::pair<string, int>, string>;
  static Value Outside() { return {{Long(), 1}, Long()}; }
  template <typename Tree, typename Node>
  static void Emplace(Tree& tree, Node* node) {
    Node* const right = tree.EmplaceRight(node, std::make_pair(kLong, 2), kLong);
    EXPECT_NE(tree.EmplaceRight(right, std::piecewise_construct, std::forward_as_tuple(kLong, 3),
                                std::forward_as_tuple(60, 'x')),
              nullptr);
  }
  static std::vector<const string*> Strings(const Value& v) { return {&v.first.first, &v.second}; }
};
// A tuple takes the allocator only in its std::allocator_arg form.
struct Tuple {
  using Value = std::tuple<string>;
  static Value Outside() { return Value(Long()); }
  template <typename Tree, typename Node>
  static void Emplace(Tree& tree, Node* node) {
    EXPECT_NE(tree.EmplaceRight(tree.EmplaceRight(node, kLong), Long()), nullptr);
  }
  static std::vector<const string*> Strings(const Value& v) { return {&std::get<0>(v)}; }
};
// A value with no allocator anywhere is made as it is without one.
struct Plain {
  using Value = int;
  static Value Outside() { return 1; }
  template <typename Tree, typename Node>
  static void Emplace(Tree& tree, Node* node) {
    EXPECT_NE(tree.EmplaceRight(tree.EmplaceRight(node, 2), 3), nullptr);
  }
  static std::vector<const string*> Strings(const Value& /*v*/) { return {}; }
};

template <typename Kind>
class ValueKindTest : public testing::Test {
 protected:
  using Tree = binary_tree::pmr::BinaryTree<typename Kind::Value>;

  // Every string of every value comes from `resource`, which holds the
  // nodes and those strings and nothing else.
  static void ExpectAllFrom(const Tree& tree, const CountingResource& resource) {
    std::size_t strings = 0;
    for (const auto& node : PreOrder(tree)) {
      for (const string* text : Kind::Strings(node.value)) {
        EXPECT_EQ(text->get_allocator().resource(), &resource) << *text;
        EXPECT_GE(text->size(), 40U) << *text;
        ++strings;
      }
    }
    EXPECT_EQ(resource.live, static_cast<std::size_t>(tree.count) + strings);
  }
};

using ValueKinds = testing::Types<PlainString, Pair, NestedPair, Tuple, Plain>;
class ValueKindNames {
 public:
  template <typename Kind>
  static std::string GetName(int /*index*/) {
    if constexpr (std::is_same_v<Kind, PlainString>) return "PlainString";
    if constexpr (std::is_same_v<Kind, Pair>) return "Pair";
    if constexpr (std::is_same_v<Kind, NestedPair>) return "NestedPair";
    if constexpr (std::is_same_v<Kind, Tuple>) return "Tuple";
    return "Plain";
  }
};
TYPED_TEST_SUITE(ValueKindTest, ValueKinds, ValueKindNames);

TYPED_TEST(ValueKindTest, EveryValueAllocatesFromTheTreesResource) {
  using Tree = typename TestFixture::Tree;
  CountingResource resource;
  CountingResource copies;
  CountingResource moves;
  {
    Tree tree{&resource};
    const auto outside = TypeParam::Outside();
    EXPECT_TRUE(tree.CreateRoot(outside));                          // a copy
    EXPECT_TRUE(tree.InsertLeft(tree.root, TypeParam::Outside()));  // a move
    TypeParam::Emplace(tree, tree.root);                            // in place, two forms
    ASSERT_EQ(tree.count, 4);
    this->ExpectAllFrom(tree, resource);

    Tree copy(tree, &copies);
    EXPECT_TRUE(copy == tree);
    this->ExpectAllFrom(copy, copies);
    // Unequal resources: each value moves into a node of the other.
    const Tree moved(std::move(copy), &moves);
    EXPECT_TRUE(moved == tree);
    this->ExpectAllFrom(moved, moves);
    EXPECT_EQ(copies.live, 0U);
  }
  EXPECT_EQ(resource.live, 0U);
  EXPECT_EQ(moves.live, 0U);
}

// A node made directly by a pmr allocator, from a value, a moved value or
// nothing, hands the allocator on to its value like the in-place form.
TEST(UsesAllocatorTest, NodesMadeByThePmrAllocatorGiveTheirValuesItsResource) {
  using Node = PmrStringTree::Node;
  using Traits = std::allocator_traits<std::pmr::polymorphic_allocator<Node>>;
  CountingResource resource;
  std::pmr::polymorphic_allocator<Node> allocator(&resource);
  const string outside = Long();
  Node* const nodes[] = {Traits::allocate(allocator, 1), Traits::allocate(allocator, 1),
                         Traits::allocate(allocator, 1)};
  Traits::construct(allocator, nodes[0], outside);
  Traits::construct(allocator, nodes[1], Long());
  Traits::construct(allocator, nodes[2]);
  for (Node* node : nodes) {
    EXPECT_EQ(node->value.get_allocator().resource(), &resource);
  }
  EXPECT_EQ(nodes[1]->value, outside);
  EXPECT_EQ(resource.live, 5U);  // three nodes, two buffers
  for (Node* node : nodes) {
    Traits::destroy(allocator, node);
    Traits::deallocate(allocator, node, 1);
  }
  EXPECT_EQ(resource.live, 0U);
}

// A value that holds a tree of its own kind: the tree's type is used while
// the value's type is still incomplete.
struct Directory {
  std::string name;
  binary_tree::BinaryTree<Directory> children;
};

TEST(UsesAllocatorTest, AValueMayHoldATreeOfItsOwnType) {
  binary_tree::BinaryTree<Directory> tree;
  EXPECT_NE(tree.EmplaceRoot(Directory{"root", {}}), nullptr);
  EXPECT_NE(tree.root->value.children.EmplaceRoot(Directory{"nested", {}}), nullptr);
  EXPECT_NE(tree.root->value.children.EmplaceLeft(tree.root->value.children.root,
                                                  Directory{"deeper", {}}),
            nullptr);
  const binary_tree::BinaryTree<Directory> copy = tree;
  EXPECT_EQ(copy.root->value.name, "root");
  EXPECT_EQ(copy.root->value.children.count, 2);
  EXPECT_EQ(copy.root->value.children.root->left->value.name, "deeper");
}

// A tree assigned from a tree inside one of its own values: the source is
// taken before the tree it lives in is released (ASan sees a use after free
// otherwise), whether the nodes are taken or, with unequal allocators, the
// values moved.
TEST(UsesAllocatorTest, ATreeMayBeMoveAssignedFromATreeInsideItsOwnValue) {
  binary_tree::BinaryTree<Directory> tree;
  EXPECT_NE(tree.EmplaceRoot(Directory{"root", {}}), nullptr);
  EXPECT_TRUE(tree.InsertRight(tree.root, Directory{"sibling", {}}));
  auto& nested = tree.root->value.children;
  EXPECT_NE(nested.EmplaceRoot(Directory{"nested", {}}), nullptr);
  EXPECT_NE(nested.EmplaceLeft(nested.root, Directory{"deeper", {}}), nullptr);
  auto* const nested_root = nested.root;

  tree = std::move(tree.root->value.children);
  EXPECT_EQ(tree.root, nested_root);
  ASSERT_EQ(tree.count, 2);
  EXPECT_EQ(tree.root->value.name, "nested");
  EXPECT_EQ(tree.root->left->value.name, "deeper");
  EXPECT_TRUE(tree.Verify());
}

struct PmrDirectory {
  std::string name;
  binary_tree::pmr::BinaryTree<PmrDirectory> children;  // on the default resource
};

TEST(UsesAllocatorTest, ATreeMayBeMoveAssignedFromAnUnequalTreeInsideItsOwnValue) {
  CountingResource resource;
  {
    binary_tree::pmr::BinaryTree<PmrDirectory> tree{&resource};
    EXPECT_NE(tree.EmplaceRoot(PmrDirectory{"root", {}}), nullptr);
    auto& nested = tree.root->value.children;
    ASSERT_NE(nested.get_allocator(), tree.get_allocator());
    EXPECT_NE(nested.EmplaceRoot(PmrDirectory{"nested", {}}), nullptr);
    EXPECT_NE(nested.EmplaceRight(nested.root, PmrDirectory{"deeper", {}}), nullptr);

    tree = std::move(tree.root->value.children);
    ASSERT_EQ(tree.count, 2);
    EXPECT_EQ(tree.root->value.name, "nested");
    EXPECT_EQ(tree.root->right->value.name, "deeper");
    EXPECT_EQ(tree.get_allocator().resource(), &resource);
    EXPECT_EQ(resource.live, 2U);
    EXPECT_TRUE(tree.Verify());
  }
  EXPECT_EQ(resource.live, 0U);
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
  EXPECT_TRUE(tree->CreateRoot(1));
  EXPECT_TRUE(tree->InsertLeft(tree->root, 2));
  EXPECT_EQ(arena, 2);
  tree.reset();
  EXPECT_EQ(arena, 0);
}

}  // namespace
