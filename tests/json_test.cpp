// JSON through nlohmann/json: the exact text, to_json/from_json and the
// streamed WriteJson/ReadJson over every shape and several value types, key
// orders, what ReadJson refuses (its rows of the malformed-input table are
// in text_test.cpp), and allocation failures while reading.
#include <binary_tree/binary_tree.h>
#include <binary_tree/json.h>
#include <binary_tree/text.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "alloc_hook.h"
#include "shapes_for.h"
#include "small_stack.h"
#include "text_forms.h"
#include "tree_shapes.h"

namespace {

using binary_tree::BinaryTree;
using binary_tree::ReadJson;
using binary_tree::TextFormatError;
using binary_tree::WriteJson;
using text_forms::FromText;
using tree_shapes::Shape;
using Tree = tree_shapes::Tree;

template <typename T, typename A, typename S>
std::string JsonOf(const BinaryTree<T, A, S>& tree) {
  std::ostringstream out;
  WriteJson(out, tree);
  EXPECT_TRUE(out.good());
  return out.str();
}

template <typename T>
BinaryTree<T> FromJson(const std::string& text) {
  std::istringstream in(text);
  return ReadJson<T>(in);
}

TEST(JsonTest, ExactText) {
  const Tree example = FromText<std::int32_t>("(1 (2 () (4)) (3))");
  EXPECT_EQ(JsonOf(example),
            R"({"value":1,"left":{"value":2,"left":null,"right":{"value":4,"left":null,)"
            R"("right":null}},"right":{"value":3,"left":null,"right":null}})");
  EXPECT_EQ(JsonOf(Tree()), "null");
  const nlohmann::json j = example;
  EXPECT_EQ(j, nlohmann::json::parse(JsonOf(example)));
  EXPECT_EQ(nlohmann::json(Tree()), nlohmann::json(nullptr));
}

TEST(JsonTest, RoundTripsOverShapes) {
  for (const Shape shape : shapes_for::kAllShapes) {
    Tree tree;
    tree_shapes::Build(tree, shape, 300);
    const std::string text = JsonOf(tree);
    const Tree streamed = FromJson<std::int32_t>(text);
    EXPECT_EQ(streamed, tree) << tree_shapes::Name(shape);
    EXPECT_TRUE(streamed.Verify());
    EXPECT_EQ(JsonOf(streamed), text);

    const nlohmann::json j = tree;
    const auto converted = j.get<Tree>();
    EXPECT_EQ(converted, tree);
    EXPECT_EQ(converted.count, tree.count);
    // nlohmann's DOM writes keys sorted (left, right, value): read all the same.
    EXPECT_EQ(FromJson<std::int32_t>(j.dump()), tree) << tree_shapes::Name(shape);
  }
}

using Counted =
    BinaryTree<std::int32_t, std::allocator<std::int32_t>, binary_tree::OrderStatistics>;

// A tree with a summary policy writes as the plain tree of the same shape,
// and reads back, streamed, through nlohmann's DOM or with nodes gathered
// out of order and grafted, with every summary right.
TEST(JsonTest, PolicyTreesRoundTripWithSummariesRight) {
  for (const Shape shape : shapes_for::kAllShapes) {
    Tree plain;
    tree_shapes::Build(plain, shape, 200);
    Counted counted;
    tree_shapes::BuildWith(counted, shape, 200, [](std::int32_t i) { return i; });
    const std::string text = JsonOf(counted);
    EXPECT_EQ(text, JsonOf(plain)) << tree_shapes::Name(shape);
    const nlohmann::json j = counted;
    EXPECT_EQ(j, nlohmann::json(plain));
    if (counted.root != nullptr) {
      std::ostringstream node;
      WriteJson(node, counted.root);
      EXPECT_EQ(node.str(), text);
    }
    const auto converted = j.get<Counted>();
    EXPECT_TRUE(converted.Verify());
    EXPECT_EQ(converted, counted);
    for (const std::string& source : {text, j.dump()}) {
      Counted read;  // replaced by the read
      tree_shapes::BuildWith(read, Shape::kRightChain, 3, [](std::int32_t i) { return -1 - i; });
      std::istringstream in(source);
      ReadJson(in, read);
      EXPECT_TRUE(read.Verify()) << tree_shapes::Name(shape);
      EXPECT_EQ(read, counted) << tree_shapes::Name(shape);
      EXPECT_EQ(read.current, read.root);
    }
  }
  // The left child out of the usual order: gathered, then grafted below a
  // node read already, whose summary must count it.
  Counted grafted;
  std::istringstream in(
      R"({"value":1,"left":{"right":{"value":4},"value":2},"right":{"value":3}})");
  ReadJson(in, grafted);
  EXPECT_TRUE(grafted.Verify());
  ASSERT_NE(grafted.root, nullptr);
  EXPECT_EQ(grafted.root->summary, 4);
  EXPECT_EQ(binary_tree::Select(grafted, 2)->value, 1);
}

// A refused document leaves the tree read into as it was.
TEST(JsonTest, PolicyTreeUnchangedByARefusedDocument) {
  Counted before;
  tree_shapes::BuildWith(before, Shape::kRandom, 30, [](std::int32_t i) { return i; });
  Counted tree = before;
  std::istringstream in(R"({"value":1,"left":{"value":"two"}})");
  EXPECT_THROW(ReadJson(in, tree), TextFormatError);
  EXPECT_TRUE(in.fail());
  EXPECT_THROW(from_json(nlohmann::json::parse(R"({"value":1,"left":[]})"), tree),
               binary_tree::FormatError);
  EXPECT_EQ(tree, before);
  EXPECT_TRUE(tree.Verify());
}

TEST(JsonTest, ValueTypes) {
  BinaryTree<std::string> strings = FromText<std::string>(R"(("a\"b" ("\xFF") ("caf\xC3\xA9")))");
  strings.root->left->value = "x\ny";
  EXPECT_EQ(FromJson<std::string>(JsonOf(strings)), strings);

  BinaryTree<std::vector<int>> vectors;
  ASSERT_TRUE(vectors.CreateRoot(std::vector<int>{1, 2}));
  ASSERT_NE(vectors.EmplaceRight(vectors.root, std::vector<int>{}), nullptr);
  EXPECT_EQ(JsonOf(vectors),
            R"({"value":[1,2],"left":null,"right":{"value":[],"left":null,"right":null}})");
  EXPECT_EQ(FromJson<std::vector<int>>(JsonOf(vectors)), vectors);

  const auto doubles = FromJson<double>(R"({"value":0.1,"right":{"value":-1e300}})");
  EXPECT_EQ(doubles.root->value, 0.1);
  EXPECT_EQ(FromJson<double>(JsonOf(doubles)), doubles);
  EXPECT_EQ(FromJson<bool>(R"({"value":true})").root->value, true);
  EXPECT_EQ(FromJson<std::uint64_t>(R"({"value":18446744073709551615})").root->value,
            std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(FromJson<std::int8_t>(R"({"value":-128})").root->value, -128);
}

// A value JSON text cannot hold is refused before anything is written:
// failbit, and a FormatError naming the node and the fault; never null, and
// never an exception of nlohmann's.
TEST(JsonTest, ValuesWithoutJsonTextAreRefused) {
  const auto expect_refused = [](const auto& tree, const std::string& path, const char* fault) {
    std::ostringstream out;
    try {
      WriteJson(out, tree);
      ADD_FAILURE() << "written: " << out.str();
    } catch (const binary_tree::FormatError& error) {
      EXPECT_NE(std::string(error.what()).find("value at " + path + " " + fault), std::string::npos)
          << error.what();
    }
    EXPECT_TRUE(out.fail());
    EXPECT_FALSE(out.bad());
    EXPECT_EQ(out.str(), "");
  };
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  BinaryTree<double> doubles = FromText<double>("(1 (2 () (4)) (3))");
  doubles.root->left->right->value = kNan;
  expect_refused(doubles, "root.left.right", "is NaN");
  doubles.root->left->right->value = 4;
  doubles.root->right->value = -kInfinity;
  expect_refused(doubles, "root.right", "is infinite");
  doubles.root->value = kInfinity;
  expect_refused(doubles, "root", "is infinite");
  BinaryTree<float> floats;
  ASSERT_TRUE(floats.CreateRoot(std::numeric_limits<float>::quiet_NaN()));
  expect_refused(floats, "root", "is NaN");

  // \xFF, an overlong form and a surrogate are no UTF-8; the bracket form
  // holds them, JSON text does not.
  for (const char* bad : {"\xFF", "\xC0\x80", "\xED\xA0\x80", "ok \xE2\x82"}) {
    BinaryTree<std::string> strings = FromText<std::string>(R"(("a" ("b") ("c")))");
    strings.root->left->value = bad;
    expect_refused(strings, "root.left", "is a string that is not valid UTF-8");
    std::ostringstream subtree;
    EXPECT_THROW(WriteJson(subtree, strings.root->left), binary_tree::FormatError);
    EXPECT_TRUE(subtree.fail() && subtree.str().empty());
    std::ostringstream part;
    WriteJson(part, strings.root->right);
    EXPECT_EQ(part.str(), R"({"value":"c","left":null,"right":null})");
  }

  // The largest finite values and every valid string read back equal.
  // (The subnormal is set, not read: libc++'s >> refuses 5e-324.)
  BinaryTree<double> extremes = FromText<double>("(0 (-0) (0))");
  extremes.root->right->value = std::numeric_limits<double>::denorm_min();
  extremes.root->value = std::numeric_limits<double>::max();
  extremes.root->left->value = std::numeric_limits<double>::lowest();
  EXPECT_EQ(FromJson<double>(JsonOf(extremes)), extremes);
  const BinaryTree<std::string> texts =
      FromText<std::string>("(\"caf\xC3\xA9 \xF0\x9F\x8C\xB3\" (\"\xC2\xA0\") (\"\\x01\"))");
  EXPECT_EQ(FromJson<std::string>(JsonOf(texts)), texts);
}

// Values out of T's range or of another kind are refused, never cast.
TEST(JsonTest, ValuesThatDoNotConvert) {
  const char* const refused[] = {
      R"({"value":256})",  R"({"value":1.5})",   R"({"value":"1"})",           R"({"value":null})",
      R"({"value":true})", R"({"value":1e400})", R"({"value":-1,"left":null})"};
  for (const char* text : refused) {
    std::istringstream in(text);
    EXPECT_THROW((void)ReadJson<std::uint8_t>(in), TextFormatError) << text;
  }
  EXPECT_THROW((void)FromJson<float>(R"({"value":1e300})"), TextFormatError);
  EXPECT_THROW((void)FromJson<bool>(R"({"value":1})"), TextFormatError);
  EXPECT_THROW((void)FromJson<std::vector<int>>(R"({"value":{"a":1}})"), TextFormatError);
  EXPECT_THROW((void)nlohmann::json::parse(R"({"value":300})").get<BinaryTree<std::uint8_t>>(),
               binary_tree::FormatError);
  EXPECT_THROW((void)nlohmann::json::parse(R"({"left":null})").get<Tree>(),
               binary_tree::FormatError);
  EXPECT_THROW((void)nlohmann::json::parse(R"([1])").get<Tree>(), binary_tree::FormatError);
}

// A negative number into an unsigned type is refused, never wrapped, on
// both paths and through from_json.
TEST(JsonTest, NegativeIntoUnsignedIsRefused) {
  for (const char* text : {R"({"value":-1})", R"({"left":null,"value":-1})"}) {
    std::istringstream in(text);
    EXPECT_THROW((void)ReadJson<std::uint32_t>(in), TextFormatError) << text;
    std::istringstream wide(text);
    EXPECT_THROW((void)ReadJson<std::uint64_t>(wide), TextFormatError) << text;
  }
  EXPECT_THROW((void)nlohmann::json::parse(R"({"value":-1})").get<BinaryTree<std::uint32_t>>(),
               binary_tree::FormatError);
  EXPECT_EQ(FromJson<std::uint64_t>(R"({"value":18446744073709551615})").root->value,
            std::numeric_limits<std::uint64_t>::max());
}

// from_json names where in the DOM a fault is, as a JSON Pointer, and no
// byte offset (a DOM has none).
TEST(JsonTest, FromJsonNamesThePathOfTheFault) {
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"value":1,"left":{"value":2,"right":{"value":"x"}}})",
       "the string \"x\" does not convert at /left/right/value"},
      {R"({"value":1,"right":{"left":null}})", "has no \"value\" at /right"},
      {R"({"value":1,"left":{"value":2,"z":0}})", "the unknown key \"z\" at /left"},
      {R"({"value":1,"right":[1]})",
       "neither an object nor null (an array of 1 element) at /right"},
      {R"(5)", "neither an object nor null (the value 5) at the top"},
  };
  for (const auto& c : cases) {
    try {
      (void)nlohmann::json::parse(c.json).get<Tree>();
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const binary_tree::FormatError& error) {
      const std::string what = error.what();
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      EXPECT_EQ(what.find("at byte"), std::string::npos) << what;
    }
  }
  // A long path keeps its ends.
  nlohmann::json deep = {{"value", "x"}};
  for (int i = 0; i < 30; ++i) deep = {{"value", i}, {"left", deep}};
  try {
    (void)deep.get<Tree>();
    ADD_FAILURE() << "accepted";
  } catch (const binary_tree::FormatError& error) {
    EXPECT_NE(std::string(error.what())
                  .find("at /left/left/left/left/left/left/left/left/...(14 more)/left/left/left/"
                        "left/left/left/left/left/value"),
              std::string::npos)
        << error.what();
  }
}

// A refused value is described, never printed whole: a value nested 100 000
// deep (which nlohmann's recursive dump() cannot print on a small stack) is
// refused by its kind on both paths and by from_json.
TEST(JsonTest, DeeplyNestedRefusedValueOnASmallStack) {
  constexpr int kLevels = 100'000;
  const std::string nested = std::string(kLevels, '[') + std::string(kLevels, ']');
  const std::string streamed = R"({"value":)" + nested + "}";
  const std::string gathered = R"({"left":null,"value":)" + nested + "}";
  const nlohmann::json dom = nlohmann::json::parse(streamed);
  std::string messages[3];
  small_stack::Run([&] {
    for (int i = 0; i < 3; ++i) {
      try {
        if (i == 2) {
          (void)dom.get<Tree>();
        } else {
          std::istringstream in(i == 0 ? streamed : gathered);
          (void)ReadJson<std::int32_t>(in);
        }
      } catch (const binary_tree::FormatError& error) {
        messages[i] = error.what();
      }
    }
  });
  for (const std::string& message : messages) {
    EXPECT_NE(message.find("an array of 1 element does not convert"), std::string::npos) << message;
  }
}

// "right": null after a left child keeps the left child, on both paths (the
// second a node object out of order, gathered whole and linked below none),
// and a policy tree read either way has every summary right.
TEST(JsonTest, NullRightAfterALeftChild) {
  const Tree expected = FromText<std::int32_t>("(1 (2 (3) ()) ())");
  for (const char* text : {R"({"value":1,"left":{"value":2,"left":{"value":3},"right":null},)"
                           R"("right":null} 7)",
                           R"({"left":{"value":2,"left":{"value":3},"right":null},"right":null,)"
                           R"("value":1} 7)"}) {
    std::istringstream in(text);
    const Tree read = ReadJson<std::int32_t>(in);
    EXPECT_EQ(read, expected) << text;
    EXPECT_EQ(read.count, 3) << text;
    EXPECT_TRUE(read.Verify()) << text;
    int rest = 0;
    in >> rest;
    EXPECT_EQ(rest, 7) << text;
  }
  using Counted =
      BinaryTree<std::int32_t, std::allocator<std::int32_t>, binary_tree::OrderStatistics>;
  std::istringstream mixed(R"({"value":1,"left":{"right":{"value":4},"value":2},"right":null})");
  Counted counted;
  ReadJson(mixed, counted);
  EXPECT_EQ(counted.count, 3);
  EXPECT_EQ(counted.root->summary, 3);
  EXPECT_EQ(counted.root->left->summary, 2);
  EXPECT_TRUE(counted.Verify());
}

TEST(JsonTest, KeyOrdersAndMissingChildren) {
  const Tree example = FromText<std::int32_t>("(1 (2 () (4)) (3))");
  EXPECT_EQ(FromJson<std::int32_t>(R"({"value":1,"left":{"value":2,"right":{"value":4}},)"
                                   R"("right":{"right":null,"left":null,"value":3}})"),
            example);
  EXPECT_EQ(FromJson<std::int32_t>(R"( {"right":{"value":3},"value":1,)"
                                   R"("left":{"value":2,"left":null,"right":{"value":4}}})"),
            example);
  std::istringstream two(R"({"value":1}{"value":2} null)");
  EXPECT_EQ(ReadJson<std::int32_t>(two).root->value, 1);
  EXPECT_EQ(ReadJson<std::int32_t>(two).root->value, 2);
  EXPECT_TRUE(ReadJson<std::int32_t>(two).empty());
}

// In the usual key order: a node object out of order is gathered as a DOM,
// and nlohmann's destructor of a DOM allocates (it ends the program when
// that fails), so only the streamed path is tried here.
TEST(JsonTest, AllocationFailureLeaksNothing) {
  text_forms::ExpectNoLeakOnAllocationFailure(
      R"({"value":1,"left":{"value":2},"right":{"value":3,"right":null}})", 3,
      [](std::istream& in) { return ReadJson<std::int32_t>(in); });
}

TEST(JsonTest, HostileInput) {
  // A million nested arrays or objects: errors, not a crash.
  std::istringstream arrays(R"({"value":)" + std::string(1'000'000, '['));
  EXPECT_THROW((void)ReadJson<std::int32_t>(arrays), TextFormatError);
  std::string objects;
  for (int i = 0; i < 100'000; ++i) objects += R"({"left":)";
  std::istringstream nested(objects);
  EXPECT_THROW((void)ReadJson<std::int32_t>(nested), TextFormatError);
  std::istringstream nul(std::string("{\"value\":1,\0", 12));
  EXPECT_THROW((void)ReadJson<std::int32_t>(nul), TextFormatError);
  std::istringstream utf8("{\"value\":\"\xff\"}");
  EXPECT_THROW((void)ReadJson<std::string>(utf8), TextFormatError);
}

}  // namespace
