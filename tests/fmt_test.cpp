// fmt::formatter (and std::formatter where <format> exists) for BinaryTree:
// the three forms by their spec, and a spec it refuses.
#include <binary_tree/binary_tree.h>
#include <binary_tree/fmt.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using Tree = binary_tree::BinaryTree<int>;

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

#if BINARY_TREE_HAVE_STD_FORMAT
TEST(FmtTest, StdFormat) {
  const Tree tree = Example();
  EXPECT_EQ(std::format("{}", tree), "(1 (2 () (4)) (3))");
  EXPECT_EQ(std::format("{:l}", tree), "[1,2,3,null,4]");
  EXPECT_EQ(std::format("{:d}", tree), fmt::format("{:d}", tree));
}
#endif

}  // namespace
