// The strong guarantee: every operation that allocates is run with its k-th
// allocation failing, for k = 0, 1, 2, ... until it completes; each failure
// must surface as std::bad_alloc with the container as it was and nothing
// leaked.
#include <binary_tree/binary_tree.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "alloc_hook.h"
#include "tree_shapes.h"

namespace {

using binary_tree::BinaryTree;
using binary_tree::LinkedList;
using binary_tree::TreeNode;

// Everything a caller can observe of a container, by value and by identity.
template <typename T>
struct Snapshot {
  // Build it only while no failure is armed: Describe allocates, so its strings would use up the
  // countdown meant for the operation.
  explicit Snapshot(const BinaryTree<T>& tree)
      : root(tree.root),
        current(tree.current),
        count(tree.count),
        lists{tree.auxList1, tree.auxList2, tree.auxList3},
        shape(Describe(tree.root)) {
    const LinkedList* held[] = {tree.auxList1, tree.auxList2, tree.auxList3};
    for (int i = 0; i < 3; ++i) {
      // An absent list keeps the null from the member initializer. The head is recorded beside the
      // list pointer because a prepend changes the head while the list object stays where it is.
      if (held[i] != nullptr) heads[i] = held[i]->head;
    }
  }

  static std::string Describe(const TreeNode<T>* node) {
    if (node == nullptr) return "";
    // A leaf holding "a" at address 4096 becomes "a@4096(,)". With the address in the text, a node
    // replaced by an equal one still counts as a change. The recursion goes as deep as the tree is
    // high.
    return std::string(node->value) + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(node)) +
           "(" + Describe(node->left) + "," + Describe(node->right) + ")";
  }

  bool operator==(const Snapshot& o) const {
    return std::tie(root, current, count, lists[0], lists[1], lists[2], heads[0], heads[1],
                    heads[2], shape) == std::tie(o.root, o.current, o.count, o.lists[0], o.lists[1],
                                                 o.lists[2], o.heads[0], o.heads[1], o.heads[2],
                                                 o.shape);
  }

  // Addresses are kept for comparison and not dereferenced, so a snapshot may outlive the objects
  // it names.
  const void* root;
  const void* current;
  std::int32_t count;
  const void* lists[3];
  const void* heads[3] = {nullptr, nullptr, nullptr};
  std::string shape;
};

using StringTree = BinaryTree<std::string>;

// Long enough that every copy allocates, so an operation makes two
// allocations: the node and the copy of its value.
const std::string kLong(100, 'x');

// One row of the test table: a state to start from, the call to exercise and what that call costs.
struct OomCase {
  const char* name;
  std::function<void(StringTree&)> prepare;
  // Runs repeatedly on the same tree, once per k, so it has to be valid again after each failed
  // attempt.
  std::function<void(StringTree&)> operation;
  int allocations;  // made by a complete run of the operation

  // Found by GoogleTest through argument-dependent lookup, so a failing case is reported by its
  // name.
  friend void PrintTo(const OomCase& c, std::ostream* out) { *out << c.name; }
};

class OutOfMemoryTest : public testing::TestWithParam<OomCase> {};

TEST_P(OutOfMemoryTest, EachFailureLeavesContainerUnchanged) {
  const OomCase& c = GetParam();
  StringTree tree;
  c.prepare(tree);
  for (int k = 0;; ++k) {
    // With two allocations, k = 0 and k = 1 fail and k = 2 completes, so k may equal the count but
    // not pass it. Without this bound an operation that fails every time would loop forever.
    ASSERT_LE(k, c.allocations) << "the operation never completed";
    // Taken before the live count is read, so the snapshot's own string is part of both readings.
    const Snapshot<std::string> before(tree);
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t made = alloc_hook::Made();
    bool threw = false;
    // Armed directly before the call; an allocation placed in between would shift which one fails.
    alloc_hook::FailAfter(k);
    try {
      c.operation(tree);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    // Read before the hook is reset, while it still tells whether the k-th allocation was
    // attempted.
    const bool failure_reached = !alloc_hook::FailureArmed();
    // Comes before the checks, since the second snapshot and GoogleTest's failure messages
    // allocate too.
    alloc_hook::NeverFail();
    // The two must agree: a failure that was reached but not reported means it was swallowed, and
    // a bad_alloc without one came from somewhere else.
    EXPECT_EQ(threw, failure_reached) << "k = " << k;
    if (!threw) {
      EXPECT_EQ(k, c.allocations);
      // Compares the hook's tally with the table, so an operation that starts to allocate more or
      // less needs its row changed.
      EXPECT_EQ(alloc_hook::Made() - made, c.allocations);
      EXPECT_TRUE(tree.Verify());
      break;
    }
    // The temporary snapshot is destroyed at the end of this statement, before the live count is
    // compared.
    EXPECT_TRUE(Snapshot<std::string>(tree) == before) << "k = " << k;
    EXPECT_EQ(alloc_hook::Live(), live) << "k = " << k;
    EXPECT_TRUE(tree.Verify());
  }
}

void Nothing(StringTree&) {}
// Preparation runs with no failure armed and before the counters are read, so its allocations do
// not enter the case's number.
void ThreeNodes(StringTree& tree) {
  EXPECT_TRUE(tree.CreateRoot(kLong));
  EXPECT_TRUE(tree.InsertLeft(tree.root, kLong));
  EXPECT_TRUE(tree.InsertRight(tree.root, kLong));
}
void WithList(StringTree& tree) {
  ThreeNodes(tree);
  // The list is handed over as a raw pointer; nothing in the tests deletes it.
  tree.auxList2 = new LinkedList;
  tree.auxList2->Prepend(1);
}

// The source of the copies: three nodes, a list of two entries with a
// cursor and an empty list; ten allocations to copy.
const StringTree& CopySource() {
  // Built once, on first use, and shared by the copying cases. The ten are three nodes with a
  // string each (6), two list objects (2) and two list entries (2).
  static const StringTree source = [] {
    StringTree tree;
    EXPECT_TRUE(tree.CreateRoot(kLong + "root"));
    EXPECT_TRUE(tree.InsertLeft(tree.root, kLong + "left"));
    EXPECT_TRUE(tree.InsertLeft(tree.root->left, kLong + "leaf"));
    tree.auxList1 = new LinkedList;
    tree.auxList1->Prepend(2);
    tree.auxList1->Prepend(1);
    // Prepending 2 and then 1 gives the order 1, 2, so the cursor stands on the second entry, away
    // from the head.
    tree.auxList1->current = tree.auxList1->head->next;
    tree.auxList3 = new LinkedList;
    return tree;
  }();
  return source;
}
// A destination of its own, with the copy's source made beforehand.
void WithListAndSource(StringTree& tree) {
  (void)CopySource();
  // The destination holds auxList2 while the source holds auxList1 and auxList3, so an assignment
  // has to drop one list and gain two.
  WithList(tree);
}

// The last field of each row follows from what is built: a node and its string make 2, a list
// entry 1, three nodes with strings 6, and assigning a list of two entries 2. Names become part of
// the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Operations, OutOfMemoryTest,
    testing::Values(
        OomCase{"CreateRootOnEmpty", Nothing,
                [](StringTree& t) { EXPECT_TRUE(t.CreateRoot(kLong)); }, 2},
        OomCase{"CreateRootOverTree", ThreeNodes,
                [](StringTree& t) { EXPECT_TRUE(t.CreateRoot(kLong)); }, 2},
        OomCase{"InsertLeftAtLeaf", ThreeNodes,
                [](StringTree& t) { EXPECT_TRUE(t.InsertLeft(t.root->left, kLong)); }, 2},
        OomCase{"InsertRightAtLeaf", ThreeNodes,
                [](StringTree& t) { EXPECT_TRUE(t.InsertRight(t.root->right, kLong)); }, 2},
        OomCase{"PrependToHeldList", WithList, [](StringTree& t) { t.auxList2->Prepend(2); }, 1},
        OomCase{"EmplaceRootOverTree", ThreeNodes,
                [](StringTree& t) { EXPECT_NE(t.EmplaceRoot(100, 'y'), nullptr); }, 2},
        OomCase{"EmplaceLeftAtLeaf", ThreeNodes,
                [](StringTree& t) { EXPECT_NE(t.EmplaceLeft(t.root->left, 100, 'y'), nullptr); },
                2},
        OomCase{"EmplaceRightAtLeaf", ThreeNodes,
                [](StringTree& t) { EXPECT_NE(t.EmplaceRight(t.root->right, 100, 'y'), nullptr); },
                2},
        OomCase{"CopyAssignTreeWithLists", WithListAndSource,
                [](StringTree& t) {
                  // The source already exists thanks to the preparation; building it here would
                  // add its allocations to the ten.
                  t = CopySource();
                  EXPECT_TRUE(t == CopySource());
                },
                10},
        OomCase{"CopyConstructTreeWithLists", WithListAndSource,
                [](StringTree&) {
                  // The copy is the operation under test.
                  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
                  const StringTree copy(CopySource());
                  EXPECT_EQ(copy.count, 3);
                },
                10},
        OomCase{"CopySubtree", ThreeNodes,
                [](StringTree& t) {
                  // Here the tree under test is the source, so the snapshots show that a failed
                  // copy leaves the source alone.
                  const StringTree copy = t.CopySubtree(t.root);
                  EXPECT_TRUE(copy == t);
                },
                6},
        OomCase{"CopyAssignHeldList", WithListAndSource,
                [](StringTree& t) { *t.auxList2 = *CopySource().auxList1; }, 2}),
    [](const testing::TestParamInfo<OomCase>& info) { return info.param.name; });

// A value whose copy throws something other than bad_alloc: the node's
// storage must still be returned and the container left alone.
struct FragileValue {
  static inline bool fail = false;
  FragileValue() = default;
  // Declaring this suppresses the implicit move constructor, so even a temporary is copied and can
  // throw.
  FragileValue(const FragileValue&) {
    if (fail) throw std::runtime_error("copy failed");
  }
  FragileValue& operator=(const FragileValue&) = default;
};

TEST(ThrowingCopyTest, InsertAndCreateRootKeepTheContainer) {
  BinaryTree<FragileValue> tree;
  EXPECT_TRUE(tree.CreateRoot(FragileValue{}));
  auto* const root = tree.root;
  // Taken with the root in place and copies still working, so it is the baseline for both failures
  // below.
  const std::int64_t live = alloc_hook::Live();
  FragileValue::fail = true;
  ASSERT_THROW(static_cast<void>(tree.InsertLeft(root, FragileValue{})), std::runtime_error);
  // The tree already has a root, which has to survive when its replacement cannot be built.
  ASSERT_THROW(static_cast<void>(tree.CreateRoot(FragileValue{})), std::runtime_error);
  FragileValue::fail = false;
  EXPECT_EQ(tree.root, root);
  EXPECT_EQ(tree.current, root);
  EXPECT_EQ(tree.count, 1);
  EXPECT_EQ(root->left, nullptr);
  EXPECT_EQ(alloc_hook::Live(), live);
}

// A value whose copy throws once a countdown runs out; each copy counts.
struct CountdownValue {
  // With 2, two copies succeed and the third throws. Once at 0 it stays there, so later copies
  // throw as well until a test resets it.
  static inline int copies_left = -1;  // -1: never throw
  // Construction from an int does not count, so emplacing values leaves the countdown untouched.
  explicit CountdownValue(int v) : value(v) {}
  CountdownValue(const CountdownValue& other) : value(other.value) {
    if (copies_left == 0) throw std::runtime_error("copy failed");
    if (copies_left > 0) --copies_left;
  }
  CountdownValue& operator=(const CountdownValue&) = default;
  bool operator==(const CountdownValue& o) const { return value == o.value; }
  int value;
};

using CountdownTree = BinaryTree<CountdownValue>;

// The nodes and values of a tree by identity, its fields and its lists.
std::vector<std::pair<const void*, int>> Contents(const CountdownTree& tree) {
  std::vector<std::pair<const void*, int>> contents;
  for (const auto& node : binary_tree::PreOrder(tree))
    contents.emplace_back(&node, node.value.value);
  // The fields are appended as pairs of the same type, so one vector comparison covers nodes and
  // fields. For the lists just the pointer is recorded, not the entries.
  contents.emplace_back(tree.current, tree.count);
  contents.emplace_back(tree.auxList1, 0);
  contents.emplace_back(tree.auxList2, 0);
  contents.emplace_back(tree.auxList3, 0);
  return contents;
}

struct CopyKind {
  const char* name;
  void (*copy)(const CountdownTree& source, CountdownTree& target);

  friend void PrintTo(const CopyKind& c, std::ostream* out) { *out << c.name; }
};

class ThrowingValueCopyTest : public testing::TestWithParam<CopyKind> {};

// For k = 0, 1, ...: the k-th value copy throws. Nothing may leak and the
// target must stay as it was, until k reaches the number of nodes.
TEST_P(ThrowingValueCopyTest, EachFailureLeavesTheTargetAndLeaksNothing) {
  CountdownTree source;
  EXPECT_NE(source.EmplaceRoot(0), nullptr);
  // The index advances twice per turn: 1 and 2 go under the first parent, 3 and 4 under the next,
  // and 11 is a lone left child, giving twelve nodes with the root. Each turn relies on emplacing
  // having moved current to a new node.
  for (int i = 1; i < 12; ++i) {
    auto* parent = source.current;
    EXPECT_NE(source.EmplaceLeft(parent, i), nullptr);
    if (++i < 12) {
      EXPECT_NE(source.EmplaceRight(parent, i), nullptr);
    }
  }
  source.auxList1 = new LinkedList;
  source.auxList1->Prepend(4);
  CountdownTree target;
  EXPECT_NE(target.EmplaceRoot(100), nullptr);
  EXPECT_NE(target.EmplaceRight(target.root, 101), nullptr);
  target.auxList2 = new LinkedList;
  // Taken once for the whole loop, since every failed copy must leave this same state.
  const auto before = Contents(target);

  for (int k = 0;; ++k) {
    ASSERT_LE(k, source.count) << "the copy never completed";
    const std::int64_t live = alloc_hook::Live();
    // Set after the trees are built, so it applies to the copies made by the call under test.
    CountdownValue::copies_left = k;
    bool threw = false;
    try {
      GetParam().copy(source, target);
    } catch (const std::runtime_error&) {
      threw = true;
    }
    CountdownValue::copies_left = -1;
    if (!threw) {
      // Twelve nodes mean k = 0 to 11 throw and k = 12 completes, which shows that each value is
      // copied exactly once.
      EXPECT_EQ(k, source.count);
      break;
    }
    // Checked before Contents builds its vector, which allocates.
    EXPECT_EQ(alloc_hook::Live(), live) << "k = " << k;
    EXPECT_TRUE(Contents(target) == before) << "k = " << k;
    EXPECT_TRUE(target.Verify());
  }
}

void CopyAssign(const CountdownTree& source, CountdownTree& target) {
  target = source;
  // Reached when the assignment has completed; a throwing copy leaves the function at the line
  // above.
  EXPECT_TRUE(target == source);
}
// The target is left unnamed because it takes no part; for this kind the leak check carries the
// weight.
void CopyConstruct(const CountdownTree& source, CountdownTree&) {
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is under test
  const CountdownTree copy(source);
  EXPECT_TRUE(copy == source);
}
void CopyWholeSubtree(const CountdownTree& source, CountdownTree&) {
  // Starting at the root takes in all twelve nodes, so the same bound on k holds as for the other
  // kinds.
  const CountdownTree copy = source.CopySubtree(source.root);
  EXPECT_TRUE(copy == source);
}

INSTANTIATE_TEST_SUITE_P(Copies, ThrowingValueCopyTest,
                         testing::Values(CopyKind{"CopyAssignment", CopyAssign},
                                         CopyKind{"CopyConstruction", CopyConstruct},
                                         CopyKind{"CopySubtree", CopyWholeSubtree}),
                         [](const testing::TestParamInfo<CopyKind>& info) {
                           return info.param.name;
                         });

}  // namespace
