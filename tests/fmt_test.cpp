// fmt::formatter (and std::formatter where <format> exists) for BinaryTree:
// the three forms by their format specifiers, and a specifier it refuses.
#include <binary_tree/binary_tree.h>
#include <binary_tree/fmt.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

using Tree = binary_tree::BinaryTree<int>;
using Counted = binary_tree::BinaryTree<int, std::allocator<int>, binary_tree::OrderStatistics>;

Tree Example() {
  std::istringstream in("(1 (2 () (4)) (3))");
  Tree tree = binary_tree::ReadText<int>(in);
  tree.current = nullptr;
  return tree;
}

TEST(FmtTest, ThreeForms) {
  const Tree tree = Example();
  EXPECT_EQ(fmt::format("{}", tree), "(1 (2 () (4)) (3))");
  EXPECT_EQ(fmt::format("{:l}", tree), "[1,2,3,null,4]");
  std::ostringstream drawn;
  binary_tree::Draw(drawn, tree);
  EXPECT_EQ(fmt::format("{:d}", tree), drawn.str());
  EXPECT_EQ(fmt::format("<{}|{:l}>", Tree(), Tree()), "<()|[]>");
  EXPECT_THROW((void)fmt::format(fmt::runtime("{:x}"), tree), fmt::format_error);
  EXPECT_THROW((void)fmt::format(fmt::runtime("{:dl}"), tree), fmt::format_error);
}

// A tree with a summary policy, read from text with its summaries right,
// formats as the plain tree does.
TEST(FmtTest, PolicyTree) {
  Counted tree;
  std::istringstream in("(1 (2 () (4)) (3))");
  binary_tree::ReadText(in, tree);
  ASSERT_TRUE(tree.Verify());
  tree.current = nullptr;
  const Tree plain = Example();
  EXPECT_EQ(fmt::format("{}|{:l}|{:d}", tree, tree, tree),
            fmt::format("{}|{:l}|{:d}", plain, plain, plain));
  EXPECT_EQ(fmt::format("{:l}", tree), "[1,2,3,null,4]");
  EXPECT_THROW((void)fmt::format(fmt::runtime("{:x}"), tree), fmt::format_error);
}

#if BINARY_TREE_HAVE_STD_FORMAT
TEST(FmtTest, StdFormat) {
  const Tree tree = Example();
  EXPECT_EQ(std::format("{}", tree), "(1 (2 () (4)) (3))");
  EXPECT_EQ(std::format("{:l}", tree), "[1,2,3,null,4]");
  EXPECT_EQ(std::format("{:d}", tree), fmt::format("{:d}", tree));
  Counted counted;
  std::istringstream in("(1 (2 () (4)) (3))");
  binary_tree::ReadText(in, counted);
  EXPECT_EQ(std::format("{}|{:l}|{:d}", counted, counted, counted),
            fmt::format("{}|{:l}|{:d}", tree, tree, tree));
}
#endif

}  // namespace
