// WriteSvg and WriteHtml from inside: labels as shown (escapes, the cut at
// the stated width), the boxes where Layout puts them, the cut-off, the
// stream states, and labels that would end the page's script. The pictures
// as an XML parser and a browser see them: tests/svg/.
#include <binary_tree/binary_tree.h>
#include <binary_tree/layout.h>
#include <binary_tree/svg.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ios>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tree_shapes.h"

namespace {

using binary_tree::SvgOptions;
using binary_tree::WriteHtml;
using binary_tree::WriteSvg;
using StringTree = binary_tree::BinaryTree<std::string>;

// The label texts of a picture, in order (the note left out).
std::vector<std::string> Labels(const std::string& svg) {
  // The pattern wants a text element with x and y and nothing else in its tag, so the note, which
  // carries a class, does not match. A `<` inside a label is written as an entity, so `[^<]*` runs
  // to the closing tag, and it also matches an empty label.
  std::vector<std::string> labels;
  const std::regex text("<text x=\"[^\"]*\" y=\"[^\"]*\">([^<]*)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator();
       ++it) {
    labels.push_back((*it)[1]);
  }
  return labels;
}

// The label function passes the bytes on as they are, so any escaping or cutting in the result is
// WriteSvg's own work.
std::string Svg(const StringTree& tree, const SvgOptions& options = SvgOptions()) {
  std::ostringstream out;
  WriteSvg(
      out, tree, [](std::ostream& text, const std::string& value) { text << value; }, options);
  EXPECT_TRUE(out.good());
  return out.str();
}

TEST(SvgTest, ShowsLabelsEscapedAndCutAtTheirWidth) {
  struct Case {
    std::string label;
    std::size_t width;
    std::string shown;
  };
  // The width counts characters after control bytes are escaped but before XML entities: the first
  // label is 8 characters wide and fits in 24, though its entities take 28. The ellipsis is part
  // of the width, so 21 leaves 20 characters and the ellipsis, and a cut may fall inside an
  // escape. The NUL case gives its length, 12, because a plain literal would end at the NUL, and
  // its literal is split because `\x1B` would otherwise take the `de` of `del` as more hex digits.
  const Case cases[] = {
      {"a<b>&\"c\"", 24, "a&lt;b&gt;&amp;&quot;c&quot;"},
      {"line\nbreak\ttab\r", 24, "line\\nbreak\\ttab\\r"},
      {std::string("nul\0esc\x1B"
                   "del\x7F",
                   12),
       24, "nul\\x00esc\\x1Bdel\\x7F"},
      {"c1 \xC2\x85 nbsp \xC2\xA0", 24, "c1 \\xC2\\x85 nbsp \xC2\xA0"},
      {"bad \xFF \xC0\xAF \xED\xA0\x80 cut \xE2\x82", 60,
       "bad \\xFF \\xC0\\xAF \\xED\\xA0\\x80 cut \\xE2\\x82"},
      {"\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8C\xB3", 24,
       "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8C\xB3"},
      {"exactly twelve", 14, "exactly twelve"},
      {"one character too long", 21, "one character too lo\u2026"},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5\xE6"
       "\x9C"
       "\xAC\xE6\x97\xA5",
       8,
       "\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5"
       "\u2026"},
      // Below 8 the width is 8; an escape counts as its four characters.
      {"abcdefghijkl", 3, "abcdefg\u2026"},
      {"\x01\x02\x03", 0, "\\x01\\x0\u2026"},
      {"", 24, ""},
  };
  for (const Case& c : cases) {
    StringTree tree;
    ASSERT_TRUE(tree.CreateRoot(c.label));
    SvgOptions options;
    options.label_width = c.width;
    EXPECT_EQ(Labels(Svg(tree, options)), std::vector<std::string>{c.shown}) << c.label;
  }
}

// Every box where Layout puts it, as wide as its label, centred on its
// text; left and right edges apart; current marked once.
TEST(SvgTest, DrawsEachNodeWhereLayoutPutsIt) {
  tree_shapes::Tree tree;
  tree_shapes::Build(tree, tree_shapes::Shape::kRandom, 200);
  // Current is put on a child of the root, so a writer that simply marked the root would fail the
  // comparison below.
  tree.current = tree.root->left;
  std::ostringstream out;
  WriteSvg(out, tree);
  const std::string svg = out.str();
  // The expected places come from running Layout again with the spacing and label widths the
  // picture must have used: 7.2 for each character and 10 more, so 31.6 for a value of three
  // characters. A change of these figures in WriteSvg has to be made here too.
  const binary_tree::TreeLayout layout =
      binary_tree::Layout(tree, binary_tree::LayoutOptions{0, 56, 12}, [](std::int32_t value) {
        return 7.2 * static_cast<double>(std::to_string(value).size()) + 10;
      });
  // Groups: 1 the optional current mark, 2 to 4 the box's x, y and width, 5 the text's x, 6 the
  // value. A box of another height or corner radius does not match, and the final count of boxes
  // then falls short.
  const std::regex box(
      "<rect (class=\"current\" )?x=\"([^\"]*)\" y=\"([^\"]*)\" width=\"([^\"]*)\" height=\"20\" "
      "rx=\"4\"/><text x=\"([^\"]*)\" y=\"[^\"]*\">(-?[0-9]+)</text>");
  std::vector<const tree_shapes::Node*> nodes;
  for (const auto& node : binary_tree::PreOrder(tree)) nodes.push_back(&node);
  std::size_t k = 0;
  int current = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), box); it != std::sregex_iterator();
       ++it, ++k) {
    // Boxes are paired with nodes by position in pre-order, so one box too many has to stop the
    // test before it indexes past the end of `nodes`.
    ASSERT_LT(k, nodes.size());
    const auto& match = *it;
    const binary_tree::Point at = layout.at(nodes[k]);
    EXPECT_EQ(match[6], std::to_string(nodes[k]->value));
    // The picture is shifted by a margin of 16 against the layout's own coordinates. The check of
    // the box's centre below combines three rounded figures, so it allows a wider error.
    EXPECT_NEAR(std::stod(match[5]), at.x + 16, 0.06);  // written in tenths
    EXPECT_NEAR(std::stod(match[3]), at.y + 16, 0.06);
    EXPECT_NEAR(std::stod(match[2]) + std::stod(match[4]) / 2, std::stod(match[5]), 0.11);
    if (match[1].matched) {
      ++current;
      EXPECT_EQ(nodes[k], tree.current);
    }
  }
  EXPECT_EQ(k, nodes.size());
  EXPECT_EQ(current, 1);
  // A node other than the root has exactly one edge, classed by its side, so the edges of each
  // class must equal the number of children on that side.
  std::size_t lefts = 0;
  std::size_t rights = 0;
  for (const auto* node : nodes) {
    lefts += node->left != nullptr ? 1 : 0;
    rights += node->right != nullptr ? 1 : 0;
  }
  const auto count = [&svg](const std::string& what) {
    std::size_t n = 0;
    for (auto at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<line class=\"l\""), lefts);
  EXPECT_EQ(count("<line class=\"r\""), rights);

  // The top of this subtree is the tree's current node, yet a picture drawn from a node pointer
  // must carry no mark.
  std::ostringstream subtree;
  WriteSvg(subtree, static_cast<const tree_shapes::Node*>(tree.root->left));
  EXPECT_EQ(subtree.str().find("class=\"current\""), std::string::npos);
  EXPECT_EQ(Labels(subtree.str()).size(), binary_tree::SubtreeSize(tree.root->left));
}

TEST(SvgTest, CutsAtMaxNodesSayingHowManyAreLeftOut) {
  tree_shapes::Tree tree;
  tree_shapes::Build(tree, tree_shapes::Shape::kRandom, 50);
  // The note counts what is left of 50 nodes, with the singular for 1, and is absent when nothing
  // is cut. With 0 no node is drawn and only the note remains.
  const std::pair<std::size_t, std::string> cases[] = {{0, "50 nodes left out"},
                                                       {1, "49 nodes left out"},
                                                       {7, "43 nodes left out"},
                                                       {20, "30 nodes left out"},
                                                       {33, "17 nodes left out"},
                                                       {49, "1 node left out"},
                                                       {50, ""}};
  for (const auto& [max_nodes, note] : cases) {
    SvgOptions options;
    options.max_nodes = max_nodes;
    std::ostringstream out;
    WriteSvg(out, tree, options);
    EXPECT_EQ(Labels(out.str()).size(), max_nodes);
    // The nodes kept are the first in pre-order. A parent comes before its children there, so no
    // drawn node lacks its parent.
    std::vector<std::string> first;
    for (const auto& node : binary_tree::PreOrder(tree)) {
      if (first.size() < max_nodes) first.push_back(std::to_string(node.value));
    }
    EXPECT_EQ(Labels(out.str()), first);
    // Laid out as drawn: a left child's edge goes down to the left, a right
    // child's to the right, also where its sibling was left out.
    const std::string svg = out.str();
    const std::regex edge("<line class=\"([lr])\" x1=\"([^\"]*)\" y1=\"[^\"]*\" x2=\"([^\"]*)\"");
    std::size_t edges = 0;
    // The matches point into `svg`, so the loop needs this named string; iterating over a
    // temporary from `out.str()` would leave them dangling.
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), edge); it != std::sregex_iterator();
         ++it, ++edges) {
      const double from = std::stod((*it)[2]);
      const double to = std::stod((*it)[3]);
      EXPECT_TRUE((*it)[1] == "l" ? to < from : to > from) << (*it)[0] << " of " << max_nodes;
    }
    // Each drawn node but the root has one edge to its parent. The case of 0 is set apart because
    // 0 - 1 would wrap around in an unsigned type.
    EXPECT_EQ(edges, max_nodes > 0 ? max_nodes - 1 : 0);
    const std::size_t at = out.str().find("class=\"note\"");
    EXPECT_EQ(at == std::string::npos, note.empty());
    if (!note.empty()) {
      EXPECT_NE(out.str().find(">" + note + "</text>"), std::string::npos);
    }
  }
  std::ostringstream empty;
  WriteSvg(empty, tree_shapes::Tree());
  EXPECT_NE(empty.str().find(">(empty)</text>"), std::string::npos);
}

TEST(SvgTest, SetsTheStreamStatesOfAFormattedOutputFunction) {
  tree_shapes::Tree tree;
  tree_shapes::Build(tree, tree_shapes::Shape::kComplete, 20);
  // The failure is raised on the stream handed to the label function and must reach the caller's
  // stream as failbit alone. It needs a node of value 13 in the tree; without one no label would
  // fail.
  const auto failing = [](std::ostream& text, std::int32_t value) {
    if (value == 13) text.setstate(std::ios::failbit);
    text << value;
  };
  for (const bool page : {false, true}) {
    std::ostringstream out;
    if (page) {
      WriteHtml(out, tree, failing);
    } else {
      WriteSvg(out, tree, failing);
    }
    EXPECT_TRUE(out.fail());
    EXPECT_FALSE(out.bad());

    // A stream that is already bad must receive nothing, not even the opening markup.
    std::ostringstream bad;
    bad.setstate(std::ios::badbit);
    if (page) {
      WriteHtml(bad, tree);
    } else {
      WriteSvg(bad, tree);
    }
    EXPECT_TRUE(bad.str().empty());
  }
}

// Labels that would end the script's string or the script itself.
TEST(SvgTest, KeepsEveryLabelInsideThePagesScript) {
  StringTree tree;
  ASSERT_TRUE(tree.CreateRoot("</script><b>\"quoted\" \\ back"));
  ASSERT_TRUE(tree.InsertLeft(tree.root, "line\xE2\x80\xA8separator\xE2\x80\xA9"));
  std::ostringstream out;
  SvgOptions options;
  // Wide enough for both labels, of 27 and 15 characters, so the cut cannot remove the bytes under
  // test.
  options.label_width = 40;
  WriteHtml(
      out, tree, [](std::ostream& text, const std::string& value) { text << value; }, options);
  const std::string page = out.str();
  EXPECT_EQ(page.find("</script>"), page.rfind("</script>")) << "a label ends the script";
  EXPECT_NE(page.find("const L=[\"\\u003c/script>\\u003cb>\\\"quoted\\\" \\\\ back\","
                      "\"line\\u2028separator\\u2029\","),
            std::string::npos)
      << page.substr(page.find("const L="), 120);
  // P holds each node's parent as an index into the list of labels, with -1 for the root: the
  // second label is a child of node 0.
  EXPECT_NE(page.find("const P=[-1,0,];"), std::string::npos);
  EXPECT_NE(page.find("const S=\"rl\";"), std::string::npos);
  EXPECT_NE(page.find("const C=1;"), std::string::npos);
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(page.find("href"), std::string::npos);
}

}  // namespace
