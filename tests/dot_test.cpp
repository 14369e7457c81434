// WriteDot: trees written as DOT and read back by Graphviz (dot's layout,
// gvpr's graph) for their shape and left/right placement; hostile labels
// rendered back to their text; escaping split across writes; failing and
// throwing streams; no allocation outside the stream; ten-million-node
// chains with constant stack.
#include <binary_tree/binary_tree.h>
#include <binary_tree/dot.h>
#include <binary_tree/pmr.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <ios>
#include <limits>
#include <locale>
#include <map>
#include <memory_resource>
#include <random>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "alloc_hook.h"
#include "tree_shapes.h"

namespace {

using tree_shapes::Shape;
using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;
using StringTree = binary_tree::BinaryTree<std::string>;

// ---------------------------------------------------------------------------
// Running Graphviz on a file.

#ifdef _WIN32
const char* const kQuiet = " >NUL 2>&1";
#else
const char* const kQuiet = " >/dev/null 2>&1";
#endif

bool HaveGraphviz() {
  static const bool have = std::system((std::string("dot -V") + kQuiet).c_str()) == 0 &&
                           std::system((std::string("gvpr -V") + kQuiet).c_str()) == 0;
  return have;
}

#define SKIP_WITHOUT_GRAPHVIZ() \
  if (!HaveGraphviz()) GTEST_SKIP() << "Graphviz (dot, gvpr) is not installed"

// A file in the test temporary directory, named after the running test (other
// builds may run the same test at the same time, hence the random part),
// removed when the object goes.
class TempFile {
 public:
  explicit TempFile(const std::string& suffix) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) {
      if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
    }
    path_ = testing::TempDir() + "dot_test_" + name + "_" + std::to_string(std::random_device()()) +
            suffix;
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  ASSERT_TRUE(file.good()) << path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The output of `command FILE`, FILE holding `dot`; a failure when the
// command does not succeed.
std::string RunOn(const std::string& command, const std::string& dot) {
  const TempFile in(".dot");
  const TempFile out(".out");
  const TempFile err(".err");
  WriteFile(in.path(), dot);
  const std::string line =
      command + " \"" + in.path() + "\" >\"" + out.path() + "\" 2>\"" + err.path() + "\"";
  EXPECT_EQ(std::system(line.c_str()), 0) << line << "\n" << ReadFile(err.path());
  return ReadFile(out.path());
}

// gvpr running `program` over `dot`.
std::string Gvpr(const std::string& program, const std::string& dot) {
  const TempFile script(".gvpr");
  WriteFile(script.path(), program);
  return RunOn("gvpr -f \"" + script.path() + "\"", dot);
}

template <typename Value, typename A>
std::string Dot(const binary_tree::BinaryTree<Value, A>& tree) {
  std::ostringstream out;
  binary_tree::WriteDot(out, tree);
  EXPECT_TRUE(out.good());
  return out.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ---------------------------------------------------------------------------
// The graph as gvpr reads it: for each visible node its label and the heads
// of its out-edges in order, `_` for an invisible one; then the totals.

const char* const kOutEdges = R"(
N [style != "invis"] {
  printf("%s", $.label);
  edge_t e;
  for (e = fstout($); e != NULL; e = nxtout(e)) {
    if (e.head.style == "invis") printf(" _"); else printf(" %s", e.head.label);
  }
  printf("\n");
}
END_G { printf("total %d %d\n", nNodes($G), nEdges($G)); }
)";

// What kOutEdges must print for `tree`: left child, the invisible spacer,
// right child, for every node with a child; the totals count the spacers.
std::vector<std::string> ExpectedOutEdges(const Node* top) {
  std::vector<std::string> lines;
  std::int64_t nodes = 0;
  std::int64_t edges = 0;
  for (const Node& node : binary_tree::PreOrder(top)) {
    std::string line = std::to_string(node.value);
    ++nodes;
    if (node.left != nullptr || node.right != nullptr) {
      if (node.left != nullptr) line += " " + std::to_string(node.left->value);
      line += " _";
      if (node.right != nullptr) line += " " + std::to_string(node.right->value);
      ++nodes;
      edges += 1 + (node.left != nullptr ? 1 : 0) + (node.right != nullptr ? 1 : 0);
    }
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  lines.push_back("total " + std::to_string(nodes) + " " + std::to_string(edges));
  return lines;
}

std::vector<std::string> OutEdges(const std::string& dot) {
  std::vector<std::string> lines = Lines(Gvpr(kOutEdges, dot));
  if (lines.empty()) return lines;
  std::sort(lines.begin(), lines.end() - 1);
  return lines;
}

// ---------------------------------------------------------------------------
// The layout as `dot -Tplain` gives it, by label (the trees here have
// distinct integer labels).

struct Placed {
  double x = 0;
  double y = 0;
  std::string style;
};

struct Layout {
  std::map<std::string, Placed> nodes;                     // visible, by label
  std::vector<std::pair<std::string, std::string>> edges;  // visible, labels
  int invisible_nodes = 0;
  int invisible_edges = 0;
  int duplicate_labels = 0;
};

Layout Lay(const std::string& dot) {
  Layout layout;
  std::map<std::string, std::string> label_of;  // by node name
  for (const std::string& line : Lines(RunOn("dot -Tplain", dot))) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "node") {
      std::string name;
      std::string label;
      Placed placed;
      double width = 0;
      double height = 0;
      in >> name >> placed.x >> placed.y >> width >> height >> label >> placed.style;
      if (placed.style == "invis") {
        ++layout.invisible_nodes;
        continue;
      }
      label_of[name] = label;
      if (!layout.nodes.emplace(label, placed).second) ++layout.duplicate_labels;
    } else if (kind == "edge") {
      std::vector<std::string> fields;
      for (std::string field; in >> field;) fields.push_back(field);
      // tail head n x1 y1 ... xn yn style color
      if (fields.size() >= 2 && fields[fields.size() - 2] == "invis") {
        ++layout.invisible_edges;
      } else if (fields.size() >= 2) {
        layout.edges.emplace_back(label_of[fields[0]], label_of[fields[1]]);
      }
    }
  }
  std::sort(layout.edges.begin(), layout.edges.end());
  return layout;
}

// ---------------------------------------------------------------------------
// A table of small trees, and a deep one that only gvpr reads (dot's layout
// of it would take minutes).

struct ShapeCase {
  const char* name;
  Shape shape;
  std::int32_t size;
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

const ShapeCase kSmall[] = {
    {"Empty", Shape::kEmpty, 0},        {"One", Shape::kOne, 1},
    {"LeftOnly", Shape::kLeftChain, 2}, {"RightOnly", Shape::kRightChain, 2},
    {"Complete7", Shape::kComplete, 7}, {"ZigZag9", Shape::kZigZag, 9},
    {"Random60", Shape::kRandom, 60},
};

class DotShapeTest : public testing::TestWithParam<ShapeCase> {};
class DotLayoutTest : public DotShapeTest {};

TEST_P(DotShapeTest, GraphHasEachNodeOnceWithChildrenLeftSpacerRight) {
  SKIP_WITHOUT_GRAPHVIZ();
  Tree tree;
  tree_shapes::Build(tree, GetParam().shape, GetParam().size);
  EXPECT_EQ(OutEdges(Dot(tree)), ExpectedOutEdges(tree.root));
}

TEST_P(DotLayoutTest, DotDrawsLeftChildrenLeftAndRightChildrenRight) {
  SKIP_WITHOUT_GRAPHVIZ();
  Tree tree;
  tree_shapes::Build(tree, GetParam().shape, GetParam().size);
  const Layout layout = Lay(Dot(tree));

  std::vector<std::pair<std::string, std::string>> edges;
  std::map<std::int32_t, std::vector<const Node*>> by_depth;  // each in pre-order
  for (const Node& node : binary_tree::PreOrder(std::as_const(tree))) {
    by_depth[binary_tree::Depth(&node)].push_back(&node);
    for (const Node* child : {node.left, node.right}) {
      if (child != nullptr) {
        edges.emplace_back(std::to_string(node.value), std::to_string(child->value));
      }
    }
  }
  std::sort(edges.begin(), edges.end());
  ASSERT_EQ(layout.nodes.size(), static_cast<std::size_t>(tree.count));
  EXPECT_EQ(layout.duplicate_labels, 0);
  EXPECT_EQ(layout.edges, edges);
  EXPECT_EQ(layout.invisible_nodes, layout.invisible_edges);

  const auto at = [&](const Node* node) { return layout.nodes.at(std::to_string(node->value)); };
  for (const Node& node : binary_tree::PreOrder(std::as_const(tree))) {
    const Placed here = at(&node);
    if (node.left != nullptr) {
      EXPECT_LT(at(node.left).x, here.x) << "left child of " << node.value;
      EXPECT_LT(at(node.left).y, here.y) << "left child of " << node.value;
    }
    if (node.right != nullptr) {
      EXPECT_GT(at(node.right).x, here.x) << "right child of " << node.value;
      EXPECT_LT(at(node.right).y, here.y) << "right child of " << node.value;
    }
    EXPECT_EQ(here.style == "filled", &node == tree.current) << node.value;
  }
  // Nodes of one depth stand left to right in the order of the tree.
  for (const auto& [depth, row] : by_depth) {
    for (std::size_t i = 1; i < row.size(); ++i) {
      EXPECT_LT(at(row[i - 1]).x, at(row[i]).x)
          << "depth " << depth << ": " << row[i - 1]->value << " before " << row[i]->value;
      EXPECT_DOUBLE_EQ(at(row[i - 1]).y, at(row[i]).y);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, DotLayoutTest, testing::ValuesIn(kSmall),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Shapes, DotShapeTest,
                         testing::Values(kSmall[0], kSmall[1], kSmall[2], kSmall[3], kSmall[4],
                                         kSmall[5], kSmall[6],
                                         ShapeCase{"LeftChain100k", Shape::kLeftChain, 100'000},
                                         ShapeCase{"ZigZag100k", Shape::kZigZag, 100'000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DotTest, SubtreeHoldsOnlyItsNodesAndMarksNothing) {
  SKIP_WITHOUT_GRAPHVIZ();
  Tree tree;
  tree_shapes::Build(tree, Shape::kComplete, 7);
  tree.current = tree.root->left;
  std::ostringstream out;
  binary_tree::WriteDot(out, tree.root->left);
  EXPECT_EQ(OutEdges(out.str()), ExpectedOutEdges(tree.root->left));
  EXPECT_EQ(out.str().find("filled"), std::string::npos);

  // A mutable node handle picks the same overload.
  std::ostringstream mutable_out;
  Node* const handle = tree.root->right;
  binary_tree::WriteDot(mutable_out, handle);
  EXPECT_EQ(OutEdges(mutable_out.str()), ExpectedOutEdges(handle));
}

TEST(DotTest, NoneGivesAnEmptyDigraph) {
  SKIP_WITHOUT_GRAPHVIZ();
  std::ostringstream out;
  binary_tree::WriteDot(out, static_cast<const Node*>(nullptr));
  EXPECT_EQ(Lines(Gvpr(kOutEdges, out.str())), std::vector<std::string>{"total 0 0"});
}

TEST(DotTest, NothingMarkedWithoutCurrent) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kComplete, 7);
  tree.current = nullptr;
  EXPECT_EQ(Dot(tree).find("filled"), std::string::npos);
  tree.current = tree.root->right->left;
  const std::string dot = Dot(tree);
  EXPECT_NE(dot.find("filled"), std::string::npos);
  EXPECT_EQ(dot.find("filled"), dot.rfind("filled"));
}

TEST(DotTest, AnyAllocator) {
  SKIP_WITHOUT_GRAPHVIZ();
  std::pmr::monotonic_buffer_resource resource;
  binary_tree::pmr::BinaryTree<std::int32_t> tree(&resource);
  EXPECT_TRUE(tree.CreateRoot(0));
  EXPECT_TRUE(tree.InsertRight(tree.root, 1));
  EXPECT_EQ(OutEdges(Dot(tree)), (std::vector<std::string>{"0 _ 1", "1", "total 3 2"}));
}

// ---------------------------------------------------------------------------
// Hostile labels: each must render as exactly the text it holds, with bytes
// that are not printable UTF-8 shown as \xHH.

// Graphviz's SVG: each visible node's text lines (XML unescaped, joined by
// newlines), and the number of visible edges.
struct Rendered {
  std::vector<std::string> texts;
  int edges = 0;
};

void AppendUtf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string UnescapeXml(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t end = text[i] == '&' ? text.find(';', i) : std::string::npos;
    if (end == std::string::npos) {
      out += text[i];
      continue;
    }
    const std::string entity = text.substr(i + 1, end - i - 1);
    i = end;
    if (entity == "amp") {
      out += '&';
    } else if (entity == "lt") {
      out += '<';
    } else if (entity == "gt") {
      out += '>';
    } else if (entity == "quot") {
      out += '"';
    } else if (entity == "apos") {
      out += '\'';
    } else if (entity.size() > 1 && entity[0] == '#') {
      const bool hex = entity[1] == 'x';
      const unsigned long code = std::stoul(entity.substr(hex ? 2 : 1), nullptr, hex ? 16 : 10);
      // Graphviz keeps runs of spaces as no-break spaces.
      AppendUtf8(out, code == 0xA0 ? ' ' : code);
    } else {
      out += "&" + entity + ";";
    }
  }
  return out;
}

Rendered Render(const std::string& dot, const std::string& options = "") {
  Rendered rendered;
  const std::string svg = RunOn("dot -Tsvg " + options, dot);
  for (std::size_t at = svg.find("class=\"edge\""); at != std::string::npos;
       at = svg.find("class=\"edge\"", at + 1)) {
    ++rendered.edges;
  }
  for (std::size_t at = svg.find("class=\"node\""); at != std::string::npos;
       at = svg.find("class=\"node\"", at + 1)) {
    const std::size_t end = svg.find("</g>", at);
    std::string text;
    bool first = true;
    for (std::size_t open = svg.find("<text", at); open < end; open = svg.find("<text", open + 1)) {
      const std::size_t begin = svg.find('>', open) + 1;
      const std::size_t close = svg.find("</text>", begin);
      if (!first) text += '\n';
      first = false;
      text += UnescapeXml(svg.substr(begin, close - begin));
    }
    rendered.texts.push_back(text);
  }
  return rendered;
}

struct LabelCase {
  const char* name;
  std::string value;
  std::string shown;
};

void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }

const LabelCase kHostile[] = {
    {"Quote", "say \"hi\"", "say \"hi\""},
    {"Backslash", "a\\b", "a\\b"},
    {"TrailingBackslash", "ends\\", "ends\\"},
    {"Newline", "two\nlines", "two\nlines"},
    {"ClosingBrace", "}", "}"},
    {"RecordSyntax", "{a|<p>b}", "{a|<p>b}"},
    {"Arrow", "-> x", "-> x"},
    {"Tag", "<b>bold</b>", "<b>bold</b>"},
    {"Injection", "\"]; evil [color=red, label=\"x", "\"]; evil [color=red, label=\"x"},
    {"Entities", "&amp; &#65;", "&amp; &#65;"},
    {"GraphvizEscapes", "\\N \\G \\l", "\\N \\G \\l"},
    {"Nul", std::string("a\0b", 3), "a\\x00b"},
    {"Controls", "\t\r\x1b\x7f", "\\x09\\x0D\\x1B\\x7F"},
    {"C1Control", "\xC2\x85", "\\xC2\\x85"},
    {"ByteFF", "\xFF", "\\xFF"},
    {"LoneContinuation", "\x80z", "\\x80z"},
    {"TruncatedAtEnd", "\xE2\x82", "\\xE2\\x82"},
    {"BrokenOff", "\xC3(", "\\xC3("},
    {"Overlong", "\xC0\xAF", "\\xC0\\xAF"},
    {"OverlongThreeBytes", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
    {"Surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
    {"BeyondUnicode", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    {"LeadBeyondF4", "\xF5\x80\x80\x80", "\\xF5\\x80\\x80\\x80"},
    // Spaces a record label would drop or merge.
    {"DoubleSpace", "a  b", "a  b"},
    {"LeadingSpace", " lead", " lead"},
    {"TrailingSpace", "trail ", "trail "},
    {"OnlySpaces", "   ", "   "},
    {"SpacesAroundBreaks", "a \n  b |  ", "a \n  b |  "},
    {"SpaceBeforeControl", "a \x01", "a \\x01"},
    {"SpaceBeforeInvalidByte", "a \xFF", "a \\xFF"},
    {"SpaceBeforeBrokenSequence", "a \xC3(", "a \\xC3("},
    // The edges of UTF-8: the first text after the C1 controls, a lead that
    // could only start an overlong form, the first and last of each length
    // beside the overlong, surrogate and beyond-Unicode forms.
    {"NoBreakSpace", "\xC2\xA0", "\xC2\xA0"},
    {"LastC1Control", "\xC2\x9F", "\\xC2\\x9F"},
    {"LeadC1", "\xC1\xBF", "\\xC1\\xBF"},
    {"OverlongThreeBytesLast", "\xE0\x9F\xBF", "\\xE0\\x9F\\xBF"},
    {"FirstThreeBytes", "\xE0\xA0\x80", "\xE0\xA0\x80"},
    {"LastBeforeSurrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
    {"OverlongFourBytesLast", "\xF0\x8F\xBF\xBF", "\\xF0\\x8F\\xBF\\xBF"},
    {"FirstFourBytes", "\xF0\x90\x80\x80", "\xF0\x90\x80\x80"},
    {"LastCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    {"ValidUtf8",
     "gr\xC3\xBC\xC3\x9F"
     "e \xE6\x97\xA5 \xC2\xA1 \xF0\x9F\x98\x80",
     "gr\xC3\xBC\xC3\x9F"
     "e \xE6\x97\xA5 \xC2\xA1 \xF0\x9F\x98\x80"},
};

class DotLabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(DotLabelTest, RendersAsItsTextInOneNode) {
  SKIP_WITHOUT_GRAPHVIZ();
  StringTree tree;
  EXPECT_TRUE(tree.CreateRoot(GetParam().value));
  tree.current = nullptr;
  const std::string dot = Dot(tree);
  for (const char* options : {"", "-Nshape=record"}) {
    const Rendered rendered = Render(dot, options);
    EXPECT_EQ(rendered.texts, std::vector<std::string>{GetParam().shown}) << options << "\n" << dot;
    EXPECT_EQ(rendered.edges, 0) << options;
  }
}

INSTANTIATE_TEST_SUITE_P(Hostile, DotLabelTest, testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// 20 000 characters of one kind, each escaped or not: far past the run of a
// string that dot's lexer takes (16 381 bytes), as written and once
// escaped (20 000 spaces are 100 000 bytes of entities).
struct LongLabelCase {
  const char* name;
  std::string unit;    // repeated to 20 000 characters
  std::string shown;   // what one unit shows as
  int characters = 1;  // in one unit
};

void PrintTo(const LongLabelCase& c, std::ostream* out) { *out << c.name; }

const LongLabelCase kLongLabels[] = {
    {"Plain", "x", "x"},
    {"Quote", "\"", "\""},
    {"Backslash", "\\", "\\"},
    // A line break alone draws nothing; a trailing one ends the last line.
    {"Newline", "a\n", "a\n", 2},
    {"Ampersand", "&", "&"},
    {"OpeningBrace", "{", "{"},
    {"ClosingBrace", "}", "}"},
    {"Bar", "|", "|"},
    {"Less", "<", "<"},
    {"Greater", ">", ">"},
    {"Space", " ", " "},
    {"SpaceBetweenWords", "a ", "a ", 2},
    {"Control", "\x01", "\\x01"},
    {"Delete", "\x7F", "\\x7F"},
    {"InvalidByte", "\xFF", "\\xFF"},
    {"C1Control", "\xC2\x85", "\\xC2\\x85"},
    {"TwoByteCharacter", "\xC3\xA9", "\xC3\xA9"},
    {"ThreeByteCharacter", "\xE6\x97\xA5", "\xE6\x97\xA5"},
    {"FourByteCharacter", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
};

class DotLongLabelTest : public testing::TestWithParam<LongLabelCase> {};

TEST_P(DotLongLabelTest, DotReadsAndRendersItWhole) {
  SKIP_WITHOUT_GRAPHVIZ();
  const LongLabelCase& c = GetParam();
  std::string value;
  std::string shown;
  for (int i = 0; i < 20000 / c.characters; ++i) {
    value += c.unit;
    shown += c.shown;
  }
  // The last line's break draws nothing.
  if (shown.back() == '\n') shown.pop_back();
  StringTree tree;
  ASSERT_TRUE(tree.CreateRoot(value));
  tree.current = nullptr;
  const std::string dot = Dot(tree);
  for (const char* options : {"", "-Nshape=record"}) {
    const Rendered rendered = Render(dot, options);
    ASSERT_EQ(rendered.texts.size(), 1U) << options;
    EXPECT_TRUE(rendered.texts[0] == shown)
        << options << ": " << rendered.texts[0].size() << " bytes shown, not " << shown.size()
        << "; they start " << rendered.texts[0].substr(0, 40);
  }
}

INSTANTIATE_TEST_SUITE_P(Escapes, DotLongLabelTest, testing::ValuesIn(kLongLabels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DotTest, HostileLabelsTogetherStayOneNodeEach) {
  SKIP_WITHOUT_GRAPHVIZ();
  // A complete tree, one hostile label per node, so that every label sits
  // between others in the file.
  StringTree tree;
  std::vector<StringTree::Node*> nodes;
  std::vector<std::string> shown;
  for (const LabelCase& c : kHostile) {
    shown.push_back(c.shown);
    if (nodes.empty()) {
      nodes.push_back(tree.EmplaceRoot(c.value));
      continue;
    }
    StringTree::Node* parent = nodes[(nodes.size() - 1) / 2];
    nodes.push_back(nodes.size() % 2 == 1 ? tree.EmplaceLeft(parent, c.value)
                                          : tree.EmplaceRight(parent, c.value));
  }
  std::sort(shown.begin(), shown.end());
  const std::string dot = Dot(tree);
  for (const char* options : {"", "-Nshape=record"}) {
    const Rendered rendered = Render(dot, options);
    std::vector<std::string> texts = rendered.texts;
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, shown) << options;
    EXPECT_EQ(rendered.edges, tree.count - 1) << options;
  }
}

// ---------------------------------------------------------------------------
// Escaping on the DOT side, for labels that arrive in pieces.

// The labels of the file's nodes in order (no label here holds a quote).
std::vector<std::string> Labels(const std::string& dot) {
  std::vector<std::string> labels;
  const std::string open = " [label=\"";
  for (std::size_t at = dot.find(open); at != std::string::npos; at = dot.find(open, at)) {
    at += open.size();
    const std::size_t end = dot.find('"', at);
    if (end != at) labels.push_back(dot.substr(at, end - at));
  }
  return labels;
}

template <typename Label>
std::string DotOf(const Tree& tree, Label label) {
  std::ostringstream out;
  binary_tree::WriteDot(out, tree, label);
  EXPECT_TRUE(out.good());
  return out.str();
}

TEST(DotEscapeTest, SequenceSplitAcrossWritesStaysIntact) {
  Tree tree;
  EXPECT_TRUE(tree.CreateRoot(0));
  // U+65E5 one byte per write, then U+00FC in two writes.
  const std::string dot = DotOf(tree, [](std::ostream& text, std::int32_t) {
    for (const char byte : std::string("\xE6\x97\xA5")) text.put(byte);
    text << "\xC3";
    text << "\xBC";
  });
  EXPECT_EQ(Labels(dot), std::vector<std::string>{"\xE6\x97\xA5\xC3\xBC"});
}

// Each label of the file as the quoted strings it is written in, joined by
// `+` when it is long: a string ends at the first `"` not escaped by a `\`.
std::vector<std::vector<std::string>> LabelPieces(const std::string& dot) {
  std::vector<std::vector<std::string>> labels;
  const std::string open = "[label=\"";
  for (std::size_t at = dot.find(open); at != std::string::npos; at = dot.find(open, at)) {
    at += open.size();
    std::vector<std::string> pieces(1);
    for (;; ++at) {
      if (at >= dot.size()) {
        ADD_FAILURE() << "a label runs to the end of the file";
        return labels;
      }
      if (dot[at] == '\\') {
        pieces.back() += dot.substr(at, 2);
        ++at;
      } else if (dot[at] != '"') {
        pieces.back() += dot[at];
      } else if (dot.compare(at, 5, "\" + \"") == 0) {
        pieces.emplace_back();
        at += 4;
      } else {
        break;
      }
    }
    if (!pieces.back().empty() || pieces.size() > 1) labels.push_back(pieces);
  }
  return labels;
}

std::string Joined(const std::vector<std::string>& pieces) {
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  return joined;
}

TEST(DotEscapeTest, LongLabelStaysIntactAcrossBuffers) {
  Tree tree;
  EXPECT_TRUE(tree.CreateRoot(0));
  tree.current = nullptr;
  std::string value;
  for (int i = 0; i < 3000; ++i) value += i % 7 == 0 ? "\"" : "\xE6\x97\xA5";
  std::string escaped;
  for (int i = 0; i < 3000; ++i) escaped += i % 7 == 0 ? "\\\"" : "\xE6\x97\xA5";
  const std::string dot = DotOf(tree, [&](std::ostream& text, std::int32_t) { text << value; });
  const auto labels = LabelPieces(dot);
  ASSERT_EQ(labels.size(), 1U);
  EXPECT_EQ(Joined(labels[0]), escaped);
  EXPECT_NE(dot.find(escaped.substr(escaped.size() - 100) + "\"]"), std::string::npos);
}

// dot refuses a quoted string with a run of more than 16 381 bytes free of
// `\` and `"`; a long label is written as strings joined by `+`, each of at
// most 4096 bytes and split only between two escapes, entities or
// characters, each filled before the next begins, in every label afresh.
TEST(DotEscapeTest, LongLabelIsSplitBetweenEscapesIntoStringsDotJoins) {
  StringTree tree;
  std::string value;
  std::string escaped;
  for (int i = 0; i < 2000; ++i) {
    value += "\xE6\x97\xA5\x01&\"x\\";
    escaped += "\xE6\x97\xA5\\\\x01&amp;\\\"x\\\\";
  }
  ASSERT_TRUE(tree.CreateRoot(value));
  ASSERT_TRUE(tree.InsertLeft(tree.root, "x" + value));
  ASSERT_TRUE(tree.InsertRight(tree.root, "short"));
  const auto labels = LabelPieces(Dot(tree));
  ASSERT_EQ(labels.size(), 3U);
  EXPECT_EQ(labels[2], std::vector<std::string>{"short"});
  for (std::size_t i = 0; i < 2; ++i) {
    const std::vector<std::string>& pieces = labels[i];
    EXPECT_EQ(Joined(pieces), (i == 0 ? "" : "x") + escaped);
    EXPECT_GT(pieces.size(), 8U);
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      const std::string& piece = pieces[p];
      ASSERT_FALSE(piece.empty());
      EXPECT_LE(piece.size(), 4096U) << "label " << i << " piece " << p;
      if (p + 1 < pieces.size()) {
        EXPECT_GT(piece.size(), 4096U - 6) << "label " << i;
      }
      // Not inside a character, an entity or a `\\xHH`.
      EXPECT_FALSE((static_cast<unsigned char>(piece.front()) & 0xC0U) == 0x80U) << p;
      const std::size_t amp = piece.rfind('&');
      EXPECT_TRUE(amp == std::string::npos || piece.find(';', amp) != std::string::npos) << p;
      const std::size_t hex = piece.rfind("\\\\x");
      EXPECT_TRUE(hex == std::string::npos || hex + 5 <= piece.size()) << p;
    }
  }
}

TEST(DotEscapeTest, UnfinishedSequenceEndsWithItsLabel) {
  // The bytes of one character spread over two labels are two broken ones.
  Tree tree;
  EXPECT_TRUE(tree.CreateRoot(0));
  EXPECT_TRUE(tree.InsertLeft(tree.root, 1));
  const std::string dot = DotOf(tree, [](std::ostream& text, std::int32_t value) {
    text << (value == 0 ? "\xE6\x97" : "\xA5");
  });
  EXPECT_EQ(Labels(dot), (std::vector<std::string>{"\\\\xE6\\\\x97", "\\\\xA5"}));
}

TEST(DotEscapeTest, LabelStreamFormatsAsTheTarget) {
  Tree tree;
  EXPECT_TRUE(tree.CreateRoot(255));
  EXPECT_TRUE(tree.InsertLeft(tree.root, 10));
  std::ostringstream out;
  out << std::hex << std::uppercase << std::showbase;
  out.fill('*');
  binary_tree::WriteDot(out, tree, [](std::ostream& text, std::int32_t value) {
    text << std::setw(6) << value << ' ' << 1.0 / 3;
  });
  out.precision(2);
  binary_tree::WriteDot(out, tree.root->left,
                        [](std::ostream& text, std::int32_t) { text << std::dec << 2.0 / 3; });
  EXPECT_EQ(Labels(out.str()),
            (std::vector<std::string>{"**0XFF 0.333333", "***0XA 0.333333", "0.67"}));
  // Node names do not follow the stream's formatting.
  EXPECT_EQ(out.str().find("0X"), out.str().find("[label=\"**0XFF") + 10);
}

TEST(DotEscapeTest, LabelStreamTakesTheTargetsLocale) {
  // Digits grouped by apostrophes, a decimal comma.
  struct Punct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '\''; }
    std::string do_grouping() const override { return "\3"; }
  };
  Tree tree;
  EXPECT_TRUE(tree.CreateRoot(1234567));
  std::ostringstream out;
  out.imbue(std::locale(std::locale::classic(), new Punct));
  binary_tree::WriteDot(
      out, tree, [](std::ostream& text, std::int32_t value) { text << value << ' ' << 0.5; });
  EXPECT_EQ(Labels(out.str()), std::vector<std::string>{"1'234'567 0,5"});
}

TEST(DotEscapeTest, SpacesBecomeEntitiesOnlyWhereARecordWouldLoseThem) {
  StringTree tree;
  EXPECT_TRUE(tree.CreateRoot(" a b  c "));
  EXPECT_TRUE(tree.InsertLeft(tree.root, " d"));
  EXPECT_TRUE(tree.InsertRight(tree.root, "e  "));
  EXPECT_EQ(Labels(Dot(tree)),
            (std::vector<std::string>{"&#32;a b&#32; c&#32;", "&#32;d", "e&#32;&#32;"}));
}

// ---------------------------------------------------------------------------
// Streams that fail, refuse or throw.

// Accepts `limit` bytes, then refuses everything; counts what it is offered
// and keeps the last two bytes it accepted. Allocates nothing.
class CountingBuf : public std::streambuf {
 public:
  explicit CountingBuf(std::int64_t limit = std::numeric_limits<std::int64_t>::max())
      : limit_(limit) {}

  std::int64_t accepted() const { return accepted_; }
  std::int64_t offered_after_refusal() const { return offered_after_refusal_; }
  bool refused() const { return refused_; }
  bool EndsWith(const char* two) const { return last_[0] == two[0] && last_[1] == two[1]; }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (refused_) offered_after_refusal_ += n;
    const std::streamsize taken = std::min<std::int64_t>(n, limit_ - accepted_);
    for (std::streamsize i = taken < 2 ? 0 : taken - 2; i < taken; ++i) {
      last_[0] = last_[1];
      last_[1] = s[i];
    }
    accepted_ += taken;
    if (taken < n) refused_ = true;
    return taken;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

 private:
  std::int64_t limit_;
  std::int64_t accepted_ = 0;
  std::int64_t offered_after_refusal_ = 0;
  bool refused_ = false;
  char last_[2] = {};
};

class ThrowingBuf : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize) override {
    throw std::runtime_error("device gone");
  }
  int_type overflow(int_type) override { throw std::runtime_error("device gone"); }
};

TEST(DotStreamTest, FailedStreamGetsNothing) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kComplete, 100);
  CountingBuf buf;
  std::ostream out(&buf);
  out.setstate(std::ios_base::failbit);
  int labels = 0;
  binary_tree::WriteDot(out, tree, [&](std::ostream&, std::int32_t) { ++labels; });
  EXPECT_EQ(buf.accepted(), 0);
  EXPECT_EQ(labels, 0);
  EXPECT_EQ(out.rdstate(), std::ios_base::failbit);
}

TEST(DotStreamTest, RefusalMidwayStopsTheWritingWithBadbit) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kRightChain, 100'000);
  CountingBuf buf(10'000);
  std::ostream out(&buf);
  int labels = 0;
  binary_tree::WriteDot(out, tree, [&](std::ostream& text, std::int32_t value) {
    ++labels;
    text << value;
  });
  EXPECT_TRUE(out.bad());
  EXPECT_TRUE(buf.refused());
  EXPECT_EQ(buf.accepted(), 10'000);
  EXPECT_EQ(buf.offered_after_refusal(), 0);
  // Over a hundred bytes a node: the writing stopped within a buffer's worth.
  EXPECT_LT(labels, 100);
}

TEST(DotStreamTest, RefusalInsideOneLongLabelStopsIt) {
  Tree tree;
  EXPECT_TRUE(tree.CreateRoot(0));
  EXPECT_TRUE(tree.InsertLeft(tree.root, 1));
  CountingBuf buf(1000);
  std::ostream out(&buf);
  std::int64_t pieces = 0;
  bool label_stream_failed = false;
  binary_tree::WriteDot(out, tree, [&](std::ostream& text, std::int32_t) {
    for (int i = 0; i < 1'000'000 && text; ++i, ++pieces) text << "0123456789";
    label_stream_failed = !text;
  });
  EXPECT_TRUE(out.bad());
  EXPECT_TRUE(label_stream_failed);
  EXPECT_LT(pieces, 1000);
  EXPECT_EQ(buf.offered_after_refusal(), 0);
}

TEST(DotStreamTest, LabelThatFailsStopsWithItsState) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kComplete, 100);
  CountingBuf buf;
  std::ostream out(&buf);
  int labels = 0;
  binary_tree::WriteDot(out, tree, [&](std::ostream& text, std::int32_t) {
    if (++labels == 5) text.setstate(std::ios_base::failbit);
  });
  EXPECT_EQ(labels, 5);
  EXPECT_EQ(out.rdstate(), std::ios_base::failbit);

  // A stream that asks for exceptions gets std::ios_base::failure.
  std::ostream strict(&buf);
  strict.exceptions(std::ios_base::failbit);
  EXPECT_THROW(binary_tree::WriteDot(
                   strict, tree,
                   [](std::ostream& text, std::int32_t) { text.setstate(std::ios_base::failbit); }),
               std::ios_base::failure);
}

TEST(DotStreamTest, ExceptionSetsBadbitAndIsRethrownOnlyWhenAsked) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kComplete, 7);
  const auto throwing = [](std::ostream&, std::int32_t value) {
    if (value == 3) throw std::runtime_error("no label");
  };
  {
    CountingBuf buf;
    std::ostream out(&buf);
    EXPECT_NO_THROW(binary_tree::WriteDot(out, tree, throwing));
    EXPECT_TRUE(out.bad());
  }
  {
    CountingBuf buf;
    std::ostream out(&buf);
    out.exceptions(std::ios_base::badbit);
    EXPECT_THROW(binary_tree::WriteDot(out, tree, throwing), std::runtime_error);
    EXPECT_TRUE(out.bad());
  }
  {
    ThrowingBuf buf;
    std::ostream out(&buf);
    EXPECT_NO_THROW(binary_tree::WriteDot(out, tree));
    EXPECT_TRUE(out.bad());
    out.clear();
    out.exceptions(std::ios_base::badbit);
    EXPECT_THROW(binary_tree::WriteDot(out, tree), std::runtime_error);
  }
}

// The stream buffer's own exception, thrown at one chosen call.
struct DeviceGone : std::runtime_error {
  DeviceGone() : std::runtime_error("device gone") {}
};

// Accepts every byte, except that the `throw_at`-th call that offers bytes
// (counting from 1) throws DeviceGone; counts the calls.
class ThrowAtCallBuf : public std::streambuf {
 public:
  explicit ThrowAtCallBuf(std::int64_t throw_at) : throw_at_(throw_at) {}
  std::int64_t calls() const { return calls_; }

 protected:
  std::streamsize xsputn(const char* /*s*/, std::streamsize n) override {
    if (++calls_ == throw_at_) throw DeviceGone();
    return n;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (++calls_ == throw_at_) throw DeviceGone();
    return c;
  }

 private:
  std::int64_t throw_at_;
  std::int64_t calls_ = 0;
};

TEST(DotStreamTest, BufferExceptionAtEveryCallIsTheOneRethrown) {
  // Labels from empty to several buffers long, with escapes, spaces and
  // multi-byte characters, so that calls fall inside labels, between them
  // and at the end.
  StringTree tree;
  std::string label;
  for (int i = 0; i < 400; ++i) label += i % 5 == 0 ? "\"  " : "x\xE6\x97\xA5\x01";
  EXPECT_TRUE(tree.CreateRoot(label));
  EXPECT_TRUE(tree.InsertLeft(tree.root, ""));
  EXPECT_TRUE(tree.InsertRight(tree.root, label.substr(0, 700)));
  EXPECT_TRUE(tree.InsertLeft(tree.root->right, "short"));
  EXPECT_TRUE(tree.InsertRight(tree.root->right, label + label));

  std::int64_t calls = 0;
  {
    ThrowAtCallBuf counting(0);
    std::ostream out(&counting);
    binary_tree::WriteDot(out, tree);
    ASSERT_TRUE(out.good());
    calls = counting.calls();
  }
  ASSERT_GT(calls, 10);

  // Whatever the mask, badbit is set; only a mask with badbit rethrows, and
  // then the buffer's own exception. unitbuf makes each label insertion
  // sync the label stream.
  const std::ios_base::iostate masks[] = {
      std::ios_base::goodbit, std::ios_base::failbit, std::ios_base::badbit,
      std::ios_base::badbit | std::ios_base::failbit | std::ios_base::eofbit};
  for (const std::ios_base::iostate mask : masks) {
    for (const bool unitbuf : {false, true}) {
      for (std::int64_t at = 1; at <= calls; ++at) {
        ThrowAtCallBuf buf(at);
        std::ostream out(&buf);
        out.exceptions(mask);
        if (unitbuf) out.setf(std::ios_base::unitbuf);
        std::string caught = "nothing";
        try {
          binary_tree::WriteDot(out, tree);
        } catch (const DeviceGone&) {
          caught = "DeviceGone";
        } catch (const std::ios_base::failure&) {
          caught = "std::ios_base::failure";
        } catch (...) {
          caught = "something else";
        }
        const std::string expected = (mask & std::ios_base::badbit) != 0 ? "DeviceGone" : "nothing";
        EXPECT_EQ(caught, expected) << "throw at call " << at << " of " << calls << ", mask "
                                    << mask << (unitbuf ? ", unitbuf" : "");
        EXPECT_TRUE(out.bad()) << "throw at call " << at;
        EXPECT_EQ(buf.calls(), at) << "no call after the throw";
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Allocation and depth.

TEST(DotAllocationTest, NothingAllocatedOutsideTheStream) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kRandom, 1000);
  StringTree strings;
  EXPECT_TRUE(strings.CreateRoot(std::string(100, 'x')));
  EXPECT_TRUE(strings.InsertLeft(strings.root,
                                 std::string("long enough not to fit in the string \"\n\xFF")));
  CountingBuf buf;
  std::ostream out(&buf);
  out.precision(3);

  const std::int64_t made = alloc_hook::Made();
  binary_tree::WriteDot(out, tree);
  binary_tree::WriteDot(out, strings);
  binary_tree::WriteDot(out, tree.root->left, [](std::ostream& text, std::int32_t value) {
    text << value / 7.0 << " \xE6\x97\xA5";
  });
  EXPECT_EQ(alloc_hook::Made(), made);
  EXPECT_TRUE(out.good());
  EXPECT_TRUE(buf.EndsWith("}\n"));
}

// Ten million nodes: far deeper than any call stack, so a recursive walk
// would overflow it.
constexpr std::int32_t kDeep = 10'000'000;

class DeepDotTest : public testing::TestWithParam<Shape> {};

TEST_P(DeepDotTest, ChainIsWrittenWholeWithoutAllocation) {
  Tree tree;
  tree_shapes::Build(tree, GetParam(), kDeep);
  CountingBuf buf;
  std::ostream out(&buf);
  std::int32_t next = 0;
  bool in_order = true;
  const std::int64_t made = alloc_hook::Made();
  binary_tree::WriteDot(out, tree, [&](std::ostream& text, std::int32_t value) {
    in_order = in_order && value == next++;
    text << value;
  });
  EXPECT_EQ(alloc_hook::Made(), made);
  EXPECT_TRUE(out.good());
  EXPECT_EQ(next, kDeep);
  EXPECT_TRUE(in_order);
  EXPECT_TRUE(buf.EndsWith("}\n"));
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepDotTest, testing::Values(Shape::kLeftChain, Shape::kZigZag),
                         testing::PrintToStringParamName());

}  // namespace
