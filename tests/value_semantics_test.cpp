// Values moved rather than copied (move-only and non-default-constructible
// values, emplacement), deep copies of trees and lists, == and !=, swap.
#include <binary_tree/binary_tree.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "alloc_hook.h"
#include "shapes_for.h"
#include "tree_shapes.h"

namespace {

using binary_tree::BinaryTree;
using binary_tree::LinkedList;
using binary_tree::ListEntry;
using shapes_for::PathTo;
using shapes_for::PreOrderNodes;
using tree_shapes::Shape;
using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;

// Counts how it is made: from arguments, by copy, by move. No default
// constructor, so it also shows that none is needed.
struct Counted {
  // The counters are static, so they add up over all Counted objects in the program, including
  // kLvalue, which is built before the first test runs. A count means something only relative to
  // the last Reset().
  static inline int made = 0;
  static inline int copies = 0;
  static inline int moves = 0;
  static void Reset() { made = copies = moves = 0; }

  explicit Counted(int v) : value(v) { ++made; }
  Counted(const Counted& other) : value(other.value) { ++copies; }
  Counted(Counted&& other) noexcept : value(other.value) { ++moves; }
  // With both assignments deleted, a value can enter a node only by being constructed there. An
  // insertion that built a node first and assigned the value afterwards would not compile for this
  // type.
  Counted& operator=(const Counted&) = delete;
  Counted& operator=(Counted&&) = delete;
  ~Counted() = default;

  int value;
};

static_assert(!std::is_default_constructible_v<Counted>);

// ---------------------------------------------------------------------------
// Inserting and emplacing: how the value gets into the node.

struct MakeCase {
  const char* name;
  // Runs on a tree holding a root (value 0) with a left child (value 1).
  void (*operation)(BinaryTree<Counted>&);
  // Expected counter values for the operation alone: the two Counted objects of the starting tree
  // are not included, because the test resets the counters after building it.
  int made, copies, moves;
  bool inserted;  // false: refused, nothing may change

  friend void PrintTo(const MakeCase& c, std::ostream* out) { *out << c.name; }
};

class ValueMakingTest : public testing::TestWithParam<MakeCase> {};

TEST_P(ValueMakingTest, TemporariesAreMovedArgumentsConstructInPlace) {
  const MakeCase& c = GetParam();
  // The starting tree is built first, then the live allocation count is taken, and Reset() comes
  // last. Resetting earlier would add the two setup emplacements to `made`, and every expected
  // count in the table would be off by two.
  BinaryTree<Counted> tree;
  EXPECT_NE(tree.EmplaceRoot(0), nullptr);
  auto* const root = tree.root;
  auto* const left = tree.EmplaceLeft(root, 1);
  const std::int64_t live = alloc_hook::Live();
  Counted::Reset();

  c.operation(tree);

  EXPECT_EQ(Counted::made, c.made);
  EXPECT_EQ(Counted::copies, c.copies);
  EXPECT_EQ(Counted::moves, c.moves);
  EXPECT_TRUE(tree.Verify());
  // After a refusal, the tree must be exactly as the setup left it: same root, two nodes, nothing
  // allocated or released. `current` is expected to be the left child because that was the last
  // node emplaced.
  if (!c.inserted) {
    EXPECT_EQ(tree.root, root);
    EXPECT_EQ(tree.current, left);
    EXPECT_EQ(tree.count, 2);
    EXPECT_EQ(alloc_hook::Live(), live);
  }
}

// This lives at namespace scope so that the lambdas below can use it without capturing it; a
// lambda with a capture would not convert to the plain function pointer in MakeCase. Being const,
// it can be copied from but not moved from.
const Counted kLvalue(7);

// The three numbers are made, copies, moves. CreateRoot(Counted(7)) gives 1, 0, 1: the temporary
// is made once and moved into the node. EmplaceRoot(7) gives 1, 0, 0, as the only object is the
// one inside the node. Left insertions that should succeed go below t.root->left, because the
// root's left slot is already taken.
INSTANTIATE_TEST_SUITE_P(
    Insertions, ValueMakingTest,
    testing::Values(
        MakeCase{"CreateRootOfTemporary",
                 [](BinaryTree<Counted>& t) { EXPECT_TRUE(t.CreateRoot(Counted(7))); }, 1, 0, 1,
                 true},
        MakeCase{"CreateRootOfLvalue",
                 [](BinaryTree<Counted>& t) { EXPECT_TRUE(t.CreateRoot(kLvalue)); }, 0, 1, 0, true},
        MakeCase{"InsertRightOfTemporary",
                 [](BinaryTree<Counted>& t) { EXPECT_TRUE(t.InsertRight(t.root, Counted(7))); }, 1,
                 0, 1, true},
        MakeCase{
            "InsertLeftOfTemporary",
            [](BinaryTree<Counted>& t) { EXPECT_TRUE(t.InsertLeft(t.root->left, Counted(7))); }, 1,
            0, 1, true},
        MakeCase{"InsertLeftOfLvalue",
                 [](BinaryTree<Counted>& t) { EXPECT_TRUE(t.InsertLeft(t.root->left, kLvalue)); },
                 0, 1, 0, true},
        MakeCase{"EmplaceRootFromArguments",
                 [](BinaryTree<Counted>& t) { EXPECT_NE(t.EmplaceRoot(7), nullptr); }, 1, 0, 0,
                 true},
        MakeCase{"EmplaceRootOfTemporary",
                 [](BinaryTree<Counted>& t) { EXPECT_NE(t.EmplaceRoot(Counted(7)), nullptr); }, 1,
                 0, 1, true},
        MakeCase{"EmplaceLeftFromArguments",
                 [](BinaryTree<Counted>& t) { EXPECT_NE(t.EmplaceLeft(t.root->left, 7), nullptr); },
                 1, 0, 0, true},
        MakeCase{"EmplaceRightFromArguments",
                 [](BinaryTree<Counted>& t) { EXPECT_NE(t.EmplaceRight(t.root, 7), nullptr); }, 1,
                 0, 0, true},
        // Refusals construct nothing from the arguments; a temporary the
        // caller made is the only value that exists.
        MakeCase{"EmplaceLeftIntoTakenSlot",
                 [](BinaryTree<Counted>& t) { EXPECT_EQ(t.EmplaceLeft(t.root, 7), nullptr); }, 0, 0,
                 0, false},
        MakeCase{"EmplaceRightBelowNoNode",
                 [](BinaryTree<Counted>& t) { EXPECT_EQ(t.EmplaceRight(nullptr, 7), nullptr); }, 0,
                 0, 0, false},
        MakeCase{"InsertLeftOfTemporaryIntoTakenSlot",
                 [](BinaryTree<Counted>& t) { EXPECT_FALSE(t.InsertLeft(t.root, Counted(7))); }, 1,
                 0, 0, false},
        MakeCase{"InsertRightOfLvalueBelowNoNode",
                 [](BinaryTree<Counted>& t) { EXPECT_FALSE(t.InsertRight(nullptr, kLvalue)); }, 0,
                 0, 0, false}),
    [](const testing::TestParamInfo<MakeCase>& info) { return info.param.name; });

// Several constructor arguments, no default constructor.
struct Labelled {
  // The text is taken by value and then moved, so a string literal and a std::string temporary
  // both work, and a temporary's buffer is handed on instead of being copied.
  Labelled(int n, std::string text) : number(n), label(std::move(text)) {}
  bool operator==(const Labelled& o) const { return number == o.number && label == o.label; }
  int number;
  std::string label;
};

TEST(EmplaceTest, ReturnsTheNewNodeLinkedAndCurrent) {
  BinaryTree<Labelled> tree;
  auto* const root = tree.EmplaceRoot(1, "one");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(tree.root, root);
  EXPECT_EQ(tree.current, root);
  EXPECT_EQ(tree.count, 1);
  EXPECT_EQ(root->value, Labelled(1, "one"));

  auto* const left = tree.EmplaceLeft(root, 2, "two");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(root->left, left);
  EXPECT_EQ(left->parent, root);
  EXPECT_EQ(tree.current, left);
  EXPECT_EQ(tree.count, 2);

  // Forty characters is longer than the in-object buffer of the common std::string
  // implementations, so this label owns heap memory and the test also covers values that hold a
  // resource.
  auto* const right = tree.EmplaceRight(root, 3, std::string(40, 'r'));
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(root->right, right);
  EXPECT_EQ(right->parent, root);
  EXPECT_EQ(right->value.label, std::string(40, 'r'));
  EXPECT_EQ(tree.current, right);
  EXPECT_EQ(tree.count, 3);

  // The copying insertions work for a T without a default constructor too.
  const Labelled four(4, "four");
  EXPECT_TRUE(tree.InsertLeft(left, four));
  EXPECT_EQ(left->left->value, four);
  EXPECT_EQ(tree.count, 4);
  EXPECT_TRUE(tree.Verify());

  // Changing the root's label in the copy must make the two trees unequal. If the copy shared its
  // root node with the source, both would read "uno" and still compare equal.
  BinaryTree<Labelled> copy(tree);
  EXPECT_TRUE(copy == tree);
  copy.root->value.label = "uno";
  EXPECT_TRUE(copy != tree);
}

TEST(EmplaceTest, EmplaceRootReleasesAnEarlierTree) {
  const std::int64_t live = alloc_hook::Live();
  {
    Tree tree;
    tree_shapes::Build(tree, Shape::kComplete, 20);
    tree.auxList2 = new LinkedList;
    LinkedList* const list = tree.auxList2;
    // Taken after the tree and the list exist, so the next count isolates EmplaceRoot: 20 nodes go
    // and 1 arrives, giving before - 19. Had the list been released as well, the result would be
    // one lower.
    const std::int64_t before = alloc_hook::Live();

    Node* const root = tree.EmplaceRoot(99);
    EXPECT_EQ(alloc_hook::Live(), before - 20 + 1);
    EXPECT_EQ(tree.root, root);
    EXPECT_EQ(tree.current, root);
    EXPECT_EQ(tree.count, 1);
    EXPECT_EQ(root->value, 99);
    EXPECT_EQ(root->left, nullptr);
    EXPECT_EQ(root->right, nullptr);
    EXPECT_EQ(tree.auxList2, list);  // lists are not part of the tree
    EXPECT_TRUE(tree.Verify());
  }
  // The list allocated with new above is not deleted by the test; this balance holds only because
  // the tree's destructor releases it along with the remaining node.
  EXPECT_EQ(alloc_hook::Live(), live);
}

// ---------------------------------------------------------------------------
// A move-only value through every shape: building, walking, removing,
// grafting, rotating, moving the container, releasing.

using PtrTree = BinaryTree<std::unique_ptr<int>>;

// Prints the pointed-to number rather than the pointer, so the description of a PtrTree can be
// compared as text with that of an int tree of the same shape.
std::string ShowPtr(const std::unique_ptr<int>& p) { return p ? std::to_string(*p) : "null"; }

class MoveOnlyShapeTest : public testing::TestWithParam<Shape> {};

TEST_P(MoveOnlyShapeTest, EveryOperationThatNeedsNoCopyWorks) {
  // Later arithmetic uses reference.count instead of this size, so it also holds for a shape that
  // does not reach it, such as the empty one.
  constexpr std::int32_t kSize = 300;
  const std::int64_t live = alloc_hook::Live();
  {
    Tree reference;
    tree_shapes::Build(reference, GetParam(), kSize);
    // Read after the reference tree is built, so its nodes stay out of the difference checked
    // below. A 300-node shape adds 600 allocations.
    const std::int64_t before = alloc_hook::Live();
    PtrTree tree;
    tree_shapes::BuildWith(tree, GetParam(), kSize, [](int i) { return std::make_unique<int>(i); });
    // One node and one int per position.
    EXPECT_EQ(alloc_hook::Live() - before, 2 * std::int64_t{reference.count});
    EXPECT_EQ(tree.count, reference.count);
    EXPECT_TRUE(tree.Verify());
    ASSERT_EQ(shapes_for::Describe(tree.root, ShowPtr), tree_shapes::Describe(reference.root));

    // The walk must hand out references to the stored pointers, since a unique_ptr cannot be
    // copied. Raising the values by 1000 and then checking for at least 1000 shows that the walk
    // reached each node in the pre-order list.
    for (auto& node : binary_tree::InOrder(tree)) *node.value += 1000;
    const std::vector<PtrTree::Node*> nodes = PreOrderNodes(tree.root);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      EXPECT_GE(*nodes[i]->value, 1000);
    }

    if (tree.root != nullptr) {
      // Rotate where possible, graft a subtree out and back, remove one.
      PtrTree::Node* const top = tree.root;
      // A successful left rotation lifts top's right child above it, so the inverse has to be
      // applied to top->parent; applied to top it would turn a different edge. A refused rotation
      // changes nothing and needs no undoing. The mirrored pair below works the same way.
      if (tree.RotateLeft(top)) {
        EXPECT_TRUE(tree.RotateRight(top->parent));
      }
      if (tree.RotateRight(top)) {
        EXPECT_TRUE(tree.RotateLeft(top->parent));
      }
      EXPECT_EQ(tree.root, top);
      // The list of nodes was taken before the rotations and is still in pre-order, because each
      // rotation was undone. With 300 nodes this picks index 150; with one node it picks the root,
      // which leads to the branch without a parent.
      PtrTree::Node* const node = nodes[nodes.size() / 2];
      PtrTree::Node* const parent = node->parent;
      // The path has to be read before Extract, while the node still hangs in the tree. Its last
      // letter tells which side of the parent the node was on, and so which slot the subtree must
      // return to.
      const std::string path = PathTo(node);
      PtrTree cut = tree.Extract(node);
      EXPECT_EQ(cut.root, node);
      EXPECT_EQ(tree.count + cut.count, reference.count);
      // A node with a parent has a path of at least one letter, so back() is valid here. For the
      // root the path is empty and must not be read this way.
      if (parent != nullptr) {
        const bool left = path.back() == 'L';
        EXPECT_TRUE(left ? tree.AttachLeft(parent, std::move(cut))
                         : tree.AttachRight(parent, std::move(cut)));
      } else {
        // The extracted node was the root, so the whole tree moved into `cut` and there is no
        // parent to attach to; moving the container back restores it.
        tree = std::move(cut);
      }
      EXPECT_EQ(tree.count, reference.count);
      EXPECT_TRUE(tree.Verify());

      PtrTree moved(std::move(tree));
      // Moving the container keeps the nodes at their addresses, so the handles in `nodes` remain
      // usable with `moved`.
      EXPECT_EQ(moved.root, top);
      // The last node in pre-order has no children, so removing it lowers the count by exactly one
      // whatever the shape. In a one-node tree that leaf is the root, and the tree ends up empty.
      EXPECT_TRUE(moved.Remove(nodes.back()));
      EXPECT_EQ(moved.count, reference.count - 1);
      tree = std::move(moved);
      EXPECT_EQ(tree.root, nodes.size() == 1 ? nullptr : top);
    }
  }
  EXPECT_EQ(alloc_hook::Live(), live);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MoveOnlyShapeTest, testing::ValuesIn(shapes_for::kAllShapes),
                         testing::PrintToStringParamName());

TEST(MoveOnlyTest, InsertionsTakeTheValue) {
  PtrTree tree;
  auto value = std::make_unique<int>(1);
  // The raw address is kept to show that the node owns the very same int afterwards, not an equal
  // one made anew.
  int* const held = value.get();
  EXPECT_TRUE(tree.CreateRoot(std::move(value)));
  EXPECT_EQ(tree.root->value.get(), held);
  EXPECT_EQ(value, nullptr);  // NOLINT(bugprone-use-after-move)

  auto left = std::make_unique<int>(2);
  EXPECT_TRUE(tree.InsertLeft(tree.root, std::move(left)));
  EXPECT_EQ(*tree.root->left->value, 2);
  EXPECT_EQ(left, nullptr);  // NOLINT(bugprone-use-after-move)

  // A refused insertion leaves the caller's value where it was.
  auto kept = std::make_unique<int>(3);
  // std::move is only a cast, so a refusal can leave `kept` untouched: the pointer is emptied only
  // when a node is actually constructed from it. That lets the same variable be offered again for
  // the free right slot.
  EXPECT_FALSE(tree.InsertLeft(tree.root, std::move(kept)));
  ASSERT_NE(kept, nullptr);                                   // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(*kept, 3);                                        // NOLINT(bugprone-use-after-move)
  EXPECT_TRUE(tree.InsertRight(tree.root, std::move(kept)));  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(*tree.root->right->value, 3);
  EXPECT_EQ(tree.current, tree.root->right);
  EXPECT_EQ(tree.count, 3);

  PtrTree other;
  // The unique_ptr constructor that takes a raw pointer is explicit, so this works because the
  // argument is passed through to direct construction of the value.
  EXPECT_NE(other.EmplaceRoot(new int(9)), nullptr);
  swap(tree, other);
  EXPECT_EQ(tree.count, 1);
  EXPECT_EQ(*tree.root->value, 9);
  EXPECT_EQ(other.count, 3);
}

// ---------------------------------------------------------------------------
// Deep copies of trees.

// The lists a source holds: a list with entries and a cursor, none, and an
// empty list with extras.
void GiveLists(Tree& tree) {
  // The pointers are overwritten without releasing anything, so the tree must not already hold a
  // list in auxList1 or auxList3. The tree takes ownership of both new lists; auxList2 is left as
  // it is.
  tree.auxList1 = new LinkedList;
  tree.auxList1->Prepend(7);
  tree.auxList1->Prepend(6);
  // Prepend puts the new entry at the head, so the entry holding 6 has to be picked up now, before
  // 5 goes in front of it. The finished chain reads 5, 6, 7 with the cursor at index 1, neither
  // head nor tail.
  ListEntry* const six = tree.auxList1->head;
  tree.auxList1->Prepend(5);
  tree.auxList1->current = six;
  tree.auxList1->extra1 = 11;
  tree.auxList1->extra2 = -12;
  tree.auxList3 = new LinkedList;
  tree.auxList3->extra1 = 3;
}
// What GiveLists allocates: the first list object, its three entries, and the second, empty list
// object, 5 in total.
constexpr std::int64_t kListAllocations = 1 + 3 + 1;

std::vector<const ListEntry*> Entries(const LinkedList& list) {
  std::vector<const ListEntry*> entries;
  for (const ListEntry* e = list.head; e != nullptr; e = e->next) entries.push_back(e);
  return entries;
}

// `copy` is a deep copy of `source`: equal items, extras and cursor
// position, no entry shared.
void ExpectListCopy(const LinkedList* source, const LinkedList* copy) {
  // A missing list must stay missing: a copy that created an empty list here would fail. This is
  // what checks auxList2 after a copy from a tree prepared by GiveLists.
  if (source == nullptr) {
    EXPECT_EQ(copy, nullptr);
    return;
  }
  // A failing ASSERT leaves this helper only, and the calling test carries on. It is needed
  // because `copy` is dereferenced below.
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source);
  EXPECT_EQ(copy->extra1, source->extra1);
  EXPECT_EQ(copy->extra2, source->extra2);
  const std::vector<const ListEntry*> from = Entries(*source);
  const std::vector<const ListEntry*> to = Entries(*copy);
  ASSERT_EQ(to.size(), from.size());
  for (std::size_t i = 0; i < from.size(); ++i) {
    EXPECT_NE(to[i], from[i]);
    EXPECT_EQ(to[i]->item, from[i]->item);
    // Cursors cannot be compared by address, since the entries differ, so they are compared by
    // position: with the source's cursor at index 1, copy->current must be the copy's own entry 1
    // and no other.
    EXPECT_EQ(to[i] == copy->current, from[i] == source->current) << "entry " << i;
  }
  // The loop cannot detect a cursor that points outside the copy's chain when the source has none,
  // as both sides of its comparison would be false. Hence the separate check for null.
  if (source->current == nullptr) {
    EXPECT_EQ(copy->current, nullptr);
  }
}

// `copy` is a deep copy of `source`'s tree: same shape and values, no node
// shared, `current` at the same position.
void ExpectTreeCopy(const Tree& source, const Tree& copy) {
  EXPECT_TRUE(copy.Verify());
  EXPECT_EQ(copy.count, source.count);
  EXPECT_EQ(tree_shapes::Describe(copy.root), tree_shapes::Describe(source.root));
  const std::vector<const Node*> from = PreOrderNodes<const Node>(source.root);
  // Source addresses go into a set so that each node of the copy can be looked up. Equal
  // descriptions alone would not reveal a subtree shared by both trees.
  const std::set<const Node*> originals(from.begin(), from.end());
  for (const Node* node : PreOrderNodes<const Node>(copy.root)) {
    EXPECT_EQ(originals.count(node), 0U) << "a node is shared with the source";
  }
  if (source.current == nullptr) {
    EXPECT_EQ(copy.current, nullptr);
  } else {
    ASSERT_NE(copy.current, nullptr);
    // Equal paths are not enough, because a `current` still pointing into the source would have
    // the same path. Following that path down from copy.root and arriving at copy.current proves
    // that the node belongs to the copy.
    EXPECT_EQ(PathTo(copy.current), PathTo(source.current));
    EXPECT_EQ(shapes_for::At(copy.root, PathTo(source.current)), copy.current);
  }
}

// The numeric values index the name table in CopyCaseName, so the order here and the order there
// must stay the same.
enum class Mark { kNone, kRoot, kMiddle, kLastInserted };

struct CopyCase {
  Shape shape;
  Mark mark;

  friend void PrintTo(const CopyCase& c, std::ostream* out) {
    *out << tree_shapes::Name(c.shape) << " mark " << static_cast<int>(c.mark);
  }
};

// Test names within a suite must be unique, so both the shape and the mark go into the name.
std::string CopyCaseName(const testing::TestParamInfo<CopyCase>& info) {
  static const char* const marks[] = {"NoCurrent", "CurrentAtRoot", "CurrentInMiddle",
                                      "CurrentAtLast"};
  return std::string(tree_shapes::Name(info.param.shape)) +
         marks[static_cast<int>(info.param.mark)];
}

void PlaceCurrent(Tree& tree, Mark mark) {
  // For 100 nodes kMiddle selects pre-order index 50. The check for an empty list guards the
  // indexing, since index 0 would not exist either.
  const std::vector<Node*> nodes = PreOrderNodes(tree.root);
  switch (mark) {
    case Mark::kNone:
      tree.current = nullptr;
      break;
    case Mark::kRoot:
      tree.current = tree.root;
      break;
    case Mark::kMiddle:
      tree.current = nodes.empty() ? nullptr : nodes[nodes.size() / 2];
      break;
    case Mark::kLastInserted:
      break;  // where Build left it
  }
}

std::vector<CopyCase> AllCopyCases() {
  std::vector<CopyCase> cases;
  for (const Shape shape : shapes_for::kAllShapes) {
    for (const Mark mark : {Mark::kNone, Mark::kRoot, Mark::kMiddle, Mark::kLastInserted}) {
      // An empty tree has no node to mark, so the other marks would only repeat the kNone case.
      if (shape == Shape::kEmpty && mark != Mark::kNone) continue;
      cases.push_back({shape, mark});
    }
  }
  return cases;
}

class TreeCopyTest : public testing::TestWithParam<CopyCase> {
 protected:
  // The lists are attached and the description is taken before the test body starts, so allocation
  // differences measured in a body do not include the source.
  void SetUp() override {
    tree_shapes::Build(source_, GetParam().shape, 100);
    PlaceCurrent(source_, GetParam().mark);
    GiveLists(source_);
    before_ = tree_shapes::Describe(source_.root);
  }
  // The source is left as it was.
  void TearDown() override {
    // Runs after each copy test, so a copy that altered or took over the source's nodes fails here
    // even if the copy itself looks right.
    EXPECT_EQ(tree_shapes::Describe(source_.root), before_);
    EXPECT_TRUE(source_.Verify());
  }

  Tree source_;
  std::string before_;
};

TEST_P(TreeCopyTest, CopyConstructionIsDeepAndReleasedOnDestruction) {
  const std::int64_t live = alloc_hook::Live();
  {
    const Tree copy(source_);
    // One allocation per node plus those for the lists: for a source of 100 nodes the copy must
    // add 105.
    EXPECT_EQ(alloc_hook::Live() - live, source_.count + kListAllocations);
    ExpectTreeCopy(source_, copy);
    ExpectListCopy(source_.auxList1, copy.auxList1);
    ExpectListCopy(source_.auxList2, copy.auxList2);
    ExpectListCopy(source_.auxList3, copy.auxList3);
    EXPECT_TRUE(copy == source_);
  }
  EXPECT_EQ(alloc_hook::Live(), live);
}

TEST_P(TreeCopyTest, CopyAssignmentReplacesTreeAndLists) {
  const std::int64_t live = alloc_hook::Live();
  {
    Tree target;
    // The target starts with 7 nodes, one list object and one entry, which the assignment must
    // release. With a 100-node source the net change is 100 + 5 - 7 - 2 = 96. Its auxList2 has no
    // counterpart in the source and must become null.
    tree_shapes::Build(target, Shape::kRightChain, 7);
    target.auxList2 = new LinkedList;
    target.auxList2->Prepend(1);
    const std::int64_t before = alloc_hook::Live();

    target = source_;
    EXPECT_EQ(alloc_hook::Live() - before, source_.count + kListAllocations - 7 - 2);
    ExpectTreeCopy(source_, target);
    ExpectListCopy(source_.auxList1, target.auxList1);
    ExpectListCopy(source_.auxList2, target.auxList2);
    ExpectListCopy(source_.auxList3, target.auxList3);
  }
  EXPECT_EQ(alloc_hook::Live(), live);
}

INSTANTIATE_TEST_SUITE_P(Shapes, TreeCopyTest, testing::ValuesIn(AllCopyCases()), CopyCaseName);

TEST(TreeCopyAssignmentTest, FromAnEmptySourceReleasesEverything) {
  // Taken before the target is filled, so equality after the assignment means that its nodes and
  // its lists are gone while the target object itself is still alive.
  const std::int64_t live = alloc_hook::Live();
  Tree target;
  tree_shapes::Build(target, Shape::kZigZag, 9);
  GiveLists(target);
  const Tree empty;
  target = empty;
  EXPECT_EQ(alloc_hook::Live(), live);
  EXPECT_EQ(target.root, nullptr);
  EXPECT_EQ(target.current, nullptr);
  EXPECT_EQ(target.count, 0);
  EXPECT_EQ(target.auxList1, nullptr);
  EXPECT_EQ(target.auxList3, nullptr);
}

TEST(TreeCopyAssignmentTest, SelfAssignmentKeepsEverything) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kRandom, 50);
  GiveLists(tree);
  const std::vector<Node*> nodes = PreOrderNodes(tree.root);
  Node* const current = tree.current;
  LinkedList* const list = tree.auxList1;
  const ListEntry* const head = list->head;
  // Made() is compared instead of Live(), because copying everything and then freeing the old
  // nodes would leave the live count unchanged. An unchanged Made() shows that nothing was
  // allocated at all.
  const std::int64_t made = alloc_hook::Made();

  const Tree& self = tree;
  tree = self;
  EXPECT_EQ(alloc_hook::Made(), made);
  EXPECT_EQ(PreOrderNodes(tree.root), nodes);
  EXPECT_EQ(tree.current, current);
  EXPECT_EQ(tree.count, 50);
  EXPECT_EQ(tree.auxList1, list);
  EXPECT_EQ(tree.auxList1->head, head);
}

// ---------------------------------------------------------------------------
// Deep copies of lists.

struct ListCase {
  const char* name;
  int length;
  // Must be less than `length`: SetUp follows `next` this many times without checking for the end
  // of the chain.
  int cursor;  // index of `current`, -1 for none

  friend void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }
};

class ListCopyTest : public testing::TestWithParam<ListCase> {
 protected:
  void SetUp() override {
    // Counting down while prepending leaves the items in ascending order. Length 5 gives 10, 20,
    // 30, 40, 50, and cursor 2 then selects 30. With cursor -1 the stepping loop does not run and
    // `current` is set to null.
    for (int i = GetParam().length; i > 0; --i) source_.Prepend(i * 10);
    source_.extra1 = 4;
    source_.extra2 = 8;
    ListEntry* entry = source_.head;
    for (int i = 0; i < GetParam().cursor; ++i) entry = entry->next;
    source_.current = GetParam().cursor < 0 ? nullptr : entry;
  }
  LinkedList source_;
};

TEST_P(ListCopyTest, CopyConstructionIsDeep) {
  const std::int64_t live = alloc_hook::Live();
  {
    const LinkedList copy(source_);
    // The list object itself is a local variable, so the entries are the only allocations; an
    // empty source must cost none.
    EXPECT_EQ(alloc_hook::Live() - live, GetParam().length);
    ExpectListCopy(&source_, &copy);
  }
  EXPECT_EQ(alloc_hook::Live(), live);
}

TEST_P(ListCopyTest, CopyAssignmentReplacesTheChain) {
  const std::int64_t live = alloc_hook::Live();
  {
    LinkedList target;
    // The target starts with two entries, a cursor on one of them and a nonzero extra, so
    // leftovers would show. The old cursor refers to an entry that the assignment releases and has
    // to be replaced too.
    target.Prepend(1);
    target.Prepend(2);
    target.current = target.head;
    target.extra1 = 99;
    target = source_;
    EXPECT_EQ(alloc_hook::Live() - live, GetParam().length);
    ExpectListCopy(&source_, &target);
    // Assigning the list to itself must not release the chain before reading it; comparing with
    // source_ again shows that the contents survived.
    const LinkedList& self = target;
    target = self;
    ExpectListCopy(&source_, &target);
  }
  EXPECT_EQ(alloc_hook::Live(), live);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListCopyTest,
    testing::Values(ListCase{"Empty", 0, -1}, ListCase{"OneNoCursor", 1, -1},
                    ListCase{"OneCursorAtHead", 1, 0}, ListCase{"FiveCursorAtHead", 5, 0},
                    ListCase{"FiveCursorInMiddle", 5, 2}, ListCase{"FiveCursorAtTail", 5, 4}),
    [](const testing::TestParamInfo<ListCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// == and !=.

Tree FromShape(Shape shape, std::int32_t n) {
  Tree tree;
  tree_shapes::Build(tree, shape, n);
  return tree;
}

struct EqualityCase {
  const char* name;
  // Trees are written as value(left,right), with nothing where a child is missing.
  // 1(2(,4(,)),3(,)) is root 1 with children 2 and 3, where 4 is the right child of 2. An empty
  // tree is the empty string.
  std::string a, b;
  bool equal;

  friend void PrintTo(const EqualityCase& c, std::ostream* out) { *out << c.a << " vs " << c.b; }
};

class EqualityTest : public testing::TestWithParam<EqualityCase> {};

TEST_P(EqualityTest, ComparesShapeAndValues) {
  const EqualityCase& c = GetParam();
  const Tree a = shapes_for::Parse(c.a);
  const Tree b = shapes_for::Parse(c.b);
  // Both texts are checked by converting the parsed trees back. Without this, a parsing error
  // could make two trees differ for the wrong reason, and a case expecting inequality would still
  // pass.
  ASSERT_EQ(tree_shapes::Describe(a.root), c.a);
  ASSERT_EQ(tree_shapes::Describe(b.root), c.b);
  // Both operators are tried in both orders, since a comparison guided by one side's nodes could
  // miss extra nodes on the other. The allocation count shows that comparing needs no heap memory.
  const std::int64_t made = alloc_hook::Made();
  EXPECT_EQ(a == b, c.equal);
  EXPECT_EQ(b == a, c.equal);
  EXPECT_EQ(a != b, !c.equal);
  EXPECT_EQ(b != a, !c.equal);
  EXPECT_EQ(alloc_hook::Made(), made);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, EqualityTest,
    testing::Values(
        EqualityCase{"BothEmpty", "", "", true}, EqualityCase{"OneEmpty", "", "0(,)", false},
        EqualityCase{"SameOneNode", "5(,)", "5(,)", true},
        EqualityCase{"SameSmallTree", "1(2(,4(,)),3(,))", "1(2(,4(,)),3(,))", true},
        EqualityCase{"ValueDiffersAtRoot", "1(2(,),3(,))", "9(2(,),3(,))", false},
        EqualityCase{"ValueDiffersAtInner", "1(2(4(,),),3(,))", "1(9(4(,),),3(,))", false},
        EqualityCase{"ValueDiffersAtLastLeaf", "1(2(,),3(,4(,)))", "1(2(,),3(,9(,)))", false},
        EqualityCase{"ChildOnOtherSide", "0(1(,),)", "0(,1(,))", false},
        // Same values in pre-order and same count; only where 2 hangs differs.
        EqualityCase{"GrandchildMovedUp", "0(1(,2(,)),)", "0(1(,),2(,))", false},
        EqualityCase{"ExtraLeafAtTheEnd", "0(1(,),2(,))", "0(1(,),2(,3(,)))", false},
        EqualityCase{"ExtraLeafInTheMiddle", "0(1(,),2(,))", "0(1(5(,),),2(,))", false},
        EqualityCase{"PrefixOfAChain", "0(1(2(,),),)", "0(1(2(3(,),),),)", false}),
    [](const testing::TestParamInfo<EqualityCase>& info) { return info.param.name; });

TEST(EqualityTest, CurrentCountAndListsTakeNoPart) {
  for (const Shape shape : shapes_for::kAllShapes) {
    SCOPED_TRACE(tree_shapes::Name(shape));
    Tree a = FromShape(shape, 200);
    Tree b = FromShape(shape, 200);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == a);
    b.current = b.root;
    a.current = nullptr;
    GiveLists(b);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    // An empty tree has no last node to change, so the inequality half is skipped for it.
    if (b.root == nullptr) continue;
    // The last node in pre-order differs.
    PreOrderNodes(b.root).back()->value += 1;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
  }
}

// Equal under T's ==, which here ignores case.
struct Word {
  std::string text;
  bool operator==(const Word& o) const {
    // Unequal lengths are rejected first, which keeps the index into o.text within range in the
    // loop below.
    if (text.size() != o.text.size()) return false;
    // Characters are converted to unsigned char before std::tolower, whose behaviour is undefined
    // for negative values other than EOF; plain char may be signed.
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(text[i])) !=
          std::tolower(static_cast<unsigned char>(o.text[i]))) {
        return false;
      }
    }
    return true;
  }
};

TEST(EqualityTest, UsesTheValuesOwnEquality) {
  BinaryTree<Word> a;
  BinaryTree<Word> b;
  EXPECT_NE(a.EmplaceRoot(Word{"Tree"}), nullptr);
  EXPECT_NE(a.EmplaceLeft(a.root, Word{"leaf"}), nullptr);
  EXPECT_NE(b.EmplaceRoot(Word{"TREE"}), nullptr);
  EXPECT_NE(b.EmplaceLeft(b.root, Word{"LeaF"}), nullptr);
  EXPECT_TRUE(a == b);
  // "leap" and "LeaF" have the same length and differ in the last letter beyond case, so the
  // result depends on the value's own comparison and not on the shape.
  b.root->left->value.text = "leap";
  EXPECT_TRUE(a != b);
}

// ---------------------------------------------------------------------------
// swap.

static_assert(noexcept(std::declval<Tree&>().swap(std::declval<Tree&>())));
// No using-declaration is in effect here, so the unqualified call compiles only if
// argument-dependent lookup finds a swap for Tree.
static_assert(noexcept(swap(std::declval<Tree&>(), std::declval<Tree&>())));
static_assert(std::is_nothrow_swappable_v<Tree>);
static_assert(noexcept(swap(std::declval<LinkedList&>(), std::declval<LinkedList&>())));

// A snapshot of the raw pointers and the count, owning nothing. Comparing addresses rather than
// contents shows that the nodes and lists themselves changed hands.
struct Held {
  Node* root;
  Node* current;
  std::int32_t count;
  LinkedList* lists[3];
};
Held HeldBy(const Tree& tree) {
  return {tree.root, tree.current, tree.count, {tree.auxList1, tree.auxList2, tree.auxList3}};
}
void ExpectHolds(const Tree& tree, const Held& held) {
  EXPECT_EQ(tree.root, held.root);
  EXPECT_EQ(tree.current, held.current);
  EXPECT_EQ(tree.count, held.count);
  EXPECT_EQ(tree.auxList1, held.lists[0]);
  EXPECT_EQ(tree.auxList2, held.lists[1]);
  EXPECT_EQ(tree.auxList3, held.lists[2]);
}

TEST(SwapTest, ExchangesEverythingWithoutAllocating) {
  const std::int64_t live = alloc_hook::Live();
  {
    Tree a = FromShape(Shape::kComplete, 10);
    GiveLists(a);
    a.current = a.root->left;
    Tree b = FromShape(Shape::kLeftChain, 3);
    b.auxList2 = new LinkedList;
    Tree empty;
    const Held held_a = HeldBy(a);
    const Held held_b = HeldBy(b);
    const Held held_empty = HeldBy(empty);
    const std::string shape_a = tree_shapes::Describe(a.root);
    Node* const leaf_of_a = PreOrderNodes(a.root).back();
    const std::int64_t made = alloc_hook::Made();

    // The calls up to the final check of Made() form one sequence: a and b trade contents, trade
    // back, and trade again, then a trades with `empty`. At the end b has the 10-node tree,
    // `empty` has the chain of 3, and a has nothing.
    a.swap(b);
    ExpectHolds(a, held_b);
    ExpectHolds(b, held_a);
    swap(a, b);  // found by argument-dependent lookup
    ExpectHolds(a, held_a);
    ExpectHolds(b, held_b);
    {
      using std::swap;
      // This is the form generic code uses, with std::swap also visible. Whichever overload is
      // chosen must meet the same expectations, including no allocation.
      swap(a, b);
    }
    ExpectHolds(a, held_b);
    ExpectHolds(b, held_a);
    swap(a, empty);
    ExpectHolds(a, held_empty);
    ExpectHolds(empty, held_b);
    // Swapping with itself must leave the tree as it is; here a is already empty.
    a.swap(a);
    ExpectHolds(a, held_empty);
    EXPECT_EQ(alloc_hook::Made(), made);

    EXPECT_EQ(tree_shapes::Describe(b.root), shape_a);
    EXPECT_TRUE(a.Verify());
    EXPECT_TRUE(b.Verify());
    EXPECT_TRUE(empty.Verify());
    // Handles follow the nodes: they now belong to the other container.
    ASSERT_EQ(leaf_of_a->left, nullptr);
    // The handle was taken while its node belonged to a, yet b must accept it now. The insertion
    // raises b's count from 10 to 11, so the count has to have travelled with the nodes.
    EXPECT_TRUE(b.InsertLeft(leaf_of_a, 100));
    EXPECT_EQ(b.count, 11);
    EXPECT_TRUE(b.Verify());
  }
  EXPECT_EQ(alloc_hook::Live(), live);
}

TEST(SwapTest, ListsSwapTheirChains) {
  LinkedList a;
  a.Prepend(1);
  // Only a gets a cursor and extra1, and only b gets extra2, so each field differs between the
  // lists and a field left out of the swap would be noticed. b's cursor is never set, hence the
  // null expected in a afterwards.
  a.current = a.head;
  a.extra1 = 5;
  LinkedList b;
  b.Prepend(2);
  b.Prepend(3);
  b.extra2 = 6;
  const ListEntry* const head_a = a.head;
  const ListEntry* const head_b = b.head;
  swap(a, b);
  EXPECT_EQ(a.head, head_b);
  EXPECT_EQ(a.current, nullptr);
  EXPECT_EQ(a.extra1, 0);
  EXPECT_EQ(a.extra2, 6);
  EXPECT_EQ(b.head, head_a);
  EXPECT_EQ(b.current, head_a);
  EXPECT_EQ(b.extra1, 5);
}

}  // namespace
