// BinaryTree with allocators other than std::allocator: every node from and back to the
// container's allocator, the propagation rules on copy, move and swap, failures injected by the
// allocator, grafting between allocators, and pmr resources.
#include <binary_tree/binary_tree.h>
#include <binary_tree/pmr.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "alloc_hook.h"
#include "test_allocators.h"

namespace {

using binary_tree::BinaryTree;
using binary_tree::LinkedList;
using test_allocators::CountingAllocator;
using test_allocators::CountingResource;
using test_allocators::Ledger;

// With the default allocator the container keeps the layout of its six public fields.
struct SixFields {
  void* current;
  void* root;
  std::int32_t count;
  void* aux_list1;
  void* aux_list2;
  void* aux_list3;
};
static_assert(sizeof(BinaryTree<std::int32_t>) == sizeof(SixFields));
static_assert(alignof(BinaryTree<std::int32_t>) == alignof(SixFields));
static_assert(sizeof(BinaryTree<std::string>) == sizeof(SixFields));

// A stateless allocator whose move assignment does not propagate but which is always equal:
// moving still cannot allocate.
template <typename T>
struct AlwaysEqual : std::allocator<T> {
  using propagate_on_container_move_assignment = std::false_type;
  using is_always_equal = std::true_type;
  template <typename U>
  struct rebind {
    using other = AlwaysEqual<U>;
  };
  AlwaysEqual() = default;
  template <typename U>
  AlwaysEqual(const AlwaysEqual<U>& /*other*/) noexcept {}  // NOLINT: a rebind
};
static_assert(sizeof(BinaryTree<std::int32_t, AlwaysEqual<std::int32_t>>) == sizeof(SixFields));
static_assert(std::is_nothrow_move_assignable_v<BinaryTree<std::int32_t>>);
static_assert(std::is_nothrow_move_assignable_v<BinaryTree<std::int32_t, AlwaysEqual<int>>>);
static_assert(!std::is_nothrow_move_assignable_v<binary_tree::pmr::BinaryTree<std::int32_t>>);
static_assert(std::is_nothrow_move_constructible_v<binary_tree::pmr::BinaryTree<std::int32_t>>);

// The tree's structure and values as text, e.g. "1(2(,),)".
template <typename Node>
std::string Describe(const Node* node) {
  if (node == nullptr) return "";
  return std::to_string(node->value) + "(" + Describe(node->left) + "," + Describe(node->right) +
         ")";
}

template <typename Node>
void PostOrder(const Node* node, std::vector<const void*>& out) {
  if (node == nullptr) return;
  PostOrder(node->left, out);
  PostOrder(node->right, out);
  out.push_back(node);
}

// Fills an empty tree with the complete shape of `n` nodes, values 0..n-1 in level order. Node
// i + 1 (counting from 1) is reached from the root by the bits of i + 1 below the top one, so
// building needs no allocation besides the nodes.
template <typename Tree>
void Fill(Tree& tree, std::int32_t n) {
  if (n <= 0) return;
  EXPECT_TRUE(tree.CreateRoot(0));
  for (std::int32_t i = 1; i < n; ++i) {
    const auto label = static_cast<std::uint32_t>(i + 1);
    int bit = 30;
    while ((label >> bit) == 0) --bit;
    typename Tree::Node* node = tree.root;
    for (--bit; bit > 0; --bit) node = ((label >> bit) & 1U) != 0 ? node->right : node->left;
    EXPECT_TRUE((label & 1U) != 0 ? tree.InsertRight(node, i) : tree.InsertLeft(node, i));
  }
}

// What a caller can observe of a container's tree, by value and by identity.
template <typename Tree>
struct Snapshot {
  explicit Snapshot(const Tree& tree)
      : root(tree.root), current(tree.current), count(tree.count), shape(Describe(tree.root)) {}
  bool operator==(const Snapshot& o) const {
    return root == o.root && current == o.current && count == o.count && shape == o.shape;
  }
  const void* root;
  const void* current;
  std::int32_t count;
  std::string shape;
};

// Allocator kinds. Each gives its allocator template, the behaviours that differ between kinds,
// and Pools: three allocator identities a, b and copies, each with its Ledger. `copies` is where
// the copy of a container goes when the kind sends copies elsewhere.
enum Which { kA, kB, kCopies };

template <typename Policy>
struct Counting {
  template <typename T>
  using Allocator = CountingAllocator<T, Policy>;
  static constexpr bool kCopyAssignPropagates = Policy::copy_assignment;
  static constexpr bool kMoveAssignPropagates = Policy::move_assignment;
  static constexpr bool kSwapPropagates = Policy::swap;
  static constexpr bool kCopiesElsewhere = Policy::fresh_copies;

  class Pools {
   public:
    Pools() {
      for (Ledger& ledger : ledgers_) ledger.copies_to = &ledgers_[kCopies];
    }
    Ledger& Books(Which which) { return ledgers_[which]; }
    template <typename T>
    Allocator<T> Get(Which which) {
      return Allocator<T>(ledgers_[which]);
    }

   private:
    Ledger ledgers_[3];
  };
};

struct Pmr {
  template <typename T>
  using Allocator = std::pmr::polymorphic_allocator<T>;
  static constexpr bool kCopyAssignPropagates = false;
  static constexpr bool kMoveAssignPropagates = false;
  static constexpr bool kSwapPropagates = false;
  // A copy gets the default resource.
  static constexpr bool kCopiesElsewhere = true;

  class Pools {
   public:
    Pools() : saved_default_(std::pmr::set_default_resource(&resources_[kCopies])) {}
    Pools(const Pools&) = delete;
    Pools& operator=(const Pools&) = delete;
    ~Pools() { std::pmr::set_default_resource(saved_default_); }
    Ledger& Books(Which which) { return resources_[which].ledger; }
    template <typename T>
    Allocator<T> Get(Which which) {
      return Allocator<T>(&resources_[which]);
    }

   private:
    CountingResource resources_[3];
    std::pmr::memory_resource* saved_default_;
  };
};

template <typename Kind>
class AllocatorKindTest : public testing::Test {
 protected:
  using Allocator = typename Kind::template Allocator<std::int32_t>;
  using Tree = BinaryTree<std::int32_t, Allocator>;
  using Node = typename Tree::Node;

  Allocator Get(Which which) { return pools_.template Get<std::int32_t>(which); }
  Ledger& Books(Which which) { return pools_.Books(which); }
  Tree Make(Which which, std::int32_t n) {
    Tree tree(Get(which));
    Fill(tree, n);
    return tree;
  }
  std::int64_t Live(Which which) { return Books(which).Live(); }
  std::int64_t Made(Which which) { return Books(which).Made(); }
  // Where the copy of a container on `which` goes.
  static Which CopyOf(Which which) { return Kind::kCopiesElsewhere ? kCopies : which; }

  // Every block was returned, each to the ledger that handed it out.
  void TearDown() override {
    for (Which which : {kA, kB, kCopies}) {
      EXPECT_EQ(Live(which), 0) << "ledger " << which;
      EXPECT_EQ(Books(which).Strays(), 0) << "ledger " << which;
    }
  }

 private:
  typename Kind::Pools pools_;
};

using Kinds =
    testing::Types<Counting<test_allocators::PropagateAll>,
                   Counting<test_allocators::PropagateNone>, Counting<test_allocators::FreshCopies>,
                   Counting<test_allocators::PropagateOnMove>, Pmr>;

class KindNames {
 public:
  template <typename Kind>
  static std::string GetName(int /*index*/) {
    if constexpr (std::is_same_v<Kind, Pmr>) {
      return "Pmr";
    } else if constexpr (std::is_same_v<Kind, Counting<test_allocators::PropagateAll>>) {
      return "PropagateAll";
    } else if constexpr (std::is_same_v<Kind, Counting<test_allocators::PropagateNone>>) {
      return "PropagateNone";
    } else if constexpr (std::is_same_v<Kind, Counting<test_allocators::FreshCopies>>) {
      return "FreshCopies";
    } else {
      return "PropagateOnMove";
    }
  }
};

TYPED_TEST_SUITE(AllocatorKindTest, Kinds, KindNames);

TYPED_TEST(AllocatorKindTest, EveryNodeComesFromAndReturnsToTheContainersAllocator) {
  using Tree = typename TestFixture::Tree;
  const std::int64_t global = alloc_hook::Made();
  {
    Tree tree(this->Get(kA));
    EXPECT_TRUE(tree.get_allocator() == this->Get(kA));
    Fill(tree, 7);
    EXPECT_EQ(this->Live(kA), 7);
    EXPECT_NE(tree.EmplaceLeft(tree.root->left->left, 7), nullptr);
    EXPECT_TRUE(tree.InsertRight(tree.root->left->left, 8));
    EXPECT_EQ(this->Live(kA), 9);

    // A node linked by hand, and one given back unlinked.
    auto* by_hand = tree.NewNode(9);
    by_hand->parent = tree.root->right->right;
    tree.root->right->right->left = by_hand;
    ++tree.count;
    tree.DeleteNode(tree.NewNode(10));
    EXPECT_EQ(this->Live(kA), 10);
    EXPECT_TRUE(tree.Verify());

    EXPECT_TRUE(tree.RotateLeft(tree.root));
    EXPECT_TRUE(tree.Remove(tree.root->left->left));
    EXPECT_EQ(this->Live(kA), tree.count);
    EXPECT_TRUE(tree.CreateRoot(11));
    EXPECT_EQ(this->Live(kA), 1);
  }
  EXPECT_EQ(this->Live(kA), 0);
  EXPECT_EQ(this->Made(kA), 12);
  EXPECT_EQ(this->Made(kB) + this->Made(kCopies), 0);
  EXPECT_EQ(alloc_hook::Made(), global);
}

TYPED_TEST(AllocatorKindTest, RemoveAndDestructionReleaseThroughTheAllocatorInPostOrder) {
  using Tree = typename TestFixture::Tree;
  std::vector<const void*> expected;
  {
    Tree tree = this->Make(kA, 9);
    PostOrder(tree.root->left, expected);
    EXPECT_TRUE(tree.Remove(tree.root->left));
    PostOrder(tree.root, expected);
  }
  EXPECT_EQ(this->Books(kA).Released(), expected);
}

TYPED_TEST(AllocatorKindTest, CopiesTakeTheSelectedAllocator) {
  using Tree = typename TestFixture::Tree;
  const Tree source = this->Make(kA, 6);
  const std::string shape = Describe(source.root);
  const Which elsewhere = this->CopyOf(kA);
  const std::int64_t global = alloc_hook::Made();
  {
    const Tree copy(source);
    EXPECT_TRUE(copy.get_allocator() == this->Get(elsewhere));
    EXPECT_EQ(this->Live(elsewhere), elsewhere == kA ? 12 : 6);

    const Tree given(source, this->Get(kB));
    EXPECT_TRUE(given.get_allocator() == this->Get(kB));
    EXPECT_EQ(this->Live(kB), 6);

    const Tree part = source.CopySubtree(source.root->left);
    EXPECT_TRUE(part.get_allocator() == this->Get(elsewhere));
    EXPECT_EQ(part.count, 3);
    EXPECT_EQ(this->Live(elsewhere), elsewhere == kA ? 15 : 9);
    EXPECT_EQ(alloc_hook::Made(), global);

    EXPECT_EQ(Describe(copy.root), shape);
    EXPECT_EQ(Describe(given.root), shape);
    EXPECT_EQ(Describe(part.root), Describe(source.root->left));
  }
  EXPECT_EQ(this->Live(kA), 6);
  EXPECT_EQ(Describe(source.root), shape);
}

TYPED_TEST(AllocatorKindTest, CopyAssignmentPropagatesOnlyWhenTheTraitSaysSo) {
  using Tree = typename TestFixture::Tree;
  using Kind = TypeParam;
  const Tree source = this->Make(kA, 5);
  Tree target = this->Make(kB, 3);
  const std::int64_t global = alloc_hook::Made();
  target = source;
  EXPECT_EQ(alloc_hook::Made(), global);
  const Which expected = Kind::kCopyAssignPropagates ? kA : kB;
  EXPECT_TRUE(target.get_allocator() == this->Get(expected));
  EXPECT_EQ(this->Live(kA), Kind::kCopyAssignPropagates ? 10 : 5);
  EXPECT_EQ(this->Live(kB), Kind::kCopyAssignPropagates ? 0 : 5);
  EXPECT_EQ(Describe(target.root), Describe(source.root));
  EXPECT_EQ(target.count, 5);
  EXPECT_TRUE(target.Verify());
}

TYPED_TEST(AllocatorKindTest, MoveConstructionTakesTheNodesOrMovesIntoAnotherAllocator) {
  using Tree = typename TestFixture::Tree;
  Tree source = this->Make(kA, 5);
  source.auxList1 = new LinkedList;
  LinkedList* const list = source.auxList1;
  auto* const root = source.root;
  const std::string shape = Describe(root);
  const std::int64_t global = alloc_hook::Made();

  Tree taken(std::move(source));
  EXPECT_EQ(taken.root, root);
  EXPECT_TRUE(taken.get_allocator() == this->Get(kA));
  Tree same(std::move(taken), this->Get(kA));
  EXPECT_EQ(same.root, root);
  EXPECT_EQ(this->Made(kA), 5);

  Tree other(std::move(same), this->Get(kB));
  EXPECT_EQ(alloc_hook::Made(), global);
  EXPECT_TRUE(other.get_allocator() == this->Get(kB));
  EXPECT_EQ(this->Live(kA), 0);
  EXPECT_EQ(this->Live(kB), 5);
  EXPECT_EQ(Describe(other.root), shape);
  EXPECT_EQ(other.current, other.root->left->right);
  EXPECT_EQ(other.auxList1, list);
  EXPECT_TRUE(other.Verify());
  // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is checked
  for (const Tree* moved : {&source, &taken, &same}) {
    EXPECT_EQ(moved->root, nullptr);
    EXPECT_EQ(moved->count, 0);
    EXPECT_EQ(moved->auxList1, nullptr);
  }
}

TYPED_TEST(AllocatorKindTest, MoveAssignmentBetweenEqualAllocatorsTakesTheNodes) {
  using Tree = typename TestFixture::Tree;
  Tree source = this->Make(kA, 4);
  Tree target = this->Make(kA, 2);
  auto* const root = source.root;
  target = std::move(source);
  EXPECT_EQ(target.root, root);
  // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is checked
  EXPECT_EQ(source.root, nullptr);
  EXPECT_EQ(this->Made(kA), 6);
  EXPECT_EQ(this->Live(kA), 4);
}

TYPED_TEST(AllocatorKindTest, MoveAssignmentBetweenUnequalAllocators) {
  using Tree = typename TestFixture::Tree;
  using Kind = TypeParam;
  static_assert(std::is_nothrow_move_assignable_v<Tree> == Kind::kMoveAssignPropagates);
  static_assert(std::is_nothrow_move_constructible_v<Tree>);

  Tree source = this->Make(kA, 5);
  source.auxList2 = new LinkedList;
  LinkedList* const list = source.auxList2;
  Tree target = this->Make(kB, 3);
  auto* const root = source.root;
  const std::string shape = Describe(root);
  const std::int64_t global = alloc_hook::Made();

  target = std::move(source);
  EXPECT_EQ(alloc_hook::Made(), global);
  // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is checked
  EXPECT_EQ(source.root, nullptr);
  EXPECT_EQ(source.count, 0);
  EXPECT_EQ(source.auxList2, nullptr);
  EXPECT_EQ(target.auxList2, list);
  EXPECT_EQ(Describe(target.root), shape);
  EXPECT_EQ(target.count, 5);
  EXPECT_TRUE(target.Verify());
  if constexpr (Kind::kMoveAssignPropagates) {
    EXPECT_TRUE(target.get_allocator() == this->Get(kA));
    EXPECT_EQ(target.root, root);
    EXPECT_EQ(this->Live(kA), 5);
    EXPECT_EQ(this->Live(kB), 0);
  } else {
    EXPECT_TRUE(target.get_allocator() == this->Get(kB));
    EXPECT_NE(target.root, root);
    EXPECT_EQ(target.current, target.root->left->right);
    EXPECT_EQ(this->Live(kA), 0);
    EXPECT_EQ(this->Live(kB), 5);
    EXPECT_EQ(this->Made(kB), 8);
  }
}

TYPED_TEST(AllocatorKindTest, SwapExchangesAllocatorsOnlyWhenTheyPropagate) {
  using Tree = typename TestFixture::Tree;
  using Kind = TypeParam;
  Tree a = this->Make(kA, 3);
  Tree a2 = this->Make(kA, 1);
  auto* const a_root = a.root;
  swap(a, a2);
  EXPECT_EQ(a2.root, a_root);
  EXPECT_EQ(a.count, 1);

  Tree b = this->Make(kB, 2);
  auto* const b_root = b.root;
  if constexpr (Kind::kSwapPropagates) {
    a2.swap(b);
    EXPECT_EQ(a2.root, b_root);
    EXPECT_EQ(b.root, a_root);
    EXPECT_TRUE(a2.get_allocator() == this->Get(kB));
    EXPECT_TRUE(b.get_allocator() == this->Get(kA));
  } else if constexpr (binary_tree::detail::kAssertions) {
    EXPECT_DEATH(a2.swap(b), "swap of containers with unequal allocators");
  }
  EXPECT_EQ(this->Made(kA) + this->Made(kB), 6);
}

TYPED_TEST(AllocatorKindTest, ExtractHandsTheAllocatorToTheCut) {
  using Tree = typename TestFixture::Tree;
  Tree tree = this->Make(kA, 7);
  {
    Tree cut = tree.Extract(tree.root->left);
    EXPECT_TRUE(cut.get_allocator() == this->Get(kA));
    EXPECT_EQ(cut.count, 3);
    EXPECT_EQ(this->Made(kA), 7);
  }
  EXPECT_EQ(this->Live(kA), 4);
  // A cut can be grafted back into any container of an equal allocator.
  Tree other = this->Make(kA, 1);
  Tree cut = tree.Extract(tree.root->right);
  EXPECT_TRUE(other.AttachRight(other.root, std::move(cut)));
  EXPECT_EQ(other.count, 4);
  EXPECT_TRUE(other.Verify());
}

TYPED_TEST(AllocatorKindTest, AttachRefusesATreeOfAnUnequalAllocator) {
  using Tree = typename TestFixture::Tree;
  Tree tree = this->Make(kA, 3);
  Tree foreign = this->Make(kB, 3);
  const Snapshot<Tree> tree_before(tree);
  const Snapshot<Tree> foreign_before(foreign);
  EXPECT_FALSE(tree.AttachLeft(tree.root->left, std::move(foreign)));
  // NOLINTNEXTLINE(bugprone-use-after-move): a refused Attach leaves the tree to its owner
  EXPECT_FALSE(tree.AttachRight(tree.root->right, std::move(foreign)));
  EXPECT_TRUE(Snapshot<Tree>(tree) == tree_before);
  // NOLINTNEXTLINE(bugprone-use-after-move): a refused Attach leaves the tree to its owner
  EXPECT_TRUE(Snapshot<Tree>(foreign) == foreign_before);

  // Another allocator object on the same books compares equal.
  Tree friendly(this->Get(kA));
  Fill(friendly, 2);
  EXPECT_TRUE(tree.AttachLeft(tree.root->left, std::move(friendly)));
  EXPECT_EQ(tree.count, 5);
  // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is checked
  EXPECT_EQ(friendly.root, nullptr);
  EXPECT_TRUE(tree.Verify());
}

// The out-of-memory loop with the failure injected through the allocators: for k = 0, 1, 2, ...
// every ledger fails its k-th allocation from now, until the operation completes. Each failure
// must surface as std::bad_alloc with both containers as they were and no block leaked.
TYPED_TEST(AllocatorKindTest, EachAllocatorFailureLeavesTheContainersUnchanged) {
  using Tree = typename TestFixture::Tree;
  struct Case {
    const char* name;
    std::function<void(Tree& source, Tree& target)> operation;
    std::int64_t allocations;  // made by a complete run
  };
  const bool move_assign_allocates = !TypeParam::kMoveAssignPropagates;
  const Case cases[] = {
      {"CopyConstruction",
       // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is the operation
       [](Tree& s, Tree&) { const Tree copy(s); }, 6},
      {"CopyWithAllocator", [this](Tree& s, Tree&) { const Tree copy(s, this->Get(kB)); }, 6},
      {"CopySubtree", [](Tree& s, Tree&) { const Tree part = s.CopySubtree(s.root->right); }, 2},
      {"CopyAssignment", [](Tree& s, Tree& t) { t = s; }, 6},
      {"MoveWithAllocator",
       [this](Tree& s, Tree&) { const Tree moved(std::move(s), this->Get(kB)); }, 6},
      {"MoveAssignment", [](Tree& s, Tree& t) { t = std::move(s); }, move_assign_allocates ? 6 : 0},
      {"InsertLeft", [](Tree& s, Tree&) { EXPECT_TRUE(s.InsertLeft(s.root->right->left, 9)); }, 1},
      {"CreateRoot", [](Tree& s, Tree&) { EXPECT_TRUE(s.CreateRoot(9)); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tree source = this->Make(kA, 6);
    Tree target = this->Make(kB, 2);
    for (std::int64_t k = 0;; ++k) {
      ASSERT_LE(k, c.allocations) << "the operation never completed";
      const Snapshot<Tree> source_before(source);
      const Snapshot<Tree> target_before(target);
      std::int64_t live[3];
      std::int64_t made = 0;
      for (Which which : {kA, kB, kCopies}) {
        live[which] = this->Live(which);
        made += this->Made(which);
        this->Books(which).FailAfter(k);
      }
      bool threw = false;
      try {
        c.operation(source, target);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      bool failure_reached = false;
      for (Which which : {kA, kB, kCopies}) {
        failure_reached = failure_reached || !this->Books(which).FailureArmed();
        this->Books(which).NeverFail();
      }
      ASSERT_EQ(threw, failure_reached) << "k = " << k;
      if (!threw) {
        EXPECT_EQ(k, c.allocations);
        EXPECT_EQ(this->Made(kA) + this->Made(kB) + this->Made(kCopies) - made, c.allocations);
        break;
      }
      EXPECT_TRUE(Snapshot<Tree>(source) == source_before) << "k = " << k;
      EXPECT_TRUE(Snapshot<Tree>(target) == target_before) << "k = " << k;
      for (Which which : {kA, kB, kCopies}) {
        EXPECT_EQ(this->Live(which), live[which]) << "k = " << k << ", ledger " << which;
      }
    }
  }
}

// A value that, when destroyed, notes the roots of two trees at that moment.
struct Witness {
  using Tree = binary_tree::pmr::BinaryTree<Witness>;
  using Roots = std::pair<const void*, const void*>;  // the target's, the source's
  Witness(const Tree* target_tree, const Tree* source_tree, std::vector<Roots>* notes) noexcept
      : target(target_tree), source(source_tree), seen(notes) {}
  Witness(const Witness&) = delete;
  Witness& operator=(const Witness&) = delete;
  Witness(Witness&& other) noexcept
      : target(other.target), source(other.source), seen(std::exchange(other.seen, nullptr)) {}
  Witness& operator=(Witness&&) = delete;
  ~Witness() {
    if (seen != nullptr) seen->emplace_back(target->root, source->root);  // capacity reserved
  }
  const Tree* target;
  const Tree* source;
  std::vector<Roots>* seen;
};

// Move assignment takes the source's tree first and then releases the
// nodes the destination held (the order that lets the source live inside
// one of their values): as each old value is destroyed, the source is
// already empty and, between equal allocators, the destination already
// holds the source's root. Between unequal ones the values have moved into
// nodes that the destination takes once its old ones are gone.
TEST(PmrTest, MoveAssignmentTakesTheSourceBeforeReleasingTheOldNodes) {
  for (const bool equal : {true, false}) {
    SCOPED_TRACE(equal ? "equal allocators" : "unequal allocators");
    CountingResource one;
    CountingResource two;
    std::vector<Witness::Roots> seen;
    seen.reserve(4);
    Witness::Tree target(&one);
    Witness::Tree source(equal ? &one : &two);
    ASSERT_NE(target.EmplaceRoot(&target, &source, &seen), nullptr);
    ASSERT_NE(target.EmplaceLeft(target.root, &target, &source, &seen), nullptr);
    ASSERT_NE(source.EmplaceRoot(&target, &source, nullptr), nullptr);
    const void* const moved_root = source.root;

    target = std::move(source);
    const Witness::Roots expected(equal ? moved_root : nullptr, nullptr);
    EXPECT_EQ(seen, std::vector<Witness::Roots>(2, expected));
    ASSERT_EQ(target.count, 1);
    EXPECT_EQ(target.root == moved_root, equal);
    EXPECT_EQ(one.ledger.Live(), 1);
    EXPECT_EQ(two.ledger.Live(), 0);
  }
}

// Move-only values are moved, not copied, into the nodes of the other allocator.
TEST(PmrTest, UnequalMoveAssignmentMovesMoveOnlyValues) {
  using Tree = binary_tree::pmr::BinaryTree<std::unique_ptr<int>>;
  CountingResource from;
  CountingResource to;
  std::vector<const int*> values;
  {
    Tree source(&from);
    EXPECT_NE(source.EmplaceRoot(std::make_unique<int>(1)), nullptr);
    EXPECT_TRUE(source.InsertLeft(source.root, std::make_unique<int>(2)));
    EXPECT_NE(source.EmplaceRight(source.root, std::make_unique<int>(3)), nullptr);
    values = {source.root->value.get(), source.root->left->value.get(),
              source.root->right->value.get()};
    Tree target(&to);
    EXPECT_NE(target.EmplaceRoot(std::make_unique<int>(4)), nullptr);

    target = std::move(source);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is checked
    EXPECT_EQ(source.root, nullptr);
    EXPECT_EQ(from.ledger.Live(), 0);
    EXPECT_EQ(to.ledger.Live(), 3);
    ASSERT_EQ(target.count, 3);
    EXPECT_EQ(target.root->value.get(), values[0]);
    EXPECT_EQ(target.root->left->value.get(), values[1]);
    EXPECT_EQ(target.root->right->value.get(), values[2]);
    EXPECT_EQ(*target.root->right->value, 3);
    EXPECT_EQ(target.current, target.root->right);

    Tree back(std::move(target), &from);
    EXPECT_EQ(back.root->left->value.get(), values[1]);
    EXPECT_EQ(to.ledger.Live(), 0);
    EXPECT_EQ(from.ledger.Live(), 3);
  }
  EXPECT_EQ(from.ledger.Live(), 0);
  EXPECT_EQ(to.ledger.Strays() + from.ledger.Strays(), 0);
}

// A value whose move may throw, counting its copies and moves.
struct MayThrowOnMove {
  explicit MayThrowOnMove(int initial) : value(initial) {}
  MayThrowOnMove(const MayThrowOnMove& other) : value(other.value) { ++copies; }
  // NOLINTNEXTLINE(performance-noexcept-move-constructor): a move that may throw is the point
  MayThrowOnMove(MayThrowOnMove&& other) noexcept(false) : value(other.value) {
    other.value = -1;
    ++moves;
  }
  MayThrowOnMove& operator=(const MayThrowOnMove&) = default;
  // NOLINTNEXTLINE(performance-noexcept-move-constructor): as above
  MayThrowOnMove& operator=(MayThrowOnMove&&) noexcept(false) = default;
  ~MayThrowOnMove() = default;
  friend bool operator==(const MayThrowOnMove& a, const MayThrowOnMove& b) {
    return a.value == b.value;
  }
  int value;
  static inline int copies = 0;
  static inline int moves = 0;
};

// Between unequal resources such values are copied, not moved, so that an
// allocation failing part-way leaves the source whole: values, shape,
// `current` and count.
TEST(PmrTest, UnequalMoveCopiesValuesWhoseMoveMayThrow) {
  using Tree = binary_tree::pmr::BinaryTree<MayThrowOnMove>;
  CountingResource from;
  CountingResource to;
  {
    Tree source(&from);
    EXPECT_NE(source.EmplaceRoot(1), nullptr);
    EXPECT_NE(source.EmplaceLeft(source.root, 2), nullptr);
    EXPECT_NE(source.EmplaceRight(source.root, 3), nullptr);
    EXPECT_NE(source.EmplaceLeft(source.root->right, 4), nullptr);
    source.current = source.root->right;
    const Tree before(source, &from);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      to.ledger.FailAfter(k);
      MayThrowOnMove::moves = 0;
      EXPECT_THROW(Tree(std::move(source), &to), std::bad_alloc);
      EXPECT_EQ(MayThrowOnMove::moves, 0);
      // NOLINTNEXTLINE(bugprone-use-after-move): a failed move leaves the source whole
      EXPECT_TRUE(source == before);
      EXPECT_EQ(source.count, 4);
      EXPECT_EQ(source.current, source.root->right);
      EXPECT_TRUE(source.Verify());
      EXPECT_EQ(to.ledger.Live(), 0);
    }
    to.ledger.NeverFail();
    MayThrowOnMove::copies = 0;
    MayThrowOnMove::moves = 0;
    Tree target(&to);
    target = std::move(source);
    EXPECT_EQ(MayThrowOnMove::copies, 4);
    EXPECT_EQ(MayThrowOnMove::moves, 0);
    EXPECT_TRUE(target == before);
    EXPECT_EQ(target.current, target.root->right);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is checked
    EXPECT_EQ(source.root, nullptr);
    EXPECT_EQ(from.ledger.Live(), 4);  // `before` alone
    EXPECT_EQ(to.ledger.Live(), 4);
  }
  EXPECT_EQ(from.ledger.Live(), 0);
  EXPECT_EQ(to.ledger.Live(), 0);
  EXPECT_EQ(to.ledger.Strays() + from.ledger.Strays(), 0);
}

// The standard resources: nodes from a fixed buffer whose exhaustion is an ordinary
// std::bad_alloc, and from a pool that gets its memory from a counting upstream.
TEST(PmrTest, MonotonicBufferServesEveryNodeAndItsExhaustionChangesNothing) {
  alignas(std::max_align_t) std::byte buffer[4096];
  std::pmr::monotonic_buffer_resource arena(buffer, sizeof buffer,
                                            std::pmr::null_memory_resource());
  const std::int64_t global = alloc_hook::Made();
  binary_tree::pmr::BinaryTree<std::int32_t> tree(&arena);
  EXPECT_TRUE(tree.CreateRoot(0));
  auto* node = tree.root;
  bool exhausted = false;
  for (std::int32_t i = 1; i < 1000; ++i) {
    const std::int32_t count = tree.count;
    try {
      EXPECT_TRUE(tree.InsertLeft(node, i));
    } catch (const std::bad_alloc&) {
      exhausted = true;
      EXPECT_EQ(tree.count, count);
      EXPECT_EQ(node->left, nullptr);
      EXPECT_EQ(tree.current, node);
      break;
    }
    node = node->left;
  }
  EXPECT_TRUE(exhausted);
  EXPECT_GT(tree.count, 1);
  for (auto* n = tree.root; n != nullptr; n = n->left) {
    const auto* byte = reinterpret_cast<const std::byte*>(n);
    EXPECT_TRUE(byte >= buffer && byte < buffer + sizeof buffer);
  }
  EXPECT_TRUE(tree.Verify());
  EXPECT_TRUE(tree.Remove(tree.root));
  EXPECT_EQ(alloc_hook::Made(), global);
}

TEST(PmrTest, PoolResourceServesEveryNodeAndReturnsEverythingUpstream) {
  CountingResource upstream;
  const std::int64_t global = alloc_hook::Made();
  {
    std::pmr::unsynchronized_pool_resource pool(&upstream);
    binary_tree::pmr::BinaryTree<std::int32_t> tree(&pool);
    Fill(tree, 200);
    EXPECT_GT(upstream.ledger.Live(), 0);
    const binary_tree::pmr::BinaryTree<std::int32_t> copy(tree, &pool);
    EXPECT_TRUE(copy == tree);
    EXPECT_TRUE(tree.Remove(tree.root->left));
    EXPECT_EQ(tree.count, 73);
    EXPECT_TRUE(tree.get_allocator().resource() == &pool);
  }
  EXPECT_EQ(upstream.ledger.Live(), 0);
  EXPECT_EQ(upstream.ledger.Strays(), 0);
  EXPECT_EQ(alloc_hook::Made(), global);
}

// The lists are not the allocator's: they stay on the global heap, copied with the tree.
TEST(PmrTest, ListsStayOnTheGlobalHeap) {
  CountingResource resource;
  binary_tree::pmr::BinaryTree<std::int32_t> tree(&resource);
  Fill(tree, 3);
  tree.auxList3 = new LinkedList;
  tree.auxList3->Prepend(1);
  tree.auxList3->Prepend(2);
  const std::int64_t global = alloc_hook::Made();
  const binary_tree::pmr::BinaryTree<std::int32_t> copy(tree, &resource);
  EXPECT_EQ(alloc_hook::Made() - global, 3);
  EXPECT_EQ(resource.ledger.Live(), 6);
  ASSERT_NE(copy.auxList3, nullptr);
  EXPECT_EQ(copy.auxList3->head->item, 2);
}

}  // namespace
