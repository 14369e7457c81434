// Ten-million-node chains through every text writer and reader on a
// 256 KiB thread stack, which any recursion over the depth would overflow:
// written, read back equal, and written again to the same bytes (compared
// by a hash, so no second copy of the text is kept); and read into an
// OrderStatistics tree, which a reader that summarizes each node as it links
// it would take hours to finish.
#include <binary_tree/binary_tree.h>
#include <binary_tree/draw.h>
#include <binary_tree/level_order_text.h>
#include <binary_tree/text.h>
#if BINARY_TREE_TEST_JSON
#include <binary_tree/json.h>
#endif
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>

#include "alloc_hook.h"
#include "small_stack.h"
#include "tree_shapes.h"

namespace {

using tree_shapes::Shape;
using Tree = tree_shapes::Tree;

constexpr std::int32_t kDeep = 10'000'000;

// A stream buffer that keeps only a hash and a count of what it is given.
class HashingBuf : public std::streambuf {
 public:
  std::uint64_t hash() const { return hash_; }
  std::uint64_t size() const { return size_; }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) Add(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) Add(text[i]);
    return n;
  }

 private:
  void Add(char c) {
    hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    ++size_;
  }
  std::uint64_t hash_ = 14695981039346656037ULL;
  std::uint64_t size_ = 0;
};

enum class Form { kBracket, kLevelOrder, kJson };

void WriteForm(Form form, std::ostream& out, const Tree& tree) {
  if (form == Form::kBracket) {
    binary_tree::WriteText(out, tree);
  } else if (form == Form::kLevelOrder) {
    binary_tree::WriteLevelOrder(out, tree);
  } else {
#if BINARY_TREE_TEST_JSON
    binary_tree::WriteJson(out, tree);
#endif
  }
}

// Reads one tree in `form` into `tree`, of any summary policy.
template <typename AnyTree>
void ReadForm(Form form, std::istream& in, AnyTree& tree) {
  if (form == Form::kBracket) {
    binary_tree::ReadText(in, tree);
  } else if (form == Form::kLevelOrder) {
    binary_tree::ReadLevelOrder(in, tree);
  } else {
#if BINARY_TREE_TEST_JSON
    binary_tree::ReadJson(in, tree);
#endif
  }
}

struct DeepCase {
  Form form;
  Shape shape;
};

class DeepTextTest : public testing::TestWithParam<DeepCase> {};

TEST_P(DeepTextTest, WritesAndReadsOnASmallStack) {
  const DeepCase c = GetParam();
  Tree tree;
  tree_shapes::Build(tree, c.shape, kDeep);
  const std::int64_t live = alloc_hook::Live();
  bool same = false;
  bool same_bytes = false;
  std::uint64_t bytes = 0;
  small_stack::Run([&] {
    const auto write = [&](std::ostream& out, const Tree& t) { WriteForm(c.form, out, t); };
    std::stringstream io;
    write(io, tree);
    HashingBuf first;
    std::ostream first_out(&first);
    write(first_out, tree);
    Tree read;
    ReadForm(c.form, io, read);
    io.str(std::string());
    same = read == tree && read.count == tree.count && !binary_tree::FirstDifference(read, tree);
    HashingBuf again;
    std::ostream again_out(&again);
    write(again_out, read);
    same_bytes = again.hash() == first.hash() && again.size() == first.size();
    bytes = first.size();
  });
  EXPECT_GT(bytes, static_cast<std::uint64_t>(kDeep));
  EXPECT_TRUE(same);
  EXPECT_TRUE(same_bytes);
  EXPECT_EQ(alloc_hook::Live(), live);
}

std::string Name(const testing::TestParamInfo<DeepCase>& info) {
  const char* const form = info.param.form == Form::kBracket      ? "Bracket"
                           : info.param.form == Form::kLevelOrder ? "LevelOrder"
                                                                  : "Json";
  return std::string(form) + tree_shapes::Name(info.param.shape);
}

// A zig-zag chain: every node a lone child, on alternating sides, so each
// form's handling of both sides and of missing children runs ten million
// levels deep.
const DeepCase kDeepCases[] = {
    {Form::kBracket, Shape::kZigZag},
    {Form::kLevelOrder, Shape::kZigZag},
#if BINARY_TREE_TEST_JSON
    {Form::kJson, Shape::kZigZag},
#endif
};

INSTANTIATE_TEST_SUITE_P(Chains, DeepTextTest, testing::ValuesIn(kDeepCases), Name);

// Every reader into a policy tree: each summary made once, after every node
// is linked, so a ten-million-deep chain reads in linear time.
TEST_P(DeepTextTest, ReadsIntoAnOrderStatisticsTree) {
  using Counted = binary_tree::BinaryTree<std::int32_t, std::allocator<std::int32_t>,
                                          binary_tree::OrderStatistics>;
  const DeepCase c = GetParam();
  std::stringstream io;
  {
    Tree tree;
    tree_shapes::Build(tree, c.shape, kDeep);
    WriteForm(c.form, io, tree);
  }
  io << "rest";
  Counted read;
  ASSERT_TRUE(read.CreateRoot(-1));
  small_stack::Run([&] { ReadForm(c.form, io, read); });
  ASSERT_EQ(read.count, kDeep);
  EXPECT_EQ(read.root->summary, kDeep);
  EXPECT_EQ(read.current, read.root);
  EXPECT_TRUE(read.Verify());
  std::string rest;
  io >> rest;
  EXPECT_EQ(rest, "rest");
}

// The writers that only write: the drawing, operator<< and FirstDifference.
TEST(DeepTextTest, DrawPrintAndDifferenceOnASmallStack) {
  Tree a;
  tree_shapes::Build(a, Shape::kZigZag, kDeep);
  Tree b(a);
  Tree::Node* node = b.root;
  while (node->left != nullptr || node->right != nullptr) {
    node = node->left != nullptr ? node->left : node->right;
  }
  node->value = -1;
  std::uint64_t drawn = 0;
  std::string printed;
  std::optional<std::string> difference;
  small_stack::Run([&] {
    HashingBuf drawing;
    std::ostream out(&drawing);
    binary_tree::Draw(out, a);
    drawn = drawing.size();
    std::ostringstream text;
    text << a;
    printed = text.str();
    difference = binary_tree::FirstDifference(a, b);
  });
  EXPECT_GT(drawn, static_cast<std::uint64_t>(kDeep));
  EXPECT_EQ(printed.size(), binary_tree::kPrintedTextLimit + 3);
  ASSERT_TRUE(difference.has_value());
  EXPECT_EQ(difference->substr(0, 21), "root.left.right.left.");
  EXPECT_NE(difference->find(": 9999999 vs -1"), std::string::npos);
}

}  // namespace
