// Draw: four fixed trees against the committed drawings in tests/data/draw/
// (box-drawing and ASCII), escaping, the cut-offs, folded indentation, and
// stream states. BINARY_TREE_UPDATE_DRAWINGS=1 in the environment rewrites
// the committed files from what Draw writes now.
#include <binary_tree/binary_tree.h>
#include <binary_tree/draw.h>
#include <binary_tree/text.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "text_forms.h"
#include "tree_shapes.h"

namespace {

using binary_tree::BinaryTree;
using binary_tree::Draw;
using binary_tree::DrawOptions;
using binary_tree::ReadText;
using text_forms::FromText;
using tree_shapes::Shape;
using Tree = tree_shapes::Tree;

// EXPECT is used here because a fatal ASSERT needs a function that returns void. A stream failure
// is thus recorded and the partial text still goes back to the caller for comparison.
std::string Drawn(const Tree& tree, const DrawOptions& options) {
  std::ostringstream out;
  Draw(out, tree, options);
  EXPECT_TRUE(out.good());
  return out.str();
}

std::string Committed(const std::string& name) {
  const std::string path = std::string(BINARY_TREE_TEST_DATA) + "/draw/" + name;
  // Binary mode, here and for the writing below, keeps newlines untranslated, so the comparison is
  // byte for byte on each platform.
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot open " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only the exact value "1" rewrites the file. The temporary ofstream is destroyed at the end of
// its statement, which flushes and closes it before Committed opens the same path. In update mode
// the comparison therefore checks that the write worked.
void CompareWithCommitted(const std::string& name, const std::string& drawn) {
  const char* const update = std::getenv("BINARY_TREE_UPDATE_DRAWINGS");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(std::string(BINARY_TREE_TEST_DATA) + "/draw/" + name, std::ios::binary) << drawn;
  }
  EXPECT_EQ(drawn, Committed(name)) << name;
}

// The four trees: the example with `current` on 4; a zig-zag chain with
// lone children on both sides; a complete tree of 15 cut at depth 2 and at
// 9 nodes; a left chain of 12 folded past depth 4.
TEST(DrawTest, FixedTreesMatchTheCommittedDrawings) {
  for (const bool ascii : {false, true}) {
    const std::string set = ascii ? ".ascii.txt" : ".box.txt";
    DrawOptions options;
    options.ascii = ascii;

    Tree example = FromText<std::int32_t>("(1 (2 () (4)) (3))");
    // Root 1, left 2, right 4: the marker lands on a leaf two levels down.
    example.current = example.root->left->right;
    CompareWithCommitted("example" + set, Drawn(example, options));

    Tree zig_zag;
    tree_shapes::Build(zig_zag, Shape::kZigZag, 6);
    CompareWithCommitted("zig_zag" + set, Drawn(zig_zag, options));

    Tree complete;
    tree_shapes::Build(complete, Shape::kComplete, 15);
    DrawOptions cut = options;
    // Both limits take part. Depths 0 to 2 of the complete tree hold 1 + 2 + 4 = 7 nodes, one more
    // than max_nodes lets through.
    cut.max_depth = 2;
    cut.max_nodes = 6;
    CompareWithCommitted("complete_cut" + set, Drawn(complete, cut));

    Tree chain;
    tree_shapes::Build(chain, Shape::kLeftChain, 8);
    ASSERT_NE(chain.EmplaceRight(chain.root->left, 100), nullptr);
    DrawOptions folded = options;
    folded.fold_depth = 4;
    CompareWithCommitted("chain_folded" + set, Drawn(chain, folded));
  }
}

TEST(DrawTest, ExampleInBoxDrawingCharacters) {
  Tree example = FromText<std::int32_t>("(1 (2 () (4)) (3))");
  // FromText leaves `current` set, which would add a marker to a line; clearing it leaves only
  // connectors and labels.
  example.current = nullptr;
  EXPECT_EQ(Drawn(example, DrawOptions()),
            "1\n"
            "\u251c\u2500\u2500L 2\n"
            "\u2502    \u2514\u2500\u2500R 4\n"
            "\u2514\u2500\u2500R 3\n");
}

TEST(DrawTest, LabelsAreEscaped) {
  // After C++ unescaping the reader still sees \n, \x01 and \xFF as escapes, so the values hold a
  // real newline and the raw bytes 1 and 255.
  BinaryTree<std::string> tree = FromText<std::string>("(\"a\\nb\" (\"\\x01\\xFF\") ())");
  std::ostringstream out;
  DrawOptions options;
  options.ascii = true;
  // The label function writes raw bytes. Draw has to escape what it wrote, or the newline would
  // break the one line per node layout.
  Draw(
      out, tree, [](std::ostream& text, const std::string& value) { text << value; }, options);
  EXPECT_EQ(out.str(), "a\\nb  <- current\n`--L \\x01\\xFF\n");
}

TEST(DrawTest, CutOffsCountWhatIsLeftOut) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kComplete, 15);
  DrawOptions options;
  options.max_nodes = 1;
  std::string drawn = Drawn(tree, options);
  // Skips the root's line and compares the rest: 15 - 1 = 14 nodes left out.
  EXPECT_EQ(drawn.substr(drawn.find('\n') + 1), "... 14 nodes left out\n");
  options.max_nodes = 14;
  drawn = Drawn(tree, options);
  // With a single node left out the noun must be singular.
  EXPECT_EQ(drawn.substr(drawn.rfind("...")), "... 1 node left out\n");
  options = DrawOptions();
  options.max_depth = 0;
  EXPECT_EQ(Drawn(tree, options), "0\n... 14 nodes left out\n");
  options.max_depth = 3;
  // Depth counts from 0 at the root, so 15 nodes in full levels end at depth 3 and nothing is cut.
  EXPECT_EQ(Drawn(tree, options).find("left out"), std::string::npos);
  EXPECT_EQ(Drawn(Tree(), options), "(empty)\n");
}

TEST(DrawTest, SubtreeAndLabelFunction) {
  const Tree example = FromText<std::int32_t>("(1 (2 () (4)) (3))");
  std::ostringstream out;
  DrawOptions options;
  options.ascii = true;
  // The node passed in is drawn as a root, without connector or side letter, and the label
  // function replaces the default text.
  Draw(
      out, example.root->left, [](std::ostream& text, int value) { text << "#" << value; },
      options);
  EXPECT_EQ(out.str(), "#2\n`--R #4\n");
}

// Lines of a deep chain stay short past the fold.
// A tree with a summary policy draws as the plain tree of the same shape,
// `current` marked; its subtrees too, with a label and options.
TEST(DrawTest, PolicyTreeDrawsAsThePlainTree) {
  using Counted =
      BinaryTree<std::int32_t, std::allocator<std::int32_t>, binary_tree::OrderStatistics>;
  const std::string text = "(1 (2 (5) (4 () (6))) (3))";
  Tree plain = FromText<std::int32_t>(text);
  Counted counted;
  std::istringstream in(text);
  ReadText(in, counted);
  ASSERT_TRUE(counted.Verify());
  ASSERT_EQ(counted.count, plain.count);
  plain.current = plain.root->left->right;
  counted.current = counted.root->left->right;
  DrawOptions options;
  options.ascii = true;
  // The tree has six nodes, so the limit also brings the left-out line into the comparison.
  options.max_nodes = 5;
  std::ostringstream drawn;
  std::ostringstream expected;
  Draw(drawn, counted, options);
  Draw(expected, plain, options);
  EXPECT_NE(drawn.str().find("4  <- current"), std::string::npos) << drawn.str();
  const auto label = [](std::ostream& out, std::int32_t value) { out << '#' << value; };
  // The drawings are appended to the same two streams, so the single equality below covers all
  // three pairs.
  Draw(drawn, counted.root->left, label, options);
  Draw(expected, plain.root->left, label, options);
  Draw(drawn, counted.root->right);
  Draw(expected, plain.root->right);
  EXPECT_EQ(drawn.str(), expected.str());
  // The '#' comes only from the label function, so this match proves that the subtree drawing used
  // it.
  EXPECT_NE(drawn.str().find("`--R #4"), std::string::npos) << drawn.str();
}

// One line per node gives 100,000 lines. At the five columns a level seen in the small example,
// unfolded indentation would add up to about 25 GB.
TEST(DrawTest, DeepIndentationIsBounded) {
  Tree chain;
  tree_shapes::Build(chain, Shape::kZigZag, 100'000);
  std::ostringstream out;
  Draw(out, chain);
  std::istringstream lines(out.str());
  std::string line;
  std::size_t longest = 0;
  std::size_t count = 0;
  while (std::getline(lines, line)) {
    longest = std::max(longest, line.size());
    ++count;
  }
  EXPECT_EQ(count, 100'000U);
  // The limit is 296 bytes, not columns: a box character takes three bytes in UTF-8, so a bar and
  // four spaces cost 7.
  EXPECT_LT(longest, 32 * 8 + 40);
  EXPECT_NE(out.str().find("[depth 99999] "), std::string::npos);
}

// SIZE_MAX never folds, as it means unlimited for max_depth and max_nodes:
// the drawing is that of a fold deeper than the tree.
TEST(DrawTest, FoldDepthOfSizeMaxNeverFolds) {
  Tree zigzag;
  tree_shapes::Build(zigzag, Shape::kZigZag, 300);
  DrawOptions never;
  never.fold_depth = std::numeric_limits<std::size_t>::max();
  DrawOptions deeper;
  // The deepest of the 300 chain nodes is at depth 299, so this fold is never reached.
  deeper.fold_depth = 301;
  const std::string drawn = Drawn(zigzag, never);
  EXPECT_EQ(drawn, Drawn(zigzag, deeper));
  EXPECT_EQ(drawn.find("[depth"), std::string::npos);
  // Repeats the comparison with a depth cut, to show that the unlimited fold and max_depth work
  // together.
  never.max_depth = 10;
  EXPECT_EQ(Drawn(zigzag, never), [&] {
    deeper.max_depth = 10;
    return Drawn(zigzag, deeper);
  }());
}

TEST(DrawTest, StreamStates) {
  const Tree example = FromText<std::int32_t>("(1 (2 () (4)) (3))");
  std::ostringstream failed;
  // A failure raised inside the label function must show on the caller's stream.
  Draw(failed, example, [](std::ostream& text, int) { text.setstate(std::ios::badbit); });
  EXPECT_TRUE(failed.fail());
  std::ostringstream not_good;
  // eofbit alone makes good() false while fail() stays false. Draw must still write nothing.
  not_good.setstate(std::ios::eofbit);
  Draw(not_good, example);
  EXPECT_EQ(not_good.str(), "");
}

}  // namespace
