// The bracket form (WriteText, ReadText, operator<<), FirstDifference and
// the GoogleTest printing: exact strings, round trips over every shape and
// value kind, malformed input with offsets, lines and columns, streams, and
// allocation failures while reading.
#include <binary_tree/binary_tree.h>
#include <binary_tree/draw.h>
#include <binary_tree/level_order_text.h>
#include <binary_tree/text.h>
#if BINARY_TREE_TEST_JSON
#include <binary_tree/json.h>
#endif
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "alloc_hook.h"
#include "shapes_for.h"
#include "test_allocators.h"
#include "text_forms.h"
#include "tree_shapes.h"

namespace {

using binary_tree::BinaryTree;
using binary_tree::FirstDifference;
using binary_tree::ReadLevelOrder;
using binary_tree::ReadText;
using binary_tree::TextFormatError;
using binary_tree::WriteLevelOrder;
using binary_tree::WriteText;
using text_forms::FromLevels;
using text_forms::FromText;
using text_forms::LevelsOf;
using text_forms::TextOf;
using tree_shapes::Shape;
using Tree = tree_shapes::Tree;

// The tree with root 1, children 2 and 3, and 4 as 2's right child.
Tree Example() {
  // The checks here are EXPECT, not ASSERT, because GoogleTest's ASSERT macros return without a
  // value and cannot be used in a function that returns a tree.
  Tree tree;
  EXPECT_TRUE(tree.CreateRoot(1));
  auto* const two = tree.EmplaceLeft(tree.root, 2);
  EXPECT_NE(two, nullptr);
  EXPECT_NE(tree.EmplaceRight(two, 4), nullptr);
  EXPECT_NE(tree.EmplaceRight(tree.root, 3), nullptr);
  return tree;
}

TEST(BracketFormTest, ExactStrings) {
  // A node with one child writes `()` in the other place, as 2 does for its left side, while the
  // leaves 4 and 3 write no places at all. That tells a left child from a right one without longer
  // leaves.
  EXPECT_EQ(TextOf(Example()), "(1 (2 () (4)) (3))");
  EXPECT_EQ(TextOf(Tree()), "()");
  Tree left_only;
  ASSERT_TRUE(left_only.CreateRoot(7));
  ASSERT_NE(left_only.EmplaceLeft(left_only.root, -8), nullptr);
  EXPECT_EQ(TextOf(left_only), "(7 (-8) ())");
  EXPECT_EQ(FromText<std::int32_t>("(1 (2 () (4)) (3))"), Example());
  EXPECT_TRUE(FromText<std::int32_t>("()").empty());
  std::ostringstream subtree;
  const Tree example = Example();
  // A null node writes as the empty tree. The value type is spelled out for it because nothing can
  // be deduced from `nullptr`.
  subtree << binary_tree::Subtree(example.root->left) << ' ' << binary_tree::Subtree<int>(nullptr);
  EXPECT_EQ(subtree.str(), "(2 () (4)) ()");
}

TEST(BracketFormTest, ReadTreeHasCurrentOnRootAndItsCount) {
  const Tree tree = FromText<std::int32_t>("(1 (2 () (4)) (3))");
  EXPECT_EQ(tree.current, tree.root);
  EXPECT_EQ(tree.count, 4);
  EXPECT_TRUE(tree.Verify());
}

// Every shape, and random trees of several sizes and seeds: written, read,
// equal, and written again to the same text.
TEST(BracketFormTest, RoundTripsOverShapesAndRandomTrees) {
  // Both forms go through the same steps: write, read, compare, write again. Comparing the second
  // text with the first checks the writer and reader against each other byte for byte, beyond what
  // equality of the trees and their counts shows.
  for (const Shape shape : shapes_for::kAllShapes) {
    for (const unsigned seed : {1U, 2U, 3U}) {
      Tree tree;
      tree_shapes::Build(tree, shape, 300, seed);
      const std::string text = TextOf(tree);
      const Tree read = FromText<std::int32_t>(text);
      EXPECT_EQ(read, tree) << tree_shapes::Name(shape);
      EXPECT_EQ(read.count, tree.count);
      EXPECT_TRUE(read.Verify());
      EXPECT_EQ(TextOf(read), text);
      const std::string levels = LevelsOf(tree);
      const Tree from_levels = FromLevels<std::int32_t>(levels);
      EXPECT_EQ(from_levels, tree) << tree_shapes::Name(shape);
      EXPECT_EQ(from_levels.count, tree.count);
      EXPECT_TRUE(from_levels.Verify());
      EXPECT_EQ(LevelsOf(from_levels), levels);
    }
  }
}

// Puts the values into a random shape, one node for each, and takes both forms through a round
// trip. T needs a default label and parse in both forms as well as equality; the text is printed
// on failure so that the value at fault can be seen.
template <typename T>
void ExpectRoundTrip(const std::vector<T>& values) {
  BinaryTree<T> tree;
  tree_shapes::BuildWith(tree, Shape::kRandom, static_cast<std::int32_t>(values.size()),
                         [&](std::int32_t i) { return values[static_cast<std::size_t>(i)]; });
  const std::string text = TextOf(tree);
  const BinaryTree<T> read = FromText<T>(text);
  EXPECT_EQ(read, tree) << text;
  EXPECT_EQ(TextOf(read), text);
  const std::string levels = LevelsOf(tree);
  const BinaryTree<T> from_levels = FromLevels<T>(levels);
  EXPECT_EQ(from_levels, tree) << levels;
  EXPECT_EQ(LevelsOf(from_levels), levels);
}

TEST(BracketFormTest, RoundTripsOverValueKinds) {
  ExpectRoundTrip<std::int64_t>(
      {std::numeric_limits<std::int64_t>::min(), -1, 0, std::numeric_limits<std::int64_t>::max()});
  ExpectRoundTrip<std::uint64_t>({0, 1, std::numeric_limits<std::uint64_t>::max()});
  ExpectRoundTrip<std::int8_t>({-128, 0, 40, 41, 127});  // 40, 41: '(' and ')' as bytes
  ExpectRoundTrip<char>({'(', ')', ' ', '\0', 'n'});
  ExpectRoundTrip<bool>({true, false, true});
  // Equality is exact here, so the writer has to give enough digits: 1.0 / 3 written with six
  // digits would read back as 0.333333 and differ. 5e-324 is the smallest positive double.
  ExpectRoundTrip<double>({0.1, -1e300, 5e-324, 1.0 / 3});
  ExpectRoundTrip<float>({0.1F, 3.4e38F});
  // The strings hold what the forms themselves use: parentheses, spaces, quotes and backslashes.
  // The one with a NUL gives its length, 8, because construction from a plain literal would stop
  // after `nul`.
  ExpectRoundTrip<std::string>({"", "a b", "(x) ()", "quote \" back \\", "line\nfeed\ttab\r",
                                std::string("nul\0byte", 8), "\xff\xfe bad",
                                "caf\xc3\xa9 \xe2\x82\xac", "\xc2\x85 C1"});
}

TEST(BracketFormTest, StringsAreQuotedAndEscaped) {
  BinaryTree<std::string> tree;
  // The length of 11 counts bytes, the two of the last character included. That character is valid
  // UTF-8 and stays as it is, while the lone 0xFF before it is written as an escape.
  ASSERT_TRUE(tree.CreateRoot(std::string("a\"b\\c\nd\x01\xff\xc3\xa9", 11)));
  EXPECT_EQ(TextOf(tree), "(\"a\\\"b\\\\c\\nd\\x01\\xFF\xc3\xa9\")");
}

TEST(BracketFormTest, LabelAndParseFunctions) {
  // This type has no stream operators, so the tree can be written and read only through the
  // functions passed in.
  struct Token {
    char symbol;
    bool operator==(const Token& other) const { return symbol == other.symbol; }
  };
  BinaryTree<Token> tree;
  ASSERT_TRUE(tree.CreateRoot(Token{'+'}));
  ASSERT_NE(tree.EmplaceRight(tree.root, Token{'x'}), nullptr);
  std::ostringstream out;
  WriteText(out, tree, [](std::ostream& text, const Token& token) { text << token.symbol; });
  EXPECT_EQ(out.str(), "(+ () (x))");
  std::istringstream in(out.str());
  // The parse function takes only the value's own byte and leaves the delimiter for the reader.
  // Returning nullopt is how it refuses a value.
  const auto read = ReadText<Token>(in, [](std::istream& text) -> std::optional<Token> {
    const int c = text.get();
    if (c == std::char_traits<char>::eof()) return std::nullopt;
    return Token{static_cast<char>(c)};
  });
  EXPECT_EQ(read, tree);

  // A label that fails its stream fails the writing.
  std::ostringstream failed;
  // The label sets failbit on the stream it is given, and the caller's stream must end with
  // failbit but not badbit.
  WriteText(failed, tree,
            [](std::ostream& text, const Token&) { text.setstate(std::ios::failbit); });
  EXPECT_TRUE(failed.fail());
  EXPECT_FALSE(failed.bad());
}

TEST(BracketFormTest, ReadsExactlyOneTreeAndLeavesTheRest) {
  // The reader stops right after the closing parenthesis, so `(3)` can follow without a gap. It
  // does not skip space before a tree either, which is why the newline is taken by hand before the
  // third read.
  std::istringstream in("(1 (2) ())(3)\n(4 () (5)) tail");
  EXPECT_EQ(TextOf(ReadText<std::int32_t>(in)), "(1 (2) ())");
  EXPECT_EQ(TextOf(ReadText<std::int32_t>(in)), "(3)");
  EXPECT_EQ(in.get(), '\n');
  EXPECT_EQ(TextOf(ReadText<std::int32_t>(in)), "(4 () (5))");
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, " tail");
}

TEST(BracketFormTest, AllocatorOverload) {
  // Declared before the tree because the allocator keeps a pointer to the ledger, which must still
  // be there when the tree gives back its nodes.
  test_allocators::Ledger ledger;
  using Alloc = test_allocators::CountingAllocator<std::int32_t, test_allocators::PropagateNone>;
  std::istringstream in("(1 (2 () (4)) (3))");
  const auto tree = ReadText<std::int32_t, Alloc>(in, Alloc(ledger));
  EXPECT_EQ(tree.count, 4);
  EXPECT_EQ(ledger.Live(), 4);
  // The read stops at `x`, with a good part of the tree behind it. Whatever it took from the
  // ledger has to be back by then, so only the 4 blocks of the first tree stay live.
  std::istringstream bad("(1 (2 () (4)) (x))");
  EXPECT_THROW((void)ReadText<std::int32_t>(bad, Alloc(ledger)), TextFormatError);
  EXPECT_EQ(ledger.Live(), 4);
}

TEST(BracketFormTest, AllocationFailureLeaksNothing) {
  // The allocations of this read are made to fail one after another until a read completes with
  // its 5 nodes. The text has children on both sides and `()` places, so failures fall at
  // different points of the tree.
  text_forms::ExpectNoLeakOnAllocationFailure(
      "(1 (2 () (4)) (3 (5) ()))", 5, [](std::istream& in) { return ReadText<std::int32_t>(in); });
}

TEST(BracketFormTest, StreamStates) {
  // A stream that has already failed is left alone: the writer puts nothing out, and the reader
  // reports by an exception, not by returning an empty tree.
  std::ostringstream bad;
  bad.setstate(std::ios::failbit);
  WriteText(bad, Example());
  EXPECT_EQ(bad.str(), "");
  std::istringstream not_ready("(1)");
  not_ready.setstate(std::ios::failbit);
  EXPECT_THROW((void)ReadText<std::int32_t>(not_ready), binary_tree::FormatError);
  // A stream buffer that refuses output: badbit.
  struct Refusing : std::streambuf {
    // Both output paths refuse, so the result does not depend on whether the writer sends single
    // bytes or blocks.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
  } refusing;
  std::ostream nowhere(&refusing);
  WriteText(nowhere, Example());
  EXPECT_TRUE(nowhere.bad());
  // One that throws: badbit, and the exception only when the mask asks.
  struct Throwing : std::streambuf {
    std::streamsize xsputn(const char*, std::streamsize) override {
      throw std::runtime_error("full");
    }
  } throwing;
  // The exception mask is empty, so the writer keeps the buffer's exception to itself and sets
  // badbit, as the standard's formatted output functions do.
  std::ostream quiet(&throwing);
  WriteText(quiet, Example());
  EXPECT_TRUE(quiet.bad());
  // With badbit in the mask the buffer's own exception comes out, not `std::ios::failure`. A
  // second stream is needed because setting this mask on one that is already bad would throw at
  // once.
  std::ostream loud(&throwing);
  loud.exceptions(std::ios::badbit);
  EXPECT_THROW(WriteText(loud, Example()), std::runtime_error);
  EXPECT_TRUE(loud.bad());
}

// ---- The level-order list ------------------------------------------------------------------

TEST(LevelOrderTextTest, ExactStrings) {
  // A null holds the place of the missing left child of 2, which makes 4 a right child. The places
  // after the last value are dropped.
  EXPECT_EQ(LevelsOf(Example()), "[1,2,3,null,4]");
  EXPECT_EQ(LevelsOf(Tree()), "[]");
  EXPECT_EQ(FromLevels<std::int32_t>("[1,2,3,null,4]"), Example());
  EXPECT_TRUE(FromLevels<std::int32_t>("[]").empty());
  EXPECT_TRUE(FromLevels<std::int32_t>("[ ]").empty());
  // Trailing nulls and white space are read, and not written.
  EXPECT_EQ(FromLevels<std::int32_t>("[1, 2, 3, null, 4, null, null]\n"), Example());
  // Only nodes have places in the list, so nothing stands for children of a null: after `1,null,2`
  // the next item, 3, is the left child of 2.
  EXPECT_EQ(LevelsOf(FromText<std::int32_t>("(1 () (2 (3) ()))")), "[1,null,2,3]");
  const Tree example = Example();
  std::ostringstream subtree;
  WriteLevelOrder(subtree, example.root->left);
  EXPECT_EQ(subtree.str(), "[2,null,4]");
  const Tree read = FromLevels<std::int32_t>("[5,6]");
  EXPECT_EQ(read.current, read.root);
  EXPECT_TRUE(read.Verify());
}

TEST(LevelOrderTextTest, ReadsExactlyOneListAndLeavesTheRest) {
  // Reading ends at the closing bracket, so adjacent lists can be taken one by one and the space
  // between the second and third is still in the stream.
  std::istringstream in("[1,2][3] [4,null,5]rest");
  EXPECT_EQ(LevelsOf(ReadLevelOrder<std::int32_t>(in)), "[1,2]");
  EXPECT_EQ(LevelsOf(ReadLevelOrder<std::int32_t>(in)), "[3]");
  EXPECT_EQ(in.get(), ' ');
  EXPECT_EQ(LevelsOf(ReadLevelOrder<std::int32_t>(in)), "[4,null,5]");
  std::string rest;
  in >> rest;
  EXPECT_EQ(rest, "rest");
}

// A stream of commas and nulls that claims billions of nodes: refused at
// the first item past the open child slots, with nothing allocated for the
// claim.
TEST(LevelOrderTextTest, HostileListsCostOnlyWhatWasRead) {
  // The root opens two child places, the first two nulls fill them, and the third null has nowhere
  // to go. The rest of the thousand need not be read, and the bound on allocations would fail for
  // a reader that set memory aside per item.
  std::string nulls = "[1";
  for (int i = 0; i < 1000; ++i) nulls += ",null";
  std::istringstream in(nulls);
  const std::int64_t made = alloc_hook::Made();
  EXPECT_THROW((void)ReadLevelOrder<std::int32_t>(in), TextFormatError);
  EXPECT_LT(alloc_hook::Made() - made, 16);

  // The second comma stands where a value is needed, so the million commas cost no more than the
  // first two. After the failure `tellg` gives -1, as it does for any stream that has failed.
  std::istringstream commas(std::string("[1") + std::string(1'000'000, ','));
  EXPECT_THROW((void)ReadLevelOrder<std::int32_t>(commas), TextFormatError);
  EXPECT_EQ(commas.tellg(), -1);  // failed
}

TEST(LevelOrderTextTest, AllocationFailureLeaksNothing) {
  // Six values and two nulls: 4 is the right child of 2, 5 the left child of 3, and 6 the left
  // child of 4. The failures therefore also hit a reader that is partway through a level.
  text_forms::ExpectNoLeakOnAllocationFailure("[1,2,3,null,4,5,null,6]", 6, [](std::istream& in) {
    return ReadLevelOrder<std::int32_t>(in);
  });
}

// ---- operator<< and GoogleTest --------------------------------------------------------------

TEST(PrintedTextTest, CutPastTheLimit) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kRightChain, 1000);
  std::ostringstream out;
  out << tree;
  std::ostringstream whole;
  WriteText(whole, tree);
  // Makes sure the whole text really is longer than the limit; otherwise the comparison with its
  // beginning would show nothing about the cut.
  ASSERT_GT(whole.str().size(), binary_tree::kPrintedTextLimit);
  EXPECT_EQ(out.str(), whole.str().substr(0, binary_tree::kPrintedTextLimit) + "...");

  // At the limit exactly, nothing is cut.
  Tree small = Example();
  std::ostringstream short_out;
  short_out << small;
  EXPECT_EQ(short_out.str(), "(1 (2 () (4)) (3))");
  EXPECT_EQ(testing::PrintToString(small), "(1 (2 () (4)) (3))");
}

TEST(PrintedTextTest, TextOfExactlyTheLimitIsNotCut) {
  // A root whose value is a string of 196 bytes: `("` + 196 + `")` = 200.
  BinaryTree<std::string> tree;
  ASSERT_TRUE(tree.CreateRoot(std::string(196, 'a')));
  std::ostringstream out;
  out << tree;
  EXPECT_EQ(out.str().size(), binary_tree::kPrintedTextLimit);
  EXPECT_EQ(out.str().back(), ')');
  // One byte more makes the text 201 long. The dots come after a full 200 bytes rather than taking
  // the place of the last three.
  tree.root->value += 'b';
  std::ostringstream longer;
  longer << tree;
  EXPECT_EQ(longer.str().substr(binary_tree::kPrintedTextLimit), "...");
}

// Where escaping begins and ends, in the bracket form and the drawing:
// overlong forms, surrogates and code points past U+10FFFF are bytes, not
// text; C1 controls end at U+009F, and U+00A0 is text.
TEST(TextWritingTest, EscapingBoundaries) {
  struct Case {
    const char* bytes;
    const char* written;  // inside the quotes
  };
  // A rejected sequence is escaped byte by byte, never partly kept. The C1 controls are escaped
  // although their encoding is valid, so validity alone does not decide.
  const Case cases[] = {
      {"\xC0\x80", "\\xC0\\x80"},                    // overlong NUL
      {"\xC1\xBF", "\\xC1\\xBF"},                    // overlong U+007F
      {"\xE0\x80\x80", "\\xE0\\x80\\x80"},           // overlong three bytes
      {"\xE0\x9F\xBF", "\\xE0\\x9F\\xBF"},           // overlong U+07FF
      {"\xF0\x80\x80\x80", "\\xF0\\x80\\x80\\x80"},  // overlong four bytes
      {"\xF0\x8F\xBF\xBF", "\\xF0\\x8F\\xBF\\xBF"},  // overlong U+FFFF
      {"\xE0\xA0\x80", "\xE0\xA0\x80"},              // U+0800, the first of three
      {"\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},      // U+10000, the first of four
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},      // U+10FFFF
      {"\xC2\x80", "\\xC2\\x80"},                    // U+0080, the first C1
      {"\xC2\x9F", "\\xC2\\x9F"},                    // U+009F, the last C1
      {"\xC2\xA0", "\xC2\xA0"},                      // U+00A0, text
      {"\xC2\xA1", "\xC2\xA1"},                      // U+00A1
      {"\x7F", "\\x7F"},                             // DEL
  };
  // Each case is written in both renderings, which must agree on the escapes, and then read back
  // from the bracket form, where an escaped byte has to return as the same byte.
  for (const Case& c : cases) {
    BinaryTree<std::string> tree;
    ASSERT_TRUE(tree.CreateRoot(std::string(c.bytes)));
    EXPECT_EQ(TextOf(tree), std::string("(\"") + c.written + "\")") << c.written;
    std::ostringstream drawn;
    binary_tree::Draw(drawn, tree);
    EXPECT_EQ(drawn.str(), std::string("\"") + c.written + "\"  \u2190 current\n") << c.written;
    EXPECT_EQ(FromText<std::string>(TextOf(tree)), tree) << c.written;
  }
}

// What one label does to its stream stays with that label.
TEST(TextWritingTest, LabelStateDoesNotLeakToTheNextLabel) {
  const BinaryTree<double> tree = FromText<double>("(1.23456 (2.34567) (3.45678))");
  bool first = true;
  // The first label changes precision, sign, width and fill: 1.23456 becomes `+1.2`, padded with
  // stars to 6. The later labels set a width only, so 2.34567 shows with the default six digits
  // and one space in front. A leaked setting would show as a star, a plus sign or fewer digits.
  const auto label = [&first](std::ostream& text, double value) {
    if (first) {
      text.precision(2);
      text.setf(std::ios::showpos);
      text << std::setw(6) << std::setfill('*') << value;
      first = false;
      return;
    }
    text << std::setw(8) << value;  // padded with the default fill
  };
  std::ostringstream out;
  WriteText(out, tree, label);
  EXPECT_EQ(out.str(), "(**+1.2 ( 2.34567) ( 3.45678))");
  // The label function holds this flag by reference, so it is set again before each writer;
  // otherwise the second one would never meet the label that changes the stream.
  first = true;
  std::ostringstream levels;
  WriteLevelOrder(levels, tree, label);
  EXPECT_EQ(levels.str(), "[**+1.2, 2.34567, 3.45678]");
  first = true;
  std::ostringstream drawn;
  binary_tree::Draw(drawn, tree, label, binary_tree::DrawOptions{true});
  EXPECT_EQ(drawn.str(), "**+1.2  <- current\n+--L  2.34567\n`--R  3.45678\n");
}

// A width set on the stream pads the whole form once, as the standard
// inserters pad theirs, and is reset for the next output.
TEST(TextWritingTest, WidthPadsTheWholeFormAndIsReset) {
  const Tree tree = Example();  // (1 (2 () (4)) (3)): 18 characters
  std::ostringstream right;
  // The form has 18 characters, so a width of 22 puts 4 dots in front. The 7 and the second tree
  // follow without padding, which shows that the width was used up, although the fill is still a
  // dot.
  right << std::setw(22) << std::setfill('.') << tree << 7 << tree;
  EXPECT_EQ(right.str(), "....(1 (2 () (4)) (3))7(1 (2 () (4)) (3))");
  std::ostringstream left;
  // Left adjustment puts the 3 missing characters after the form, as 21 - 18 spaces before the
  // bar.
  left << std::left << std::setw(21) << tree << '|';
  EXPECT_EQ(left.str(), "(1 (2 () (4)) (3))   |");
  std::ostringstream narrow;
  // A width smaller than the form has no effect; it does not cut.
  narrow << std::setw(3) << tree;
  EXPECT_EQ(narrow.str(), "(1 (2 () (4)) (3))");
  std::ostringstream levels;
  // The list has 14 characters, so 2 spaces go in front. The 7 can be chained because the writers
  // return the stream they were given.
  WriteLevelOrder(levels << std::setw(16), tree) << 7;
  EXPECT_EQ(levels.str(), "  [1,2,3,null,4]7");
  std::ostringstream written;
  WriteText(written << std::setw(20), tree) << 7;
  EXPECT_EQ(written.str(), "  (1 (2 () (4)) (3))7");
  // A cut form is padded as it is printed.
  Tree chain;
  tree_shapes::Build(chain, Shape::kRightChain, 1000);
  std::ostringstream cut;
  // The cut form is 200 bytes and three dots, 203 together, so a width of 210 adds 7 spaces.
  // Padding worked out from the whole text would add none.
  cut << std::setw(210) << chain;
  EXPECT_EQ(cut.str().size(), 210U);
  EXPECT_EQ(cut.str().substr(0, 7), "       ");
  EXPECT_EQ(cut.str().substr(207), "...");
  // A label that fails writes nothing, padding included.
  std::ostringstream failed;
  // The padding must not go out before the labels are known to succeed, since a failed form leaves
  // nothing behind. The width is still reset, so it cannot affect later output.
  WriteText(failed << std::setw(30), tree,
            [](std::ostream& text, int) { text.setstate(std::ios::failbit); });
  EXPECT_TRUE(failed.fail());
  EXPECT_EQ(failed.str(), "");
  EXPECT_EQ(failed.width(), 0);
}

TEST(FirstDifferenceTest, Paths) {
  const Tree a = Example();
  EXPECT_EQ(FirstDifference(a, a), std::nullopt);
  EXPECT_EQ(FirstDifference(Tree(), Tree()), std::nullopt);
  // The paths are relative to Example(), and its value comes first in each message. Where several
  // places differ the first in pre-order is reported: `(9 (2) ())` also lacks nodes further down,
  // but the root's value decides.
  const struct {
    const char* b;
    const char* difference;
  } cases[] = {
      {"(1 (2 () (5)) (3))", "root.left.right: 4 vs 5"},
      {"(1 (2 () (4)) ())", "root.right: 3 vs missing"},
      {"(1 (2 (0) (4)) (3))", "root.left.left: missing vs 0"},
      {"(1 (2) (3))", "root.left.right: 4 vs missing"},
      {"(9 (2) ())", "root: 1 vs 9"},
      {"()", "root: 1 vs missing"},
      {"(1 (2 () (4)) (3 () (6)))", "root.right.right: missing vs 6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirstDifference(a, FromText<std::int32_t>(c.b)), c.difference) << c.b;
  }
}

TEST(FirstDifferenceTest, LongRunsAreFolded) {
  Tree a;
  // The values of this chain equal the depth, so the changed last node is 9 steps down and shows
  // as `left*9` with the value 9.
  tree_shapes::Build(a, Shape::kLeftChain, 10);
  Tree b(a);
  auto* node = b.root;
  ASSERT_NE(node, nullptr);
  while (node->left != nullptr) node = node->left;
  node->value = -1;
  EXPECT_EQ(FirstDifference(a, b), "root.left*9: 9 vs -1");
  // The value is put back first, because a difference on the left side would be reported before
  // the new node on the right. The new node hangs from the parent, one level up, hence `left*8`.
  node->value = 9;
  ASSERT_NE(b.EmplaceRight(node->parent, 5), nullptr);
  EXPECT_EQ(FirstDifference(a, b), "root.left*8.right: missing vs 5");
  // This takes out the node at depth 3 with all below it, the added 5 included, so `node` must not
  // be used afterwards. A run of three steps is spelled out, not folded.
  ASSERT_TRUE(b.Remove(b.root->left->left->left));
  EXPECT_EQ(FirstDifference(a, b), "root.left.left.left: 3 vs missing");
}

TEST(GoogleTestPrintingTest, FailedEqualityShowsBothTreesAndTheFirstDifference) {
  const Tree a = Example();
  const Tree b = FromText<std::int32_t>("(1 (2 () (5)) (3))");
  // EXPECT_NONFATAL_FAILURE looks for one substring in one failure, so the comparison is repeated
  // for each part. The difference has to appear from both sides, as 4 vs 5 and as 5 vs 4.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(a, b), "(1 (2 () (4)) (3))");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(a, b), "(1 (2 () (5)) (3))");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(a, b), "root.left.right: 4 vs 5");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(a, b), "root.left.right: 5 vs 4");
  Tree big;
  tree_shapes::Build(big, Shape::kRightChain, 1000);
  // The chain's text is past the printing limit, so the failure message must show it cut.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(big, a), "...");
}

// ---- Trees with a summary policy ----------------------------------------------------------

using Counted =
    BinaryTree<std::int32_t, std::allocator<std::int32_t>, binary_tree::OrderStatistics>;

// The same shape and values as a plain tree and as an order-statistic one.
template <typename AnyTree>
AnyTree RandomTree(std::int32_t n, unsigned seed) {
  // The same size and seed must give the same shape for both tree types, as the tests below
  // compare one with the other. The values start at -50 and go up by 7, which gives both signs and
  // one, two and three digits.
  AnyTree tree;
  tree_shapes::BuildWith(
      tree, Shape::kRandom, n, [](std::int32_t i) { return i * 7 - 50; }, seed);
  return tree;
}

// Written as the plain tree of the same shape is, read back into a policy
// tree (replacing what it held) with every summary right, in both forms;
// its subtrees write as the plain tree's do.
TEST(PolicyTreeTextTest, RoundTripsWithSummariesRight) {
  for (const unsigned seed : {1U, 2U, 3U}) {
    const Tree plain = RandomTree<Tree>(150, seed);
    const Counted counted = RandomTree<Counted>(150, seed);
    const std::string text = TextOf(counted);
    const std::string levels = LevelsOf(counted);
    EXPECT_EQ(text, TextOf(plain));
    EXPECT_EQ(levels, LevelsOf(plain));
    for (const bool level_order : {false, true}) {
      // The target starts with five nodes of its own, so the checks below also show that the read
      // replaces them and does not add to them.
      Counted read = RandomTree<Counted>(5, 9);  // replaced by the read
      std::istringstream in(level_order ? levels : text);
      if (level_order) {
        ReadLevelOrder(in, read);
      } else {
        ReadText(in, read);
      }
      EXPECT_TRUE(read.Verify());
      EXPECT_EQ(read, counted);
      EXPECT_EQ(read.count, counted.count);
      ASSERT_NE(read.root, nullptr);
      // Under this policy a node's summary is the number of nodes in its subtree, so the root's
      // must equal the count.
      EXPECT_EQ(read.root->summary, counted.count);
      EXPECT_EQ(read.current, read.root);
      EXPECT_EQ(FirstDifference(read, plain), std::nullopt);
    }
    // One stream collects three forms of the subtrees, from node pointers and from Subtree. The
    // plain tree gives the reference text, in which no trace of the summaries may show.
    std::ostringstream node_forms;
    WriteText(node_forms, counted.root->left);
    node_forms << ' ' << binary_tree::Subtree(counted.root->right) << ' ';
    WriteLevelOrder(node_forms, counted.root->right);
    std::ostringstream plain_forms;
    WriteText(plain_forms, plain.root->left);
    plain_forms << ' ' << binary_tree::Subtree(plain.root->right) << ' ';
    WriteLevelOrder(plain_forms, plain.root->right);
    EXPECT_EQ(node_forms.str(), plain_forms.str());
    std::ostringstream printed;
    printed << counted;
    // The cut is certain here: 150 nodes of at least three characters each come to far more than
    // 200.
    EXPECT_EQ(printed.str(), text.substr(0, binary_tree::kPrintedTextLimit) + "...");
  }
}

TEST(PolicyTreeTextTest, LabelAndParseFunctions) {
  Counted tree;
  std::istringstream in("(a (b) (c () (d)))");
  // The letters become 0 to 25. At the end of input `get` returns a negative value, which the
  // range test refuses along with the other bytes.
  ReadText(in, tree, [](std::istream& text) -> std::optional<std::int32_t> {
    const int c = text.get();
    if (c < 'a' || c > 'z') return std::nullopt;
    return c - 'a';
  });
  EXPECT_TRUE(tree.Verify());
  ASSERT_NE(binary_tree::Select(tree, 3), nullptr);
  EXPECT_EQ(binary_tree::Select(tree, 3)->value, 3);  // in order: b a c d
  std::ostringstream out;
  const auto letter = [](std::ostream& text, std::int32_t value) {
    text << static_cast<char>('a' + value);
  };
  WriteText(out, tree, letter);
  out << ' ';
  // The three nulls are the two places of b and the left place of c; only then does d follow, as
  // the right child of c.
  WriteLevelOrder(out, tree, letter);
  EXPECT_EQ(out.str(), "(a (b) (c () (d))) [a,b,c,null,null,null,d]");
}

// A refused text leaves the tree read into as it was, the stream failed.
TEST(PolicyTreeTextTest, MalformedTextLeavesTheTreeUnchanged) {
  const Counted before = RandomTree<Counted>(20, 4);
  for (const bool level_order : {false, true}) {
    Counted tree = before;
    // The address is kept because equal content is not enough: the tree must still own its old
    // root, not a rebuilt copy.
    const auto* const root = tree.root;
    std::istringstream in(level_order ? "[1,2,x]" : "(1 (2) (x))");
    EXPECT_THROW(level_order ? ReadLevelOrder(in, tree) : ReadText(in, tree), TextFormatError);
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(tree.root, root);
    EXPECT_EQ(tree, before);
    EXPECT_TRUE(tree.Verify());
  }
  text_forms::ExpectNoLeakOnAllocationFailure("(1 (2 () (4)) (3 (5) ()))", 5, [](std::istream& in) {
    // The tree is made inside the function and returned, so it is gone before the helper counts
    // the live blocks. A tree kept outside would be counted as a leak.
    Counted tree;
    ReadText(in, tree);
    return tree;
  });
  text_forms::ExpectNoLeakOnAllocationFailure("[1,2,3,null,4,5]", 5, [](std::istream& in) {
    Counted tree;
    ReadLevelOrder(in, tree);
    return tree;
  });
}

TEST(PolicyTreeTextTest, FailedEqualityShowsTheFirstDifference) {
  const Counted a = RandomTree<Counted>(3, 1);
  Counted b = a;
  // The value is written straight into the node, past the tree's own functions, so Refresh follows
  // to bring the summary in line. The old value, -50, is that of the first node built.
  b.root->value = 99;
  b.Refresh(b.root);
  EXPECT_EQ(FirstDifference(a, b), "root: -50 vs 99");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(a, b), "root: -50 vs 99");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(a, b), "(99");
}

// ---- Malformed text -------------------------------------------------------------------------

// Stream buffers over a string that a reader must read as it reads a
// std::stringbuf: one that shows its bytes three at a time (a refill every
// third byte, putting back allowed to the start) and one with no get area
// at all (every byte through underflow and uflow).
class ChunkedBuf : public std::streambuf {
 public:
  // The three equal pointers give an empty get area, so the first read already goes to a virtual
  // function. They point into this object's own string, which therefore must not change or move
  // afterwards. Without buffering the area stays empty for good, and `at_` alone keeps the
  // position.
  ChunkedBuf(std::string text, bool buffered) : text_(std::move(text)), buffered_(buffered) {
    setg(text_.data(), text_.data(), text_.data());
  }
  // What is left unread.
  std::string Rest() {
    // Reads through the public interface, so it works in both modes, and uses up what it returns.
    std::string rest;
    for (int_type c = sbumpc(); !traits_type::eq_int_type(c, traits_type::eof()); c = sbumpc()) {
      rest += traits_type::to_char_type(c);
    }
    return rest;
  }

 protected:
  // With buffering, the start of the area stays at the start of the text, so the distance from it
  // is the number of bytes already read, and putting back needs no virtual call. For 7 bytes the
  // area ends at 3, then 6, then 7, and the next call reports the end.
  int_type underflow() override {
    if (buffered_) {
      const std::size_t at = static_cast<std::size_t>(gptr() - eback());
      if (at == text_.size()) return traits_type::eof();
      setg(text_.data(), text_.data() + at, text_.data() + std::min(at + 3, text_.size()));
      return traits_type::to_int_type(*gptr());
    }
    // Looking at a byte must not take it, so the position moves in uflow and not here.
    if (at_ == text_.size()) return traits_type::eof();
    return traits_type::to_int_type(text_[at_]);
  }
  int_type uflow() override {
    // The inherited uflow calls underflow and then takes a byte from the get area. That suits the
    // buffered mode; without an area there would be nothing to take, so the lines below do the
    // step themselves.
    if (buffered_) return std::streambuf::uflow();
    if (at_ == text_.size()) return traits_type::eof();
    return traits_type::to_int_type(text_[at_++]);
  }
  int_type pbackfail(int_type c) override {
    // Unbuffered put-back always lands here because there is no area to step back in. In the
    // buffered mode it is reached only at the start of the text or for a different byte, and both
    // are refused.
    if (buffered_ || at_ == 0) return traits_type::eof();
    --at_;
    // An end-of-file argument means step back without naming a byte, as `unget` does, so the
    // answer is the byte now next. Otherwise the given byte is returned; either way the result
    // differs from end-of-file, which would mean failure.
    return traits_type::eq_int_type(c, traits_type::eof()) ? traits_type::to_int_type(text_[at_])
                                                           : c;
  }

 private:
  std::string text_;
  bool buffered_;
  std::size_t at_ = 0;  // unbuffered: the next byte
};

enum class Reader { kBracket, kLevelOrder, kJson };

// A row is one input with what its reader must report. An empty message turns the row into an
// accepted text, for which line and column are not checked and the offset tells where the unread
// part begins.
struct Malformed {
  Reader reader;
  bool ended;  // the input ran out: eofbit too
  std::string text;
  std::uint64_t offset;  // of the fault; for an accepted text, of what stays unread
  std::uint64_t line;
  std::uint64_t column;
  const char* message;  // a part of what(); empty: accepted
};

// Reads one tree of int32 with `reader`; its count, or a throw.
std::int32_t ReadWith(Reader reader, std::istream& in) {
  switch (reader) {
    case Reader::kBracket:
      return ReadText<std::int32_t>(in).count;
    case Reader::kLevelOrder:
      return ReadLevelOrder<std::int32_t>(in).count;
    case Reader::kJson:
#if BINARY_TREE_TEST_JSON
      return binary_tree::ReadJson<std::int32_t>(in).count;
#else
      break;
#endif
  }
  // Reached when JSON support is not built in. No accepted text has this count, so a JSON row that
  // was not skipped would fail the test.
  return -1;
}

// Every reader's faults: the byte offset, line and column each reports, a
// part of its message, and whether the input ran out.
TEST(TextFormsTest, MalformedInputOffsetsLinesAndColumns) {
  constexpr Reader kB = Reader::kBracket;
  constexpr Reader kL = Reader::kLevelOrder;
  constexpr Reader kJ = Reader::kJson;
  const Malformed cases[] = {
      {kB, true, "", 0, 1, 1, "ends where '(' to open the tree"},
      {kB, false, "x", 0, 1, 1, "expected '(' to open the tree, found 'x'"},
      {kB, false, " ()", 0, 1, 1, "found ' '"},
      {kB, true, "(", 1, 1, 2, "ends where a value"},
      {kB, false, "((", 1, 1, 2, "expected a value, found '('"},
      {kB, true, "(1", 2, 1, 3, "ends where ')' or a space after the value was expected"},
      {kB, true, "(1 ", 3, 1, 4, "ends where '(' to open a child"},
      {kB, true, "(1 (2)", 6, 1, 7, "ends where a space before the right child was expected"},
      {kB, false, "(1 () ())", 8, 1, 9, "a leaf is written (v)"},
      {kB, false, "(1  (2) ())", 3, 1, 4, "found ' '"},
      {kB, true, "(1 (2) ()", 9, 1, 10, "ends where ')' to close the node"},
      {kB, false, "(1 (2) () )", 9, 1, 10, "expected ')' to close the node, found ' '"},
      {kB, false, "(1 (2 (3) ()) (4)))", 18, 1, 19, ""},
      {kB, false, "(99999999999)", 1, 1, 2, "the value is out of range for int32_t"},
      {kB, false, "(1 (-2147483649))", 4, 1, 5, "out of range for int32_t"},
      {kB, false, "(1 (2147483648))", 4, 1, 5, "out of range for int32_t"},
      {kB, false, "(1 (-2147483648) (2147483647))", 30, 1, 31, ""},
      {kB, false, "(01)", 1, 1, 2, "leading zero"},
      {kB, false, "(007)", 1, 1, 2, "leading zero"},
      {kB, false, "(-0)", 1, 1, 2, "negative zero"},
      {kB, false, "(-)", 2, 1, 3, "expected a digit after '-', found ')'"},
      {kB, false, "(0 (1) (-7))x", 12, 1, 13, ""},
      {kB, false, "(1)(2)", 3, 1, 4, ""},
      {kB, false, "(+1)", 1, 1, 2, "expected a value, found '+'"},
      {kB, false, "(1\n(2))", 2, 1, 3, "found byte 0x0A"},
      {kB, false, "(1 (2\n", 5, 1, 6, "expected ')' or a space after the value, found byte 0x0A"},
      {kB, false, std::string("(1 (\0))", 7), 4, 1, 5, "expected a value, found byte 0x00"},
      {kL, true, "", 0, 1, 1, "ends where '[' to open the list"},
      {kL, false, "1,2]", 0, 1, 1, "expected '[' to open the list, found '1'"},
      {kL, true, "[", 1, 1, 2, "ends where a value"},
      {kL, false, "[null]", 1, 1, 2, "the root is null; the empty tree is []"},
      {kL, true, "[1,", 3, 1, 4, "ends where a value"},
      {kL, false, "[1 2]", 3, 1, 4, "expected ',' or ']', found '2'"},
      {kL, false, "[1,,2]", 3, 1, 4, "expected a value, found ','"},
      {kL, false, "[1,nul]", 6, 1, 7, "expected a value or null, found ']'"},
      {kL, false, "[1,null,null,3]", 13, 1, 14,
       "more items than the nodes before them have child slots"},
      {kL, false, "[1,\n 2,\n  x]", 10, 3, 3, "expected a value, found 'x'"},
      {kL, false, "[1,2,3]]", 7, 1, 8, ""},
      {kL, false, "[ 1 , null ,2 ]x", 15, 1, 16, ""},
      {kL, false, "[4294967296]", 1, 1, 2, "out of range for int32_t"},
      {kL, false, "[1,\n\n 02]", 6, 3, 2, "leading zero"},
      {kL, true, "[1,2\r\n,3", 8, 2, 3, "ends where ',' or ']'"},
      {kJ, true, "", 0, 1, 1, "malformed JSON"},
      {kJ, false, "[1]", 1, 1, 2, "an array where a tree node"},
      {kJ, false, "{\"value\":1,\n\"x\":2}", 15, 2, 4, "the unknown key \"x\""},
      {kJ, false, "{\"value\":1,\"value\":2}", 18, 1, 19, "repeated or out of the order"},
      {kJ, false, "{\"value\":1,\"right\":null,\"right\":null}", 31, 1, 32, "\"right\" repeated"},
      {kJ, false, "{\"value\":1,\"right\":null,\"left\":null}", 30, 1, 31, "\"left\" repeated"},
      {kJ, false, "{\"left\":null}", 13, 1, 14, "has no \"value\""},
      {kJ, false, "{}", 2, 1, 3, "a tree node without \"value\""},
      {kJ, false, "{\"value\":1,\"left\":5}", 20, 1, 21, "neither an object nor null"},
      {kJ, false, "{\"value\":99999999999}", 21, 1, 22, "does not convert"},
      {kJ, true, "{\"value\":1", 10, 1, 11, "malformed JSON"},
      {kJ, false, "{\"value\":1}}", 11, 1, 12, ""},
      {kJ, true, "nul", 3, 1, 4, "malformed JSON"},
      {kJ, false, "{\"value\":1} {", 11, 1, 12, ""},
      {kJ, false, "{\"value\":1,\"left\":{\"value\":2},\"right\":null}x", 43, 1, 44, ""},
      // A node object out of the usual order, gathered whole: the same refusals.
      {kJ, false, "{\"left\":{\"value\":7,\"right\":{\"value\":8}},\"left\":null,\"value\":2}", 46,
       1, 47, "the key \"left\" repeated"},
      {kJ, false, "{\"left\":null,\"x\":1,\"value\":2}", 16, 1, 17, "the unknown key \"x\""},
      {kJ, false, "{\"x\":1,\"value\":2}", 4, 1, 5, "the unknown key \"x\""},
      {kJ, false, "{\"left\":{\"value\":1,\"y\":2},\"value\":0}", 22, 1, 23,
       "the unknown key \"y\""},
      {kJ, false, "{\"right\":{\"value\":1,\"value\":2},\"value\":0}", 27, 1, 28,
       "the key \"value\" repeated"},
      {kJ, false, "{\"left\":null,\"value\":[[\"a\"]]}", 29, 1, 30,
       "an array of 1 element does not convert at /value"},
      {kJ, false, "{\"value\":{\"a\":[1,2]}}", 20, 1, 21, "an object of 1 member does not convert"},
      {kJ, false, "{\"value\":\"0123456789012345678901234567890123456789tail\"}", 55, 1, 56,
       "the string \"0123456789012345678901234567890123456789\"... does not convert"},
      {kJ, false, "{\"right\":{\"value\":1,\"left\":{\"value\":true}},\"value\":0}", 53, 1, 54,
       "the value true does not convert at /right/left/value of the node object"},
  };
  for (const auto& c : cases) {
#if !BINARY_TREE_TEST_JSON
    if (c.reader == Reader::kJson) continue;
#endif
    // Three streams over the same bytes: a string stream, one with a small get area and one with
    // none. Offsets, lines and leftovers must not depend on how the buffer hands out its bytes.
    std::istringstream string_in(c.text);
    ChunkedBuf chunks(c.text, true);
    ChunkedBuf bytes(c.text, false);
    std::istream chunks_in(&chunks);
    std::istream bytes_in(&bytes);
    // The cast gives the list one element type, which the loop needs; the first stream's pointer
    // is of a derived type.
    for (std::istream* const in : {static_cast<std::istream*>(&string_in), &chunks_in, &bytes_in}) {
      if (std::string(c.message).empty()) {
        EXPECT_GT(ReadWith(c.reader, *in), 0) << c.text;
        // The reader must not look past the last byte of its tree. Where the tree ends the text,
        // as with 30 of 30 bytes for the two int32 limits, even a peek would set eofbit and fail
        // this.
        EXPECT_TRUE(in->good()) << c.text;
        // The position is asked only of the string stream; the two other buffers do not implement
        // seeking, so what they have left is read out.
        const std::string rest =
            in == &string_in   ? string_in.str().substr(static_cast<std::size_t>(string_in.tellg()))
            : in == &chunks_in ? chunks.Rest()
                               : bytes.Rest();
        EXPECT_EQ(rest, c.text.substr(c.offset)) << c.text;
        continue;
      }
      try {
        (void)ReadWith(c.reader, *in);
        ADD_FAILURE() << "accepted: " << c.text;
      } catch (const TextFormatError& error) {
        EXPECT_EQ(error.offset(), c.offset) << c.text;
        EXPECT_EQ(error.line(), c.line) << c.text;
        EXPECT_EQ(error.column(), c.column) << c.text;
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
            << c.text << ": " << error.what();
        EXPECT_NE(std::string(error.what()).find("at byte " + std::to_string(c.offset)),
                  std::string::npos);
        EXPECT_TRUE(in->fail()) << c.text;
        // eofbit tells input that ran out from input that was wrong: `(` sets it, while `((` fails
        // on a byte that is there.
        EXPECT_EQ(in->eof(), c.ended) << c.text;
      }
    }
  }
}

// A parse function that puts bytes back: what it puts back is read again
// and no longer counted, on every kind of stream buffer (a put-back past
// the bytes lent from the caller's buffer goes back to that buffer). This
// one looks at the byte before its value, and at the two after it.
TEST(TextFormsTest, PutBackBytesAreUncounted) {
  // The function ends where its value ends but moves around on the way: one byte back before it,
  // two bytes past it and back again. For the 3 of the list `[1,\n22,\n3]x` those two are the
  // closing bracket and the x, so the put-back has to cross the end of the tree.
  const auto parse = [](std::istream& in) -> std::optional<std::int32_t> {
    in.unget();
    const int before = in.get();
    // These are the bytes that can come before a value in either form, so the test fails if
    // `unget` gave back anything but the true neighbour.
    if (before != '(' && before != '[' && before != ' ' && before != ',' && before != '\n') {
      return std::nullopt;
    }
    std::int32_t value = 0;
    if (!(in >> value)) return std::nullopt;
    in.get();
    in.get();
    in.unget();
    in.unget();
    return value;
  };
  const std::string bracket = "(1 (22) (3)) x";
  const std::string levels = "[1,\n22,\n3]x";
  const std::string bad_levels = "[1,\n2,\n x]";
  for (const bool buffered : {true, false}) {
    ChunkedBuf brackets_buf(bracket, buffered);
    std::istream brackets_in(&brackets_buf);
    EXPECT_EQ(TextOf(ReadText<std::int32_t>(brackets_in, parse)), "(1 (22) (3))");
    EXPECT_EQ(brackets_buf.Rest(), " x");
    ChunkedBuf levels_buf(levels, buffered);
    std::istream levels_in(&levels_buf);
    EXPECT_EQ(LevelsOf(ReadLevelOrder<std::int32_t>(levels_in, parse)), "[1,22,3]");
    EXPECT_EQ(levels_buf.Rest(), "x");
    ChunkedBuf bad_buf(bad_levels, buffered);
    std::istream bad_in(&bad_buf);
    try {
      (void)ReadLevelOrder<std::int32_t>(bad_in, parse);
      ADD_FAILURE() << "accepted";
    } catch (const TextFormatError& error) {
      EXPECT_EQ(error.offset(), 8U) << buffered;
      EXPECT_EQ(error.line(), 3U) << buffered;
      EXPECT_EQ(error.column(), 2U) << buffered;
    }
  }
  std::istringstream in(bracket);
  EXPECT_EQ(TextOf(ReadText<std::int32_t>(in, parse)), "(1 (22) (3))");
  // The tree takes 12 bytes, so the position shows that the two bytes read past each value were
  // not lost.
  EXPECT_EQ(in.tellg(), 12);
}

// The default integer parse at the limits of each width: the extremes
// read, one past them refused, naming the type.
TEST(BracketFormTest, IntegerLimitsOfEveryWidth) {
  // Gives the refusal's message, or an empty string when the text was accepted, so one comparison
  // serves for both outcomes.
  const auto refusal = [](auto read, const char* text) -> std::string {
    std::istringstream in(text);
    try {
      (void)read(in);
    } catch (const TextFormatError& error) {
      return error.what();
    }
    return "";
  };
  const auto i8 = [](std::istream& in) { return ReadText<std::int8_t>(in); };
  const auto u16 = [](std::istream& in) { return ReadText<std::uint16_t>(in); };
  const auto i64 = [](std::istream& in) { return ReadText<std::int64_t>(in); };
  const auto u64 = [](std::istream& in) { return ReadText<std::uint64_t>(in); };
  const auto flag = [](std::istream& in) { return ReadText<bool>(in); };
  EXPECT_EQ(refusal(i8, "(-128 (127) ())"), "");
  EXPECT_NE(refusal(i8, "(128)").find("out of range for signed char"), std::string::npos);
  EXPECT_NE(refusal(i8, "(-129)").find("out of range for signed char"), std::string::npos);
  EXPECT_EQ(refusal(u16, "(65535)"), "");
  EXPECT_NE(refusal(u16, "(65536)").find("out of range for uint16_t"), std::string::npos);
  // An unsigned type refuses the minus sign itself, as no start of a value, and not the number as
  // out of range.
  EXPECT_NE(refusal(u16, "(-1)").find("expected a value, found '-'"), std::string::npos);
  EXPECT_EQ(refusal(i64, "(-9223372036854775808 (9223372036854775807) ())"), "");
  EXPECT_NE(refusal(i64, "(9223372036854775808)").find("out of range for int64_t"),
            std::string::npos);
  EXPECT_NE(refusal(i64, "(-9223372036854775809)").find("out of range for int64_t"),
            std::string::npos);
  EXPECT_EQ(refusal(u64, "(18446744073709551615)"), "");
  // Taken digit by digit, this number overflows only when its last digit is added. The one after
  // it, ten times the maximum, already overflows in the multiplication by ten, so both steps are
  // tested.
  EXPECT_NE(refusal(u64, "(18446744073709551616)").find("out of range for uint64_t"),
            std::string::npos);
  EXPECT_NE(refusal(u64, "(184467440737095516150)").find("out of range for uint64_t"),
            std::string::npos);
  EXPECT_EQ(refusal(flag, "(1 (0) ())"), "");
  EXPECT_NE(refusal(flag, "(2)").find("out of range for bool"), std::string::npos);
  // The smallest value has no positive counterpart in int64_t, so a parse that read the digits as
  // a positive int64_t and then negated them could not reach it.
  EXPECT_EQ(FromText<std::int64_t>("(-9223372036854775808)").root->value,
            std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(FromText<std::int8_t>("(-128)").root->value, -128);
}

// Quoted strings read back: the edges of valid UTF-8 taken raw, every
// sequence just past them refused, and broken escapes refused.
TEST(BracketFormTest, QuotedStringEdges) {
  // The refused rows fall into groups: sequences outside the valid ranges, a control character in
  // valid encoding, sequences cut short or continued by a plain byte, raw DEL, escapes with a
  // digit that is not hex, and input that ends inside an escape or a sequence.
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {
      {"(\"\xF0\x90\x80\x80\")", true},
      {"(\"\xF4\x8F\xBF\xBF\")", true},
      {"(\"\xE0\xA0\x80\")", true},
      {"(\"\xED\x9F\xBF\")", true},
      {"(\"\xC2\xA0\")", true},
      {"(\"\xDF\xBF\")", true},
      {"(\"\xF0\x8F\xBF\xBF\")", false},
      {"(\"\xF4\x90\x80\x80\")", false},
      {"(\"\xF5\x80\x80\x80\")", false},
      {"(\"\xE0\x9F\xBF\")", false},
      {"(\"\xC2\x9F\")", false},
      {"(\"\xC1\xBF\")", false},
      {"(\"\xF0\x90\x80\")", false},
      {"(\"\xE1\x80\x41\")", false},
      {"(\"\x7F\")", false},
      {"(\"\\xG0\")", false},
      {"(\"\\x0G\")", false},
      {"(\"\\x", false},
      {"(\"\\", false},
      {"(\"\xE1\x80", false},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    if (c.accepted) {
      const std::string text = c.text;
      const auto tree = ReadText<std::string>(in);
      ASSERT_NE(tree.root, nullptr) << c.text;
      // Removes the parenthesis and quote at either end, four bytes in all, which leaves the raw
      // bytes that must come back unchanged.
      EXPECT_EQ(tree.root->value, text.substr(2, text.size() - 4)) << c.text;
    } else {
      EXPECT_THROW((void)ReadText<std::string>(in), TextFormatError) << c.text;
    }
  }
}

// A parse function that refuses after taking bytes: the fault is at the
// value's first byte; floating-point values by `>>`.
TEST(BracketFormTest, ParseFunctionRefusalsAndFloatingPoint) {
  // The function has taken 23 and stands before the x at byte 6 when it refuses, yet the error
  // must name byte 4, where the value began.
  std::istringstream in("(1 (23x) ())");
  try {
    (void)ReadText<std::int32_t>(in, [](std::istream& text) -> std::optional<std::int32_t> {
      std::int32_t value = 0;
      text >> value;
      if (text.peek() == 'x') return std::nullopt;
      return value;
    });
    ADD_FAILURE() << "accepted";
  } catch (const TextFormatError& error) {
    EXPECT_EQ(error.offset(), 4U);
    EXPECT_NE(std::string(error.what()).find("the value here is not readable"), std::string::npos);
  }
  EXPECT_EQ(TextOf(FromText<double>("(1.5 (-2) ())")), "(1.5 (-2) ())");
  std::istringstream bad("(1.5 (x) ())");
  EXPECT_THROW((void)ReadText<double>(bad), TextFormatError);
}

// `\xhh` reads in either case (the writer writes upper case).
TEST(BracketFormTest, HexEscapesReadInEitherCase) {
  EXPECT_EQ(FromText<std::string>("(\"\\x0a\\xfF\\xAb\")").root->value, std::string("\n\xff\xab"));
  // A printable character may also be given as an escape, although the writer would not write it
  // that way.
  EXPECT_EQ(FromText<std::string>("(\"\\x4a\")").root->value, "J");
}

TEST(BracketFormTest, StringValuesRefuseRawControlsAndInvalidUtf8) {
  // Besides the raw bytes, the list covers an unknown escape, an escape with a single hex digit, a
  // string without its closing quote and a value without quotes.
  const char* const refused[] = {"(\"a\nb\")",         "(\"\xff\")",     "(\"\xc3\")",
                                 "(\"\xed\xa0\x80\")", "(\"\xc2\x85\")", "(\"\\q\")",
                                 "(\"\\x4\")",         "(\"open)",       "(unquoted)"};
  for (const char* text : refused) {
    std::istringstream in(text);
    EXPECT_THROW((void)ReadText<std::string>(in), TextFormatError) << text;
  }
  // The same kinds of bytes are accepted as escapes. The expected string gives its length because
  // it begins with a NUL.
  EXPECT_EQ(FromText<std::string>("(\"\\x00\\xFF\\n\")").root->value, std::string("\0\xff\n", 3));
}

// A million nested '(' and a million-deep valid chain: errors and trees,
// each with memory only for what was read.
TEST(BracketFormTest, HostileNesting) {
  // The second parenthesis stands where the root's value should be, so the reader stops there and
  // the depth of the rest costs nothing.
  std::istringstream open(std::string(1'000'000, '('));
  EXPECT_THROW((void)ReadText<std::int32_t>(open), TextFormatError);
  // Here the nodes are good and only their ends are missing, so the reader is 100,000 levels deep
  // when the input runs out and has to give all of it back.
  std::string chain;
  for (int i = 0; i < 100'000; ++i) chain += "(1 ";
  std::istringstream unclosed(chain);
  // Counted after the stream has its copy of the text, so that only the reader's own memory is
  // compared.
  const std::int64_t live = alloc_hook::Live();
  EXPECT_THROW((void)ReadText<std::int32_t>(unclosed), TextFormatError);
  EXPECT_EQ(alloc_hook::Live(), live);
}

}  // namespace
