// Built without exceptions (-fno-exceptions): what would throw ends the
// program with a message instead, and leaves nothing half done behind it;
// everything else works as it does with exceptions (the other suites of this
// build show that).
#include <binary_tree/binary_tree.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
#error "this suite is for builds without exceptions"
#endif

namespace {

using Tree = binary_tree::BinaryTree<std::string>;

class NoExceptionsDeathTest : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(tree.CreateRoot("root"));
    ASSERT_TRUE(tree.InsertLeft(tree.root, "left"));
  }
  Tree tree;
};

// An insertion at the count's maximum would throw std::length_error.
TEST_F(NoExceptionsDeathTest, CountOverflowEndsTheProgramWithAMessage) {
  EXPECT_DEATH(
      {
        tree.count = std::numeric_limits<std::int32_t>::max();
        static_cast<void>(tree.InsertRight(tree.root, "one too many"));  // ends the program
      },
      "binary_tree: count would overflow");
  // The same insertion below the maximum goes ahead.
  EXPECT_TRUE(tree.InsertRight(tree.root, "fits"));
  EXPECT_EQ(tree.count, 3);
}

// An allocation that fails ends the program too, with the C++ runtime's
// message for the std::bad_alloc nothing can catch: allocation_failure.cpp,
// which the gate runs on its own, shows it (a death test's child here ends
// before the runtime has written it).

// Copies, moves and removal, which would roll back on a throw, work as
// ever when nothing fails.
TEST(NoExceptionsTest, CopiesAndListsWorkWithoutExceptions) {
  Tree tree;
  ASSERT_TRUE(tree.CreateRoot("root"));
  ASSERT_TRUE(tree.InsertLeft(tree.root, "left"));
  ASSERT_TRUE(tree.InsertRight(tree.root->left, "left right"));
  tree.auxList2 = new binary_tree::LinkedList;
  tree.auxList2->Prepend(7);
  tree.auxList2->current = tree.auxList2->head;
  const Tree copy = tree;
  EXPECT_TRUE(copy == tree);
  ASSERT_NE(copy.auxList2, nullptr);
  EXPECT_EQ(copy.auxList2->head->item, 7);
  EXPECT_EQ(copy.auxList2->current, copy.auxList2->head);
  EXPECT_EQ(copy.current, copy.root->left->right);
  EXPECT_TRUE(tree.Remove(tree.root->left));
  EXPECT_EQ(tree.count, 1);
  EXPECT_TRUE(copy.Verify());
}

}  // namespace
