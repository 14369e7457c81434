// BinaryTree: construction, CreateRoot, insertion, navigation, Remove,
// destruction and moves, with release order checked by the allocation hook.
#include <binary_tree/binary_tree.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "alloc_hook.h"
#include "tree_shapes.h"

namespace {

using binary_tree::BinaryTree;
using binary_tree::LinkedList;
using binary_tree::TreeNode;

using tree_shapes::Describe;
using Tree = BinaryTree<std::int32_t>;
using Node = Tree::Node;

// A node's links place it in one tree: a copy would claim its children and
// parent without their knowing, so a node cannot be copied.
static_assert(!std::is_copy_constructible_v<Node>);
static_assert(!std::is_copy_assignable_v<Node>);
// std::string can itself be copied, so this shows that the node type forbids the copy whatever its
// value type allows.
static_assert(!std::is_copy_constructible_v<TreeNode<std::string>>);

// Checks the tree pointers, the count and the three list slots together, so a test that ends on an
// empty container also notices a list left behind. EXPECT rather than ASSERT lets one failure show
// the remaining fields too.
void ExpectEmpty(const Tree& tree) {
  EXPECT_EQ(tree.current, nullptr);
  EXPECT_EQ(tree.root, nullptr);
  EXPECT_EQ(tree.count, 0);
  EXPECT_EQ(tree.auxList1, nullptr);
  EXPECT_EQ(tree.auxList2, nullptr);
  EXPECT_EQ(tree.auxList3, nullptr);
}

TEST(BinaryTreeTest, FreshContainerIsEmptyAndReleasesNothing) {
  const std::int64_t live = alloc_hook::Live();
  // The recorder is made before the inner block, so it is still listening when the tree's
  // destructor runs at the block's end.
  alloc_hook::ReleaseRecorder recorder;
  {
    Tree tree;
    ExpectEmpty(tree);
    EXPECT_TRUE(tree.Verify());
  }
  EXPECT_EQ(recorder.Count(), 0U);
  EXPECT_EQ(alloc_hook::Live(), live);
}

TEST(BinaryTreeTest, CreateRootMakesOneNodeTree) {
  Tree tree;
  // A named const value selects the const T& overload; the literals in other tests select the T&&
  // one.
  const std::int32_t i = 10;
  EXPECT_TRUE(tree.CreateRoot(i));
  ASSERT_NE(tree.root, nullptr);
  EXPECT_EQ(tree.current, tree.root);
  EXPECT_EQ(tree.count, 1);
  EXPECT_EQ(tree.root->value, 10);
  EXPECT_EQ(tree.root->left, nullptr);
  EXPECT_EQ(tree.root->right, nullptr);
  EXPECT_EQ(tree.root->parent, nullptr);
  EXPECT_TRUE(tree.Verify());
}

TEST(BinaryTreeTest, CreateRootReplacesAndReleasesAnEarlierTree) {
  Tree tree;
  tree_shapes::Build(tree, tree_shapes::Shape::kComplete, 7);
  std::vector<const void*> old_nodes;
  // The addresses have to be collected while the nodes exist. Afterwards they are compared as
  // plain pointers and not followed. Post-order, children before their parent, is the release
  // order expected.
  tree_shapes::PostOrder(tree.root, old_nodes);
  const std::int64_t live = alloc_hook::Live();

  alloc_hook::ReleaseRecorder recorder;
  EXPECT_TRUE(tree.CreateRoot(42));
  EXPECT_EQ(recorder.Released(), old_nodes);
  // Seven old nodes go and one new root comes, so the balance falls by 6, not 7.
  EXPECT_EQ(alloc_hook::Live(), live - 6);
  EXPECT_EQ(tree.count, 1);
  EXPECT_EQ(Describe(tree.root), "42(,)");
  EXPECT_EQ(tree.current, tree.root);
  EXPECT_TRUE(tree.Verify());
}

TEST(BinaryTreeTest, RemoveRootOfOneNodeTree) {
  Tree tree;
  EXPECT_TRUE(tree.CreateRoot(10));
  // Kept as a bare address because tree.root is null once the node has been removed.
  const void* node = tree.root;
  alloc_hook::ReleaseRecorder recorder;
  EXPECT_TRUE(tree.Remove(tree.root));
  EXPECT_EQ(recorder.Released(), std::vector<const void*>{node});
  ExpectEmpty(tree);
}

TEST(BinaryTreeTest, InsertLinksBothWaysAndMovesCurrent) {
  Tree tree;
  EXPECT_TRUE(tree.CreateRoot(0));
  Node* const root = tree.root;
  EXPECT_TRUE(tree.InsertLeft(root, 1));
  // An insertion returns a bool, not the node. The new node is reached through current, which must
  // be read before the next insertion moves it.
  Node* const left = tree.current;
  EXPECT_TRUE(tree.InsertRight(root, 2));
  Node* const right = tree.current;
  EXPECT_TRUE(tree.InsertRight(left, 3));

  EXPECT_EQ(tree.count, 4);
  EXPECT_EQ(tree.LeftChild(root), left);
  EXPECT_EQ(tree.RightChild(root), right);
  EXPECT_EQ(tree.Parent(left), root);
  EXPECT_EQ(tree.Parent(right), root);
  EXPECT_EQ(tree.Parent(root), nullptr);
  EXPECT_EQ(tree.current, tree.RightChild(left));
  // Describe writes value(left,right) and leaves a missing child blank: node 1 has no left child
  // and 3 on its right, which gives 1(,3(,)).
  EXPECT_EQ(Describe(tree.root), "0(1(,3(,)),2(,))");
  EXPECT_TRUE(tree.Verify());
}

TEST(BinaryTreeTest, InsertRefusesNoNodeAndTakenSlots) {
  Tree tree;
  // An empty tree has no node to insert below. The null parent must be refused and not taken as a
  // request to create a root.
  EXPECT_FALSE(tree.InsertLeft(nullptr, 1));
  EXPECT_FALSE(tree.InsertRight(nullptr, 1));
  ExpectEmpty(tree);

  EXPECT_TRUE(tree.CreateRoot(0));
  EXPECT_TRUE(tree.InsertLeft(tree.root, 1));
  EXPECT_TRUE(tree.InsertRight(tree.root, 2));
  Node* const current = tree.current;
  // The refusal has to come before a node is made. Comparing this count as well as the tree would
  // reveal a node allocated for the taken slot and then thrown away.
  const std::int64_t made = alloc_hook::Made();
  EXPECT_FALSE(tree.InsertLeft(tree.root, 3));
  EXPECT_FALSE(tree.InsertRight(tree.root, 4));
  EXPECT_EQ(alloc_hook::Made(), made);
  EXPECT_EQ(tree.current, current);
  EXPECT_EQ(tree.count, 3);
  EXPECT_EQ(Describe(tree.root), "0(1(,),2(,))");
}

// The fixture tree, values by position:
//         0
//       /   \    .
//      1     2
//     / \     \  .
//    3   4     5
//       /     / \ .
//      6     7   8
class RemoveTest : public testing::Test {
 protected:
  // The order matters twice: a parent must be added before its children, since Add looks it up in
  // nodes, and the last insertion leaves current on node 8. The finished tree holds nine nodes.
  void SetUp() override {
    EXPECT_TRUE(tree.CreateRoot(0));
    Add(0, 1, true);
    Add(0, 2, false);
    Add(1, 3, true);
    Add(1, 4, false);
    Add(4, 6, true);
    Add(2, 5, false);
    Add(5, 7, true);
    Add(5, 8, false);
  }

  // The root is not in the map, so parent 0 is read from tree.root; at() throws for another value
  // not yet added. Recording tree.current relies on the insertion having just moved it to the new
  // node.
  void Add(std::int32_t parent, std::int32_t value, bool left) {
    Node* p = parent == 0 ? tree.root : nodes.at(parent);
    EXPECT_TRUE(left ? tree.InsertLeft(p, value) : tree.InsertRight(p, value));
    nodes[value] = tree.current;
  }

  // Remove does not update the map, so after a removal this may be asked only for values that are
  // still in the tree; the entry of a released node dangles. The root is looked up afresh on each
  // call.
  Node* At(std::int32_t value) { return value == 0 ? tree.root : nodes.at(value); }

  Tree tree;
  std::map<std::int32_t, Node*> nodes;
};

struct RemoveCase {
  std::int32_t removed;
  std::vector<std::int32_t> released;  // in release order
  std::int32_t new_current;            // -1: none
  const char* remaining;

  // GoogleTest finds this by argument-dependent lookup and uses it to name the case in failure
  // messages instead of dumping the struct's bytes.
  friend void PrintTo(const RemoveCase& c, std::ostream* out) {
    *out << "Remove of node " << c.removed;
  }
};

// RemoveTest already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RemoveCaseTest : public RemoveTest, public testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveCaseTest, ReleasesSubtreeInOrderAndClearsOneLink) {
  const RemoveCase& c = GetParam();
  std::vector<const void*> expected;
  // Values become addresses before the removal, because At can't be used for these nodes
  // afterwards. This also lets the vector finish growing before the live count is read.
  for (std::int32_t v : c.released) expected.push_back(At(v));
  Node* const removed = At(c.removed);
  const std::int64_t live = alloc_hook::Live();
  const std::int32_t count = tree.count;

  alloc_hook::ReleaseRecorder recorder;
  EXPECT_TRUE(tree.Remove(removed));
  // Signed, to match the counts it is subtracted from. Removing node 1 releases 3, 6, 4 and 1, so
  // k is 4 and the count goes from 9 to 5.
  const auto k = static_cast<std::int32_t>(c.released.size());
  EXPECT_EQ(alloc_hook::Live(), live - k);
  EXPECT_EQ(recorder.Released(), expected);
  EXPECT_EQ(tree.count, count - k);
  // Current is expected on the removed node's parent, which survives, so At is valid for it.
  // Removing the root leaves no parent, and -1 keeps At from being called.
  EXPECT_EQ(tree.current, c.new_current < 0 ? nullptr : At(c.new_current));
  EXPECT_EQ(Describe(tree.root), c.remaining);
  EXPECT_TRUE(tree.Verify());
}

// The cases cover leaves on both sides, inner nodes with one and two children, and the root. Each
// release list is the post-order of the removed subtree: for node 4 its child 6 goes first, then 4
// itself.
INSTANTIATE_TEST_SUITE_P(Positions, RemoveCaseTest,
                         testing::Values(RemoveCase{3, {3}, 1, "0(1(,4(6(,),)),2(,5(7(,),8(,))))"},
                                         RemoveCase{8, {8}, 5, "0(1(3(,),4(6(,),)),2(,5(7(,),)))"},
                                         RemoveCase{6, {6}, 4, "0(1(3(,),4(,)),2(,5(7(,),8(,))))"},
                                         RemoveCase{4, {6, 4}, 1, "0(1(3(,),),2(,5(7(,),8(,))))"},
                                         RemoveCase{5, {7, 8, 5}, 2, "0(1(3(,),4(6(,),)),2(,))"},
                                         RemoveCase{1, {3, 6, 4, 1}, 0, "0(,2(,5(7(,),8(,))))"},
                                         RemoveCase{2, {7, 8, 5, 2}, 0, "0(1(3(,),4(6(,),)),)"},
                                         RemoveCase{0, {3, 6, 4, 1, 7, 8, 5, 2, 0}, -1, ""}),
                         [](const testing::TestParamInfo<RemoveCase>& info) {
                           // Test names must be unique and made of letters and digits. Each
                           // removed value occurs in one case, so names such as Node4 do not
                           // collide.
                           return "Node" + std::to_string(info.param.removed);
                         });

TEST_F(RemoveTest, RemoveOfNoNodeChangesNothing) {
  const std::string before = Describe(tree.root);
  Node* const current = tree.current;
  const std::int64_t live = alloc_hook::Live();
  // Removing no node counts as success with nothing to do, unlike the refusal of a parentless node
  // in the next test.
  EXPECT_TRUE(tree.Remove(nullptr));
  EXPECT_EQ(Describe(tree.root), before);
  EXPECT_EQ(tree.current, current);
  EXPECT_EQ(tree.count, 9);
  EXPECT_EQ(alloc_hook::Live(), live);
}

TEST_F(RemoveTest, RemoveOfParentlessNonRootIsRefused) {
  // NewNode makes a node without linking it, so tree.count stays at 9. With no parent, and not
  // being the root, it has no link that Remove could clear.
  Node* const orphan = tree.NewNode(99);
  orphan->left = At(3);  // links that Remove must not follow
  const std::string before = Describe(tree.root);
  Node* const current = tree.current;
  const std::int64_t live = alloc_hook::Live();
  EXPECT_FALSE(tree.Remove(orphan));
  EXPECT_EQ(Describe(tree.root), before);
  EXPECT_EQ(tree.current, current);
  EXPECT_EQ(tree.count, 9);
  EXPECT_EQ(alloc_hook::Live(), live);
  // The refusal leaves the orphan allocated, so the test releases it. Its left link still points
  // to node 3, which belongs to the tree and is released with it.
  tree.DeleteNode(orphan);
}

// The debug check costs O(1): the node's parent must link to it. Membership
// of the whole tree is Verify()'s to check.
TEST_F(RemoveTest, RemoveOfANodeItsParentDoesNotLinkToAssertsInDebug) {
  if (!binary_tree::detail::kAssertions) GTEST_SKIP() << "the library's checks are off";
  Node* const stray = At(4);
  Node* const parent = stray->parent;
  // Node 8 is a leaf, so neither of its links can lead to node 4.
  stray->parent = At(8);  // a parent that does not link to it
  // The death test runs the statement in a child process, so the abort leaves this process's tree
  // as it was. The cast discards a [[nodiscard]] result that is never produced.
  EXPECT_DEATH(static_cast<void>(tree.Remove(stray)), "its parent does not link to");
  // Restores the link so that the fixture destroys a consistent tree.
  stray->parent = parent;
}

TEST_F(RemoveTest, RemovedRightSubtreeLeavesLeftSiblingAlone) {
  Node* const left_sibling = At(7);
  EXPECT_TRUE(tree.Remove(At(8)));
  EXPECT_EQ(At(5)->left, left_sibling);
  EXPECT_EQ(At(5)->right, nullptr);
  EXPECT_EQ(left_sibling->parent, At(5));
}

// The value type of the next test. A copy is what the container stores in a
// node, as the node's first member (TreeNode is standard-layout); when such a
// copy is destroyed, it looks at its node and records whether the node's
// parent still links to it.
struct LinkProbe {
  // Static because the probes die inside the container, out of the test's reach. Nothing resets
  // the counters, so they run for the whole process.
  static inline int still_linked = 0;
  static inline int released = 0;
  bool in_node = false;
  LinkProbe() = default;
  // Declaring a copy constructor suppresses the implicit move constructor, so even a temporary
  // passed to an insertion is copied into its node and marked. The temporary itself keeps in_node
  // false, and its destructor counts nothing.
  LinkProbe(const LinkProbe&) : in_node(true) {}
  LinkProbe& operator=(const LinkProbe&) = delete;
  ~LinkProbe() {
    if (!in_node) return;
    // A standard-layout object and its first member share an address, which is what lets the value
    // find the node around it.
    const auto* node = reinterpret_cast<const TreeNode<LinkProbe>*>(this);
    const auto* parent = node->parent;
    // The root has no parent and so counts as unlinked. For other nodes the parent is read here,
    // so it must still be alive: children have to go before their parents.
    if (parent != nullptr && (parent->left == node || parent->right == node)) {
      ++still_linked;
    }
    ++released;
  }
};

TEST(RemoveOrderTest, EveryNodeIsUnlinkedFromItsParentBeforeRelease) {
  // The cast in ~LinkProbe depends on this layout, so a change to the node that breaks it stops
  // the build instead of misreading memory.
  static_assert(std::is_standard_layout_v<TreeNode<LinkProbe>>);
  BinaryTree<LinkProbe> tree;
  EXPECT_TRUE(tree.CreateRoot(LinkProbe{}));
  auto* a = tree.root;
  EXPECT_TRUE(tree.InsertLeft(a, LinkProbe{}));
  auto* b = tree.current;
  EXPECT_TRUE(tree.InsertRight(a, LinkProbe{}));
  EXPECT_TRUE(tree.InsertLeft(b, LinkProbe{}));
  EXPECT_TRUE(tree.InsertRight(b, LinkProbe{}));
  // Current is b's right child here, so the sixth node sits one level deeper, and the removal has
  // to climb back through several levels.
  EXPECT_TRUE(tree.InsertLeft(tree.current, LinkProbe{}));

  EXPECT_TRUE(tree.Remove(tree.root));
  EXPECT_EQ(LinkProbe::released, 6);
  EXPECT_EQ(LinkProbe::still_linked, 0);
}

TEST(BinaryTreeTest, DestructionReleasesTreeThenListsInOrder) {
  std::vector<const void*> expected;
  // Reserved before the live count is read, so the vector's own storage does not enter the
  // balance. It will hold 5 nodes and 3 entries for each of 3 lists, 14 in all.
  expected.reserve(64);
  // Optional, so that recording can start just before the tree is destroyed, while the recorder
  // itself outlives the tree and can be read afterwards.
  std::optional<alloc_hook::ReleaseRecorder> recorder;
  const std::int64_t live = alloc_hook::Live();
  {
    Tree tree;
    tree_shapes::Build(tree, tree_shapes::Shape::kComplete, 5);
    tree_shapes::PostOrder(tree.root, expected);
    LinkedList** slots[] = {&tree.auxList1, &tree.auxList2, &tree.auxList3};
    for (LinkedList** slot : slots) {
      *slot = new LinkedList;
      (*slot)->Prepend(1);
      (*slot)->Prepend(2);
      // Prepending 1 and then 2 puts 2 at the head. The list's nodes are expected to go from head
      // to tail, then the list object, slot by slot after the tree's nodes.
      expected.push_back((*slot)->head);
      expected.push_back((*slot)->head->next);
      expected.push_back(*slot);
    }
    recorder.emplace();
  }
  EXPECT_EQ(alloc_hook::Live(), live);
  EXPECT_EQ(recorder->Released(), expected);
}

TEST(BinaryTreeTest, DestructionReleasesOnlyTheListsHeld) {
  const std::int64_t live = alloc_hook::Live();
  {
    Tree tree;
    // Filling the middle slot alone makes the destructor pass a null slot on either side of it.
    tree.auxList2 = new LinkedList;
    tree.auxList2->Prepend(5);
  }
  EXPECT_EQ(alloc_hook::Live(), live);
}

TEST(BinaryTreeTest, MoveConstructionTakesEverythingAndEmptiesSource) {
  const std::int64_t live = alloc_hook::Live();
  {
    Tree source;
    tree_shapes::Build(source, tree_shapes::Shape::kComplete, 6);
    source.auxList3 = new LinkedList;
    Node* const root = source.root;
    Node* const current = source.current;
    LinkedList* const list = source.auxList3;

    Tree moved(std::move(source));
    ExpectEmpty(source);  // NOLINT(bugprone-use-after-move)
    // The same addresses show that the nodes changed owner and were not rebuilt, so pointers a
    // caller holds into the tree stay valid.
    EXPECT_EQ(moved.root, root);
    EXPECT_EQ(moved.current, current);
    EXPECT_EQ(moved.count, 6);
    EXPECT_EQ(moved.auxList3, list);
    EXPECT_TRUE(moved.Verify());
  }
  EXPECT_EQ(alloc_hook::Live(), live);
}

TEST(BinaryTreeTest, MoveAssignmentReleasesTargetsOwnTreeAndLists) {
  const std::int64_t live = alloc_hook::Live();
  {
    Tree source;
    tree_shapes::Build(source, tree_shapes::Shape::kLeftChain, 4);
    Tree target;
    tree_shapes::Build(target, tree_shapes::Shape::kRightChain, 5);
    target.auxList1 = new LinkedList;
    target.auxList1->Prepend(1);
    const std::int64_t before = alloc_hook::Live();

    target = std::move(source);
    // The target gives up its 5 nodes, plus the list object and its one node. The source's 4 nodes
    // change owner and do not alter the balance.
    EXPECT_EQ(alloc_hook::Live(), before - 5 - 2);
    EXPECT_EQ(target.count, 4);
    EXPECT_EQ(target.auxList1, nullptr);
    EXPECT_EQ(Describe(target.root), "0(1(2(3(,),),),)");
    ExpectEmpty(source);  // NOLINT(bugprone-use-after-move)

    // Going through a reference keeps compilers from warning about a self-move. The assignment
    // must leave the tree whole and not release it first.
    auto& self = target;
    target = std::move(self);
    EXPECT_EQ(target.count, 4);
    EXPECT_TRUE(target.Verify());
  }
  EXPECT_EQ(alloc_hook::Live(), live);
}

TEST(BinaryTreeTest, VerifyCatchesBrokenLinksAndCounts) {
  Tree tree;
  tree_shapes::Build(tree, tree_shapes::Shape::kComplete, 7);
  ASSERT_TRUE(tree.Verify());

  // Each fault is undone before the next is made, so every failed Verify has one cause. Here the
  // count says 8 for 7 nodes.
  ++tree.count;
  EXPECT_FALSE(tree.Verify());
  --tree.count;

  Node* const leaf = tree.root->left->left;
  leaf->parent = tree.root;
  EXPECT_FALSE(tree.Verify());
  leaf->parent = tree.root->left;

  // A node on the stack that is never linked in: current must point into the tree, not merely at a
  // valid node.
  Node stray;
  Node* const current = tree.current;
  tree.current = &stray;
  EXPECT_FALSE(tree.Verify());
  tree.current = current;

  tree.root->parent = leaf;
  EXPECT_FALSE(tree.Verify());
  tree.root->parent = nullptr;

  // A link back up the tree is caught, not walked forever.
  leaf->left = tree.root;
  EXPECT_FALSE(tree.Verify());
  // The loop must be cut before the tree is destroyed, since leaf would otherwise still claim the
  // root as its child.
  leaf->left = nullptr;
  EXPECT_TRUE(tree.Verify());
}

}  // namespace
