// The records on their own: TreeNode, ListEntry and LinkedList.
#include <binary_tree/binary_tree.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "alloc_hook.h"

namespace {

using binary_tree::LinkedList;
using binary_tree::ListEntry;
using binary_tree::TreeNode;

using Node = TreeNode<std::int32_t>;

TEST(TreeNodeTest, FreshNodeHasNoLinks) {
  Node node;
  EXPECT_EQ(node.left, nullptr);
  EXPECT_EQ(node.right, nullptr);
  EXPECT_EQ(node.parent, nullptr);
}

// A node's links do not own what they point to: deleting it releases that node alone, and its
// children remain for someone else to free.
TEST(TreeNodeTest, DestroyingNodeLeavesChildrenAllocated) {
  auto* left = new Node(1);
  auto* right = new Node(2);
  auto* node = new Node(0);
  node->left = left;
  node->right = right;
  left->parent = node;
  right->parent = node;

  // The vector is built before Live() is read, so its buffer is counted both times and the only
  // difference left is the one deleted node.
  const std::vector<const void*> expected{node};
  const std::int64_t live = alloc_hook::Live() - 1;
  {
    alloc_hook::ReleaseRecorder recorder;
    delete node;
    EXPECT_EQ(recorder.Released(), expected);
  }
  EXPECT_EQ(alloc_hook::Live(), live);
  // Both children still carry a parent pointer to the deleted node, so only their values are read
  // before they are freed.
  EXPECT_EQ(left->value, 1);
  EXPECT_EQ(right->value, 2);
  delete left;
  delete right;
}

// A list of `n` entries holding n-1, ..., 1, 0 from the head, and the
// entries' addresses from the head.
std::vector<const void*> Fill(LinkedList& list, int n) {
  // Prepending in ascending order puts n - 1 at the head, and n = 0 returns an empty vector. The
  // addresses are collected while the entries are alive; later they are compared, not followed.
  for (int i = 0; i < n; ++i) list.Prepend(i);
  std::vector<const void*> chain;
  for (const ListEntry* e = list.head; e != nullptr; e = e->next) chain.push_back(e);
  return chain;
}

class LinkedListTeardownTest : public testing::TestWithParam<int> {};

TEST_P(LinkedListTeardownTest, ReleasesEveryEntryHeadFirst) {
  const int n = GetParam();
  auto* list = new LinkedList;
  std::vector<const void*> expected = Fill(*list, n);
  expected.push_back(list);  // the list's own storage goes last
  list->extra1 = 7;
  list->extra2 = -7;
  // current repeats the head's address, so a teardown that also released through it would add a
  // surplus address to the record.
  list->current = list->head;
  // Read once expected is complete, so its buffer does not disturb the count: with n = 5 the
  // delete must lower it by six, five entries and the list.
  const std::int64_t live = alloc_hook::Live();

  alloc_hook::ReleaseRecorder recorder;
  delete list;
  EXPECT_EQ(alloc_hook::Live(), live - 1 - n);
  EXPECT_EQ(recorder.Released(), expected);
}

TEST_P(LinkedListTeardownTest, ClearLeavesAnEmptyReusableList) {
  const int n = GetParam();
  // The list itself is a local and the vector Fill returns is dropped at once, so after Clear()
  // the count must be back at this value.
  const std::int64_t live = alloc_hook::Live();
  LinkedList list;
  Fill(list, n);
  list.extra1 = 3;
  list.extra2 = 4;
  list.current = list.head;
  list.Clear();
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.current, nullptr);
  EXPECT_EQ(list.extra1, 0);
  EXPECT_EQ(list.extra2, 0);
  EXPECT_EQ(alloc_hook::Live(), live);
  list.Prepend(9);
  ASSERT_NE(list.head, nullptr);
  EXPECT_EQ(list.head->item, 9);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LinkedListTeardownTest, testing::Values(0, 1, 2, 5, 1000));

TEST(LinkedListTest, PrependAddsAtTheHead) {
  LinkedList list;
  list.Prepend(1);
  list.Prepend(2);
  list.Prepend(3);
  std::vector<std::int32_t> items;
  for (const ListEntry* e = list.head; e != nullptr; e = e->next) items.push_back(e->item);
  EXPECT_EQ(items, (std::vector<std::int32_t>{3, 2, 1}));
}

TEST(LinkedListTest, PrependOutOfMemoryLeavesListUnchanged) {
  LinkedList list;
  list.Prepend(1);
  ListEntry* const head = list.head;
  const std::int64_t live = alloc_hook::Live();
  // Armed directly before the call, so that the allocation for the new entry is the one that
  // fails. The old head must come through without being relinked.
  alloc_hook::FailAfter(0);
  EXPECT_THROW(list.Prepend(2), std::bad_alloc);
  EXPECT_EQ(list.head, head);
  EXPECT_EQ(head->next, nullptr);
  EXPECT_EQ(alloc_hook::Live(), live);
}

// One nested destructor call per entry would overflow the stack at this length. The inner scope
// ends the list before the count is compared.
TEST(DeepListTest, TenMillionEntriesAreReleasedWithoutRecursion) {
  const std::int64_t live = alloc_hook::Live();
  {
    LinkedList list;
    for (int i = 0; i < 10'000'000; ++i) list.Prepend(i);
  }
  EXPECT_EQ(alloc_hook::Live(), live);
}

TEST(LinkedListTest, MoveTakesTheChainAndEmptiesTheSource) {
  const std::int64_t live = alloc_hook::Live();
  LinkedList source;
  Fill(source, 3);
  source.extra1 = 5;
  source.extra2 = 6;
  ListEntry* const head = source.head;

  LinkedList moved(std::move(source));
  EXPECT_EQ(moved.head, head);
  EXPECT_EQ(moved.extra1, 5);
  EXPECT_EQ(moved.extra2, 6);
  EXPECT_EQ(source.head, nullptr);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(source.extra1, 0);
  EXPECT_EQ(source.extra2, 0);

  LinkedList target;
  Fill(target, 2);
  target = std::move(moved);  // releases target's two entries
  EXPECT_EQ(target.head, head);
  EXPECT_EQ(moved.head, nullptr);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(alloc_hook::Live(), live + 3);

  auto& self = target;
  target = std::move(self);  // keeps the chain rather than releasing it
  EXPECT_EQ(target.head, head);
  EXPECT_EQ(alloc_hook::Live(), live + 3);
}

// The cursor travels with the chain: after a move it is on the same entry
// in the destination, and none in the source, which must not point into a
// chain it no longer owns.
TEST(LinkedListTest, MoveTakesTheCursorAndLeavesTheSourcesNone) {
  LinkedList source;
  Fill(source, 3);
  // The second entry rather than the head, so a move that reset current to the head would fail the
  // checks.
  ListEntry* const cursor = source.head->next;
  source.current = cursor;

  LinkedList moved(std::move(source));
  EXPECT_EQ(moved.current, cursor);
  EXPECT_EQ(source.current, nullptr);  // NOLINT(bugprone-use-after-move)

  LinkedList target;
  Fill(target, 2);
  // This cursor is on an entry the assignment releases, so it has to be replaced, not kept.
  target.current = target.head;
  target = std::move(moved);
  EXPECT_EQ(target.current, cursor);
  EXPECT_EQ(moved.current, nullptr);  // NOLINT(bugprone-use-after-move)
}

}  // namespace
