// Moving subtrees between containers without allocating (Extract,
// AttachLeft, AttachRight) and copying one out (CopySubtree).
#include <binary_tree/binary_tree.h>
#include <binary_tree/pmr.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory_resource>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "alloc_hook.h"
#include "shapes_for.h"
#include "tree_shapes.h"

namespace {

using binary_tree::LinkedList;
using shapes_for::At;
using shapes_for::PreOrderNodes;
using shapes_for::SizeOf;
using tree_shapes::Describe;
using tree_shapes::Shape;
using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;

// The operands of noexcept are never evaluated, so these null pointers reach no call; a signature
// that may throw stops the build here.
static_assert(noexcept(std::declval<Tree&>().Extract(nullptr)));
static_assert(noexcept(std::declval<Tree&>().AttachLeft(nullptr, std::declval<Tree>())));
static_assert(noexcept(std::declval<Tree&>().AttachRight(nullptr, std::declval<Tree>())));

// Everything observable of a container, nodes by identity.
struct State {
  // Nodes and lists are held by address, not copied. The vector and the string may allocate, so
  // tests take a snapshot before they read the allocation counters.
  explicit State(const Tree& tree)
      : root(tree.root),
        current(tree.current),
        count(tree.count),
        lists{tree.auxList1, tree.auxList2, tree.auxList3},
        nodes(PreOrderNodes<const Node>(tree.root)),
        shape(Describe(tree.root)) {}
  // The node sequence alone can't tell a lone left child from a lone right one, as both give the
  // same pre-order. The shape text can: "0(1(,),)" against "0(,1(,))". Lists are compared by
  // address, not by content.
  bool operator==(const State& o) const {
    return root == o.root && current == o.current && count == o.count && lists[0] == o.lists[0] &&
           lists[1] == o.lists[1] && lists[2] == o.lists[2] && nodes == o.nodes && shape == o.shape;
  }
  const Node* root;
  const Node* current;
  std::int32_t count;
  const LinkedList* lists[3];
  std::vector<const Node*> nodes;
  std::string shape;
};

// A tree with known positions: "0(1(3(7(,),8(,)),4(9(,),)),2(5(,),6(,)))".
constexpr std::int32_t kSize = 10;

struct Position {
  const char* name;
  const char* path;  // from the root, 'L'/'R' per link

  // googletest finds this by argument-dependent lookup and prints the name in place of the raw
  // bytes of the struct.
  friend void PrintTo(const Position& p, std::ostream* out) { *out << p.name; }
};

// In the tree above, "L" is node 1 with six nodes (1, 3, 7, 8, 4, 9), "R" is node 2 with three,
// "LR" is node 4 with two, and the last four are the leaves 7, 6, 9 and 8. The empty path is the
// root.
const Position kPositions[] = {
    {"Root", ""},        {"InnerLeft", "L"},  {"InnerRight", "R"},  {"DeeperInner", "LR"},
    {"LeftLeaf", "LLL"}, {"RightLeaf", "RR"}, {"OnlyChild", "LRL"}, {"LeafNextToKin", "LLR"},
};

class ExtractTest : public testing::TestWithParam<Position> {
 protected:
  // Runs afresh for each position, so a test may cut tree_ up freely. The list in the second slot
  // lets a test see that lists stay with the source.
  void SetUp() override {
    tree_shapes::Build(tree_, Shape::kComplete, kSize);
    tree_.auxList2 = new LinkedList;
  }
  Tree tree_;
};

// Everything about the node's place is recorded before the cut, because Extract clears
// node->parent and the parent's link to it.
TEST_P(ExtractTest, CutsTheSubtreeOutWithItsHandles) {
  Node* const node = At(tree_.root, GetParam().path);
  ASSERT_NE(node, nullptr);
  Node* const parent = node->parent;
  // Null both for the root and for an only child such as node 9.
  Node* const sibling =
      parent == nullptr ? nullptr : (parent->left == node ? parent->right : parent->left);
  const std::vector<Node*> moved = PreOrderNodes(node);
  const std::string moved_shape = Describe(node);
  const std::int32_t size = SizeOf(node);
  LinkedList* const list = tree_.auxList2;
  // Read after the vector and the string above are built, so that their own blocks don't count.
  // Only Extract runs before the counters are compared.
  const std::int64_t made = alloc_hook::Made();
  const std::int64_t live = alloc_hook::Live();

  Tree cut = tree_.Extract(node);
  // Both counters must stand still: a copy would raise the first, a released node would lower the
  // second.
  EXPECT_EQ(alloc_hook::Made(), made);
  EXPECT_EQ(alloc_hook::Live(), live);

  EXPECT_EQ(cut.root, node);
  EXPECT_EQ(cut.current, node);
  // The two counts share out the original ten: cutting "L" gives 6 here and leaves 4 in tree_.
  EXPECT_EQ(cut.count, size);
  EXPECT_EQ(node->parent, nullptr);
  EXPECT_EQ(PreOrderNodes(cut.root), moved);
  EXPECT_EQ(Describe(cut.root), moved_shape);
  EXPECT_EQ(cut.auxList1, nullptr);
  EXPECT_EQ(cut.auxList2, nullptr);
  EXPECT_EQ(cut.auxList3, nullptr);
  EXPECT_TRUE(cut.Verify());

  EXPECT_EQ(tree_.count, kSize - size);
  // The source's current moves to the parent of the cut. For the root that is null, and the source
  // is left empty.
  EXPECT_EQ(tree_.current, parent);
  EXPECT_EQ(tree_.auxList2, list);
  if (parent == nullptr) {
    EXPECT_EQ(tree_.root, nullptr);
  } else {
    EXPECT_NE(parent->left, node);
    EXPECT_NE(parent->right, node);
    // The sibling must still hang from the parent. After an only child is cut, both links are null
    // and match the null sibling.
    EXPECT_TRUE(parent->left == sibling || parent->right == sibling);
  }
  EXPECT_TRUE(tree_.Verify());

  // The handles now belong to the cut container: it releases them, and
  // the source goes on without them.
  Node* const leaf = moved.back();
  // The last node in pre-order has no children, since a child would come after it, so its left
  // slot is free. For "L" that node is 9.
  EXPECT_TRUE(cut.InsertLeft(leaf, 100));
  EXPECT_EQ(cut.count, size + 1);
  const std::int64_t before_release = alloc_hook::Live();
  // Assigning an empty container releases the old nodes: the size moved plus the one just
  // inserted.
  cut = Tree();
  EXPECT_EQ(alloc_hook::Live(), before_release - size - 1);
  if (parent != nullptr) {
    // The cut freed one of the parent's slots, but which one depends on the position. A refused
    // left insertion falls through to the right, and a successful one stops there, so one node is
    // added.
    EXPECT_TRUE(tree_.InsertLeft(parent, 50) || tree_.InsertRight(parent, 50));
  }
  EXPECT_TRUE(tree_.Verify());
}

TEST_P(ExtractTest, AttachingBackRestoresTheTree) {
  Node* const node = At(tree_.root, GetParam().path);
  Node* const parent = node->parent;
  const std::string before = Describe(tree_.root);
  const std::vector<Node*> nodes = PreOrderNodes(tree_.root);
  // Must be worked out before Extract, which removes the link that tells the side.
  const bool was_left = parent != nullptr && parent->left == node;
  const std::int64_t made = alloc_hook::Made();

  Tree cut = tree_.Extract(node);
  if (parent == nullptr) {
    // The root has no parent to attach below, so the whole container is moved back instead.
    tree_ = std::move(cut);
  } else {
    // Only the chosen branch is evaluated, so cut is handed over once.
    EXPECT_TRUE(was_left ? tree_.AttachLeft(parent, std::move(cut))
                         : tree_.AttachRight(parent, std::move(cut)));
    EXPECT_EQ(tree_.current, node);
  }
  EXPECT_EQ(alloc_hook::Made(), made);
  EXPECT_EQ(tree_.count, kSize);
  EXPECT_EQ(Describe(tree_.root), before);
  // The same addresses in the same order: the original nodes came back, not equal copies.
  EXPECT_EQ(PreOrderNodes(tree_.root), nodes);
  EXPECT_TRUE(tree_.Verify());
}

INSTANTIATE_TEST_SUITE_P(Positions, ExtractTest, testing::ValuesIn(kPositions),
                         [](const testing::TestParamInfo<Position>& info) {
                           // The returned text becomes the last part of the test's name, so it may
                           // hold only letters and digits and must differ between positions.
                           return std::string(info.param.name);
                         });

// A plain TEST doesn't use the fixture class, so it builds its own trees. The parameterized tests
// run under the prefixed suite name Positions/ExtractTest.
TEST(ExtractTest, RefusalsReturnAnEmptyContainerAndChangeNothing) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kRandom, 30);
  tree.current = tree.root->left;
  Tree other;
  tree_shapes::Build(other, Shape::kOne, 1);
  // Made through the container but linked nowhere, so it must be handed back with DeleteNode at
  // the end.
  Node* const loose = tree.NewNode(5);
  const State before(tree);

  // The loose node and the other tree's root both have a null parent, as this tree's own root
  // does, so a null parent alone must not pass for being the root. The cast gives the braced list
  // a single element type.
  for (Node* refused : {static_cast<Node*>(nullptr), loose, other.root}) {
    const std::int64_t made = alloc_hook::Made();
    Tree cut = tree.Extract(refused);
    EXPECT_EQ(alloc_hook::Made(), made);
    EXPECT_EQ(cut.root, nullptr);
    EXPECT_EQ(cut.current, nullptr);
    EXPECT_EQ(cut.count, 0);
    EXPECT_TRUE(State(tree) == before);
  }
  EXPECT_EQ(other.count, 1);
  EXPECT_EQ(other.root->parent, nullptr);
  EXPECT_EQ(loose->parent, nullptr);
  tree.DeleteNode(loose);
}

TEST(ExtractTest, EveryNodeOfEveryShape) {
  for (const Shape shape : shapes_for::kAllShapes) {
    SCOPED_TRACE(tree_shapes::Name(shape));
    Tree reference;
    tree_shapes::Build(reference, shape, 60);
    const std::vector<Node*> positions = PreOrderNodes(reference.root);
    for (Node* position : positions) {
      const std::string path = shapes_for::PathTo(position);
      // Extract changes its tree, so each position gets a fresh copy. The copy has other
      // addresses, hence the path to find the matching node in it, while the reference stays whole
      // for comparison.
      Tree tree(reference);
      Node* const node = At(tree.root, path);
      const std::int32_t size = SizeOf(node);
      Tree cut = tree.Extract(node);
      ASSERT_EQ(cut.count, size) << path;
      EXPECT_EQ(tree.count, reference.count - size) << path;
      EXPECT_EQ(Describe(cut.root), Describe(position)) << path;
      EXPECT_TRUE(tree.Verify()) << path;
      EXPECT_TRUE(cut.Verify()) << path;
    }
  }
}

// ---------------------------------------------------------------------------
// AttachLeft and AttachRight.

struct AttachCase {
  const char* name;
  const char* path;  // the node to attach below
  // True for AttachLeft, false for AttachRight.
  bool left;

  friend void PrintTo(const AttachCase& c, std::ostream* out) { *out << c.name; }
};

class AttachTest : public testing::TestWithParam<AttachCase> {
 protected:
  // The lists sit in different slots of the two containers, and other_.current is moved off its
  // root, so a test can tell which of these Attach takes over and which it leaves.
  void SetUp() override {
    // "0(,1(2(,),3(,4(,))))": a free slot at the root, at an inner node and
    // at leaves.
    EXPECT_NE(tree_.EmplaceRoot(0), nullptr);
    Node* const one = tree_.EmplaceRight(tree_.root, 1);
    EXPECT_NE(tree_.EmplaceLeft(one, 2), nullptr);
    Node* const three = tree_.EmplaceRight(one, 3);
    EXPECT_NE(tree_.EmplaceRight(three, 4), nullptr);
    tree_.auxList1 = new LinkedList;
    tree_shapes::Build(other_, Shape::kZigZag, 6);
    other_.current = other_.root->left;
    other_.auxList3 = new LinkedList;
  }
  Tree tree_;
  Tree other_;
};

TEST_P(AttachTest, GraftsTheWholeOtherTree) {
  const AttachCase& c = GetParam();
  Node* const node = At(tree_.root, c.path);
  ASSERT_NE(node, nullptr);
  // The child in the slot not used, which must survive the graft: node 1 for RootLeft, node 4 for
  // InnerLeft, null at the leaves.
  Node* const kept = c.left ? node->right : node->left;
  Node* const top = other_.root;
  const std::vector<Node*> grafted = PreOrderNodes(other_.root);
  const std::string grafted_shape = Describe(other_.root);
  LinkedList* const own_list = tree_.auxList1;
  LinkedList* const other_list = other_.auxList3;
  const std::int64_t made = alloc_hook::Made();

  // std::move is only a cast; it is Attach that empties other_, and only when it accepts.
  EXPECT_TRUE(c.left ? tree_.AttachLeft(node, std::move(other_))
                     : tree_.AttachRight(node, std::move(other_)));
  EXPECT_EQ(alloc_hook::Made(), made);
  EXPECT_EQ(c.left ? node->left : node->right, top);
  EXPECT_EQ(c.left ? node->right : node->left, kept);
  EXPECT_EQ(top->parent, node);
  EXPECT_EQ(tree_.count, 5 + 6);
  // The top of the graft, not the node that was current in other_.
  EXPECT_EQ(tree_.current, top);
  EXPECT_EQ(tree_.auxList1, own_list);
  EXPECT_EQ(PreOrderNodes(top), grafted);
  EXPECT_EQ(Describe(top), grafted_shape);
  EXPECT_TRUE(tree_.Verify());

  // NOLINTBEGIN(bugprone-use-after-move): Attach leaves `other_` defined.
  EXPECT_EQ(other_.root, nullptr);
  EXPECT_EQ(other_.current, nullptr);
  EXPECT_EQ(other_.count, 0);
  EXPECT_EQ(other_.auxList3, other_list);
  EXPECT_TRUE(other_.Verify());
  // NOLINTEND(bugprone-use-after-move)

  // This container now owns the grafted nodes: removing through it
  // releases them, and the other releases only its list.
  const std::int64_t live = alloc_hook::Live();
  // The last grafted node in pre-order is a leaf, so removing it releases exactly one node: 11
  // becomes 10.
  EXPECT_TRUE(tree_.Remove(grafted.back()));
  EXPECT_EQ(alloc_hook::Live(), live - 1);
  EXPECT_EQ(tree_.count, 10);
  EXPECT_TRUE(tree_.Verify());
}

INSTANTIATE_TEST_SUITE_P(
    Slots, AttachTest,
    testing::Values(AttachCase{"RootLeft", "", true}, AttachCase{"InnerLeft", "RR", true},
                    AttachCase{"LeafLeft", "RL", true}, AttachCase{"LeafRight", "RL", false},
                    AttachCase{"DeepLeafRight", "RRR", false}),
    [](const testing::TestParamInfo<AttachCase>& info) { return std::string(info.param.name); });

// TEST_F reuses SetUp but runs once without a parameter, so GetParam() must not be called here.
TEST_F(AttachTest, RefusalsChangeNeitherContainer) {
  Node* const root = tree_.root;
  Node* const inner = root->right;
  Node* const leaf = inner->left;
  // Has a list but no nodes, to show that a list alone gives Attach nothing to graft.
  Tree empty;
  empty.auxList1 = new LinkedList;
  struct Refusal {
    const char* name;
    Node* node;
    bool left;
    Tree* from;
  };
  // Each row breaks one condition. The leaf, node 2, has both slots free, so its rows are refused
  // for their source alone; attaching a tree below its own leaf would close a cycle.
  const Refusal refusals[] = {
      {"NoNode", nullptr, true, &other_},
      {"TakenRightAtRoot", root, false, &other_},
      {"TakenLeft", inner, true, &other_},
      {"TakenRight", inner, false, &other_},
      {"OtherHoldsNoTree", leaf, true, &empty},
      {"OtherHoldsNoTreeRight", leaf, false, &empty},
      {"OtherIsThisContainer", leaf, true, &tree_},
      {"OtherIsThisContainerRight", leaf, false, &tree_},
  };
  // The rows share their containers, which works because a refusal leaves both as they were. One
  // wrongly accepted attach would also upset the rows after it.
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    const State tree_before(tree_);
    const State from_before(*r.from);
    const std::int64_t made = alloc_hook::Made();
    const bool attached = r.left ? tree_.AttachLeft(r.node, std::move(*r.from))
                                 : tree_.AttachRight(r.node, std::move(*r.from));
    EXPECT_EQ(alloc_hook::Made(), made);
    EXPECT_FALSE(attached);
    EXPECT_TRUE(State(tree_) == tree_before);
    EXPECT_TRUE(State(*r.from) == from_before);
  }
}

// Attach moves nodes only: each container keeps the lists it had in the
// slots it had them in, whichever slots are filled on either side.
TEST(AttachListsTest, EachContainerKeepsItsListsInTheirSlots) {
  struct Slots {
    const char* name;
    bool tree[3];
    bool other[3];
  };
  const Slots cases[] = {
      {"BothFull", {true, true, true}, {true, true, true}},
      {"OnlyTheOtherHasLists", {false, false, false}, {true, true, true}},
      {"OnlyThisHasLists", {true, true, true}, {false, false, false}},
      {"Crossed", {true, false, true}, {false, true, false}},
  };
  for (const Slots& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    Tree other;
    EXPECT_TRUE(tree.CreateRoot(0));
    EXPECT_TRUE(other.CreateRoot(1));
    // Pointers to the members let the loops below treat the three named slots as an array.
    LinkedList** const tree_slots[] = {&tree.auxList1, &tree.auxList2, &tree.auxList3};
    LinkedList** const other_slots[] = {&other.auxList1, &other.auxList2, &other.auxList3};
    // Slots left unfilled stay null here, so the final comparison also checks that no list turned
    // up in them.
    LinkedList* tree_lists[3] = {};
    LinkedList* other_lists[3] = {};
    for (int i = 0; i < 3; ++i) {
      if (c.tree[i]) *tree_slots[i] = tree_lists[i] = new LinkedList;
      if (c.other[i]) *other_slots[i] = other_lists[i] = new LinkedList;
    }
    // Left and right slots in turn.
    const bool left = (&c - cases) % 2 == 0;
    // c refers into the array, so its distance from the start is the case's index: 0 and 2 attach
    // left, 1 and 3 right.
    ASSERT_TRUE(left ? tree.AttachLeft(tree.root, std::move(other))
                     : tree.AttachRight(tree.root, std::move(other)));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(*tree_slots[i], tree_lists[i]) << "this container's list " << i + 1;
      EXPECT_EQ(*other_slots[i], other_lists[i]) << "the other's list " << i + 1;
    }
  }
}

TEST(AttachOrderTest, ExtractFromOneTreeAttachToAnother) {
  // The inner block destroys every tree before the counter is read again, so a node released by
  // neither container would show.
  const std::int64_t live = alloc_hook::Live();
  {
    Tree a;
    tree_shapes::Build(a, Shape::kComplete, 15);
    Tree b;
    tree_shapes::Build(b, Shape::kRightChain, 3);
    Node* const moved = a.root->left->right;  // value 4, three nodes below it
    Tree cut = a.Extract(moved);
    ASSERT_EQ(cut.count, 3);
    // Node 1 of the chain has its left slot free and node 2 on its right. The nodes 4, 9 and 10
    // move over: 15 - 3 = 12 stay in a, and 3 + 3 = 6 are in b.
    EXPECT_TRUE(b.AttachLeft(b.root->right, std::move(cut)));
    EXPECT_EQ(b.count, 6);
    EXPECT_EQ(a.count, 12);
    EXPECT_EQ(Describe(b.root), "0(,1(4(9(,),10(,)),2(,)))");
    // SizeOf counts by following links, which checks the stored count against the real tree.
    EXPECT_EQ(SizeOf(a.root), 12);
    EXPECT_TRUE(a.Verify());
    EXPECT_TRUE(b.Verify());
    a = Tree();  // releases a's nodes only: b's handles stay good
    EXPECT_EQ(moved->value, 4);
    EXPECT_EQ(moved->parent, b.root->right);
  }
  EXPECT_EQ(alloc_hook::Live(), live);
}

TEST(AttachAllocatorTest, UnequalResourcesAreRefused) {
  // The resources are declared before the trees so that they outlive them.
  std::pmr::monotonic_buffer_resource first;
  std::pmr::monotonic_buffer_resource second;
  // Polymorphic allocators compare equal when their resources do, and a monotonic resource equals
  // only itself. So a can take nodes from c but not from b, whose nodes it could not give back to
  // the right resource.
  binary_tree::pmr::BinaryTree<std::int32_t> a(&first);
  binary_tree::pmr::BinaryTree<std::int32_t> b(&second);
  binary_tree::pmr::BinaryTree<std::int32_t> c(&first);
  EXPECT_NE(a.EmplaceRoot(1), nullptr);
  EXPECT_NE(b.EmplaceRoot(2), nullptr);
  EXPECT_NE(c.EmplaceRoot(3), nullptr);
  EXPECT_FALSE(a.AttachLeft(a.root, std::move(b)));
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(b.count, 1);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(b.root->value, 2);
  EXPECT_TRUE(a.AttachLeft(a.root, std::move(c)));
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(a.root->left->value, 3);
}

// ---------------------------------------------------------------------------
// CopySubtree.

class CopySubtreeTest : public testing::TestWithParam<Position> {};

TEST_P(CopySubtreeTest, CopiesOnlyThatSubtree) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kComplete, kSize);
  tree.auxList1 = new LinkedList;
  tree.auxList1->Prepend(1);
  const Node* const node = At(tree.root, GetParam().path);
  const std::int32_t size = SizeOf(node);
  const State before(tree);
  // Read after the snapshot, whose vector and string live on to the end of the test.
  const std::int64_t live = alloc_hook::Live();
  {
    const Tree copy = tree.CopySubtree(node);
    // One live block for each copied node and nothing more, so the source's list was not copied.
    EXPECT_EQ(alloc_hook::Live() - live, size);
    ASSERT_NE(copy.root, nullptr);
    EXPECT_NE(copy.root, node);
    EXPECT_EQ(copy.root->parent, nullptr);
    EXPECT_EQ(copy.current, copy.root);
    EXPECT_EQ(copy.count, size);
    EXPECT_EQ(Describe(copy.root), Describe(node));
    EXPECT_EQ(copy.auxList1, nullptr);
    EXPECT_EQ(copy.auxList2, nullptr);
    EXPECT_EQ(copy.auxList3, nullptr);
    EXPECT_TRUE(copy.Verify());
    // Every copied node is compared with all ten originals, not just its counterpart, to show that
    // the trees share none.
    for (const Node* copied : PreOrderNodes<const Node>(copy.root)) {
      for (const Node* original : before.nodes) EXPECT_NE(copied, original);
    }
    EXPECT_TRUE(State(tree) == before);
  }
  // The copy is gone by now, and it must have released just what it allocated.
  EXPECT_EQ(alloc_hook::Live(), live);
}

INSTANTIATE_TEST_SUITE_P(Positions, CopySubtreeTest, testing::ValuesIn(kPositions),
                         [](const testing::TestParamInfo<Position>& info) {
                           return std::string(info.param.name);
                         });

// A null node means an empty result, not a copy of the whole tree, and it costs no allocation.
TEST(CopySubtreeTest, NoNodeGivesAnEmptyContainer) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kLeftChain, 4);
  const std::int64_t made = alloc_hook::Made();
  const Tree copy = tree.CopySubtree(nullptr);
  EXPECT_EQ(alloc_hook::Made(), made);
  EXPECT_EQ(copy.root, nullptr);
  EXPECT_EQ(copy.current, nullptr);
  EXPECT_EQ(copy.count, 0);
  EXPECT_EQ(tree.count, 4);
}

TEST(CopySubtreeTest, EveryNodeOfEveryShape) {
  for (const Shape shape : shapes_for::kAllShapes) {
    SCOPED_TRACE(tree_shapes::Name(shape));
    Tree tree;
    tree_shapes::Build(tree, shape, 60);
    // Copying leaves the source alone, so one tree serves for every position, unlike the Extract
    // test of the same name. For the empty shape the loop has nothing to visit.
    for (const Node* node : PreOrderNodes<const Node>(tree.root)) {
      const Tree copy = tree.CopySubtree(node);
      EXPECT_EQ(copy.count, SizeOf(node));
      EXPECT_EQ(Describe(copy.root), Describe(node));
      EXPECT_TRUE(copy.Verify());
    }
  }
}

}  // namespace
