// Write and Read: the bytes of the format, round trips over the shapes and
// value kinds, every kind of malformed input with its message and offset,
// memory bounded by the input, allocation failures, and the file the 32-bit
// Windows build wrote.
#include <binary_tree/binary_tree.h>
#include <binary_tree/pmr.h>
#include <binary_tree/serialize.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <ios>
#include <istream>
#include <iterator>
#include <limits>
#include <locale>
#include <memory_resource>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "alloc_hook.h"
#include "saved_trees.h"
#include "small_stack.h"
#include "test_allocators.h"
#include "tree_shapes.h"

namespace {

using binary_tree::BinaryTree;
using binary_tree::FormatError;
using binary_tree::LinkedList;
using binary_tree::Read;
using binary_tree::Write;
using tree_shapes::Shape;
using Tree = tree_shapes::Tree;

// Writes `tree` with the plain overload of Write, so it serves the value types that need no
// writer. The stream check is an EXPECT because the ASSERT macros return void and cannot stand in
// a function that returns a string; a failed write therefore still hands its partial bytes to the
// caller's comparison.
template <typename T, typename A>
std::string Bytes(const BinaryTree<T, A>& tree) {
  std::ostringstream out;
  Write(out, tree);
  EXPECT_TRUE(out.good());
  return out.str();
}

// Strings need a writer, so this goes through the overload that takes one. Such a file has kind 0
// and width 0 in its header, and each value is the 4-byte length and bytes that WriteString puts
// out.
template <typename A>
std::string StringBytes(const BinaryTree<std::string, A>& tree) {
  std::ostringstream out;
  Write(out, tree, saved_trees::WriteString);
  EXPECT_TRUE(out.good());
  return out.str();
}

// Read calls its reader with the stream alone. A function passed by name loses its default
// arguments, so this wrapper supplies the `limit` of saved_trees::ReadString, 1 << 20 bytes, and
// gives a callable of one parameter.
std::optional<std::string> ReadString(std::istream& in) { return saved_trees::ReadString(in); }

// Little-endian bytes of an unsigned value.
std::string Le(std::uint64_t value, int bytes) {
  // Each round keeps the low byte of the value shifted right by 8 * i, so Le(0x0102, 2) gives 02
  // 01. `bytes` must not exceed 8, because a shift by 64 or more is undefined. Le(0, 8) also
  // serves as two zero fields of 4 bytes each.
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// The header up to and including the node count.
std::string Header(int kind, int width, std::uint32_t count) {
  // The explicit length 5 takes the four magic letters and the version byte. With kind, width and
  // a 4-byte count the header is 11 bytes long, which is why the tests below look for the shape
  // bits at offset 11.
  return std::string("BTRE\x01", 5) + static_cast<char>(kind) + static_cast<char>(width) +
         Le(count, 4);
}
// All ones in a position field means that there is no position: it is written for a tree without
// `current` and for a list without a cursor. Index 0 cannot serve, being the root or the first
// item.
const std::string kNone = Le(0xFFFFFFFF, 4);
// One presence byte for each of the three lists, all absent. The length is given because a literal
// of NUL bytes would convert to an empty string.
const std::string kNoLists(3, '\0');

// The pre-order index of `node` in `tree`, or -1.
template <typename AnyTree>
std::int64_t IndexOf(const AnyTree& tree, const void* node) {
  // Compares addresses along the walk, so a position can be compared between two trees whose nodes
  // are different objects. A null `node` matches nothing and gives -1, and so does a pointer to a
  // node of another tree.
  std::int64_t i = 0;
  for (const auto& n : PreOrder(tree)) {
    if (&n == node) return i;
    ++i;
  }
  return -1;
}

// Items, cursor position and extras of a list, for comparison.
std::string DescribeList(const LinkedList* list) {
  // Turns a list into text so that a failed EXPECT_EQ shows both sides. A list with extras 1 and
  // -1, the single item 9 and no cursor gives "1/-1: 9"; a cursor puts a star after its item. A
  // null list gives "absent", so it differs from a list that is present and empty.
  if (list == nullptr) return "absent";
  std::string out = std::to_string(list->extra1) + "/" + std::to_string(list->extra2) + ":";
  std::int64_t i = 0;
  for (const binary_tree::ListEntry* e = list->head; e != nullptr; e = e->next, ++i) {
    out += " " + std::to_string(e->item) + (e == list->current ? "*" : "");
  }
  return out;
}

// Compares everything a whole-tree file carries. Pointers cannot be equal between two trees, so
// `current` is compared by pre-order index and the lists by their description. Both arguments have
// one type, so a tree read with another allocator has to be compared in another way, for instance
// by its bytes.
template <typename AnyTree>
void ExpectSameState(const AnyTree& read, const AnyTree& original) {
  EXPECT_TRUE(read == original);
  EXPECT_TRUE(read.Verify());
  EXPECT_EQ(read.count, original.count);
  EXPECT_EQ(IndexOf(read, read.current), IndexOf(original, original.current));
  EXPECT_EQ(DescribeList(read.auxList1), DescribeList(original.auxList1));
  EXPECT_EQ(DescribeList(read.auxList2), DescribeList(original.auxList2));
  EXPECT_EQ(DescribeList(read.auxList3), DescribeList(original.auxList3));
}

// ---- The bytes ---------------------------------------------------------------------------------

TEST(SerializeBytesTest, ThreeNodesWithCurrentAndAList) {
  Tree tree;
  EXPECT_TRUE(tree.CreateRoot(0x01020304));
  EXPECT_TRUE(tree.InsertLeft(tree.root, -2));
  EXPECT_TRUE(tree.InsertRight(tree.root, 3));  // current
  tree.auxList2 = new LinkedList;
  tree.auxList2->Prepend(9);
  tree.auxList2->extra1 = 1;
  tree.auxList2->extra2 = -1;
  // The root has both children, bits 01 and 10, hence 3, and the pairs of the two leaves stay zero
  // in the same byte. The last insertion made the right child `current`, at pre-order index 2.
  // List 2 takes 1 + 8 + 4 + 4 + 4 = 21 bytes, so the file has 11 + 1 + 12 + 4 + 1 + 21 + 1 = 51.
  const std::string expected = Header(3, 4, 3) + "\x03" +  // root: left and right; leaves
                               Le(0x01020304, 4) + Le(0xFFFFFFFE, 4) + Le(3, 4) +  // values
                               Le(2, 4) +                                          // current
                               std::string(1, '\0') +                              // list 1 absent
                               std::string(1, '\1') + Le(1, 4) + Le(0xFFFFFFFF, 4) + Le(1, 4) +
                               Le(9, 4) + kNone +  // list 2: extras, one item, no cursor
                               std::string(1, '\0');
  EXPECT_EQ(Bytes(tree), expected);
}

TEST(SerializeBytesTest, EmptyTreeAndSubtrees) {
  const Tree empty;
  // With no nodes there are neither shape bytes nor values, so the position follows the header
  // directly and the file is 11 + 4 + 3 = 18 bytes long.
  EXPECT_EQ(Bytes(empty), Header(3, 4, 0) + kNone + kNoLists);
  std::ostringstream none;
  // The cast gives the null pointer a node type, from which the value type is deduced; a bare
  // nullptr has none. A null subtree must write the same bytes as an empty tree.
  Write(none, static_cast<const tree_shapes::Node*>(nullptr));
  EXPECT_EQ(none.str(), Header(3, 4, 0) + kNone + kNoLists);

  // A subtree is written as a tree of its own: no current, no lists, even
  // when the container's current lies inside it.
  Tree tree;
  EXPECT_TRUE(tree.CreateRoot(1));
  EXPECT_TRUE(tree.InsertLeft(tree.root, 2));
  EXPECT_TRUE(tree.InsertLeft(tree.root->left, 3));
  tree.auxList1 = new LinkedList;
  std::ostringstream sub;
  Write(sub, tree.root->left);
  // The subtree is the node 2 with the left child 3. Its first pair is 01 and the leaf's pair 00,
  // so one shape byte of 1 covers both, and the count is 2 although the container has three nodes.
  EXPECT_EQ(sub.str(), Header(3, 4, 2) + "\x01" + Le(2, 4) + Le(3, 4) + kNone + kNoLists);
}

TEST(SerializeBytesTest, ShapeBitsPackFourNodesToAByteLowBitsFirst) {
  // Pre-order: 0 (left, right), 1 (right), 2 (leaf), 3 (left), 4 (leaf).
  Tree tree;
  EXPECT_TRUE(tree.CreateRoot(0));
  EXPECT_TRUE(tree.InsertLeft(tree.root, 1));
  EXPECT_TRUE(tree.InsertRight(tree.root->left, 2));
  EXPECT_TRUE(tree.InsertRight(tree.root, 3));
  EXPECT_TRUE(tree.InsertLeft(tree.root->right, 4));
  const std::string bytes = Bytes(tree);
  // The pairs of nodes 0 to 3 are 3, 2, 0 and 1, shifted by 0, 2, 4 and 6 bits: 3 + 8 + 0 + 64 =
  // 75, or 0x4B.
  EXPECT_EQ(static_cast<unsigned char>(bytes[11]), 0x03 | 0x02 << 2 | 0x00 << 4 | 0x01 << 6);
  // Node 4 is a leaf and alone in the second byte, so its pair is zero and so are the six unused
  // bits after it.
  EXPECT_EQ(static_cast<unsigned char>(bytes[12]), 0x00);
  EXPECT_EQ(bytes.size(), 11 + 2 + 5 * 4 + 4 + 3U);
}

// Write hands its bytes to the stream a 4096-byte block at a time: every
// byte of a file whose length is near one block, or two, must be there,
// whichever field (a value, a list's presence byte, its fields) lands on
// the block's last byte or the next block's first.
TEST(SerializeBytesTest, EveryByteArrivesAroundTheBlockBoundaries) {
  using Small = BinaryTree<std::int8_t>;
  for (const int lists : {0, 1, 3}) {  // how many of the three are present (empty)
    for (const std::size_t block : {4096U, 8192U}) {
      for (std::int32_t n = 1; n < 40; ++n) {
        Small tree;
        // One byte a value: n values and (n + 3) / 4 shape bytes, so the
        // sizes step by one or two around the boundary.
        const auto nodes = static_cast<std::int32_t>((block - 60) * 4 / 5) + n;
        tree_shapes::BuildWith(tree, Shape::kRightChain, nodes,
                               [](std::int32_t i) { return static_cast<std::int8_t>(i); });
        // Pointers to the three members let the loop fill the first `lists` of them, so the
        // presence bytes are ones followed by zeros.
        LinkedList** slots[] = {&tree.auxList1, &tree.auxList2, &tree.auxList3};
        for (int k = 0; k < lists; ++k) *slots[k] = new LinkedList;
        // An absent list costs its presence byte alone. A present, empty one costs 17: the
        // presence byte, two extras of 4 bytes, the item count and the cursor.
        const std::size_t expected =
            11 + (static_cast<std::size_t>(nodes) + 3) / 4 + static_cast<std::size_t>(nodes) + 4 +
            static_cast<std::size_t>(3 - lists) + static_cast<std::size_t>(lists) * 17;
        const std::string bytes = Bytes(tree);
        ASSERT_EQ(bytes.size(), expected) << nodes << " nodes, " << lists << " lists";
        std::istringstream in(bytes);
        const Small read = Read<std::int8_t>(in);
        ExpectSameState(read, tree);
      }
    }
  }
}

template <typename T>
std::string ValueBytes(T value) {
  BinaryTree<T> tree;
  EXPECT_TRUE(tree.CreateRoot(value));
  const std::string bytes = Bytes(tree);
  // A tree of one node has 11 header bytes and one shape byte, so its value starts at 12 and takes
  // sizeof(T) bytes.
  return bytes.substr(12, sizeof(T));
}

TEST(SerializeBytesTest, ValuesAreLittleEndianBitsOfTheirWidth) {
  // -2 in 16 bits is 0xFFFE, and the low byte comes first.
  EXPECT_EQ(ValueBytes<std::int16_t>(-2), "\xFE\xFF");
  EXPECT_EQ(ValueBytes<std::uint64_t>(0x0102030405060708), "\x08\x07\x06\x05\x04\x03\x02\x01");
  EXPECT_EQ(ValueBytes<bool>(true), "\x01");
  EXPECT_EQ(ValueBytes<char>('\xE9'), "\xE9");
  EXPECT_EQ(ValueBytes<char16_t>(u'\x20AC'), "\xAC\x20");
  // Of -0.0 only the sign bit is set, which is the top bit of the last byte. 1.0 is
  // 0x3FF0000000000000 and the float's minus infinity 0xFF800000. The leading zero bytes are built
  // with a count because a literal that starts with NUL would compare as an empty string.
  EXPECT_EQ(ValueBytes<double>(-0.0), std::string(7, '\0') + "\x80");
  EXPECT_EQ(ValueBytes<double>(1.0), std::string(6, '\0') + "\xF0\x3F");
  EXPECT_EQ(ValueBytes<float>(-std::numeric_limits<float>::infinity()),
            std::string(2, '\0') + "\x80\xFF");
  // Kind and width in the header.
  BinaryTree<float> f;
  // Offset 5 holds the kind and offset 6 the width. An empty tree is enough, as both depend on the
  // value type alone.
  EXPECT_EQ(Bytes(f).substr(5, 2), "\x05\x04");
  BinaryTree<bool> b;
  EXPECT_EQ(Bytes(b).substr(5, 2), "\x01\x01");
  BinaryTree<std::uint8_t> u;
  EXPECT_EQ(Bytes(u).substr(5, 2), "\x02\x01");
  BinaryTree<char32_t> c;
  EXPECT_EQ(Bytes(c).substr(5, 2), "\x04\x04");
  BinaryTree<std::string> s;
  EXPECT_EQ(StringBytes(s).substr(5, 2), std::string(2, '\0'));
}

// ---- Round trips -------------------------------------------------------------------------------

class SerializeShapeTest : public testing::TestWithParam<Shape> {};

TEST_P(SerializeShapeTest, ReadGivesBackTreeCurrentAndListsAndStopsAfterIt) {
  for (const std::int32_t n : {1, 2, 3, 4, 5, 100, 1001}) {
    Tree tree;
    tree_shapes::Build(tree, GetParam(), n, static_cast<unsigned>(n));
    tree.auxList1 = new LinkedList;
    tree.auxList1->Prepend(n);
    tree.auxList1->Prepend(-n);
    tree.auxList1->current = tree.auxList1->head;
    tree.auxList1->extra2 = 17;
    // List 2 is left absent, so one file holds all three states: a list with items and a cursor,
    // no list, and a list without items.
    tree.auxList3 = new LinkedList;
    const std::string bytes = Bytes(tree);
    // The text behind the tree shows where Read stops. A Read that took a byte too many would
    // leave "fter", and one that took too few would leave binary bytes in front of the word.
    std::istringstream in(bytes + "after");
    const Tree read = Read<std::int32_t>(in);
    ExpectSameState(read, tree);
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "after") << "Read must take exactly the tree's bytes";
    EXPECT_EQ(Bytes(read), bytes);
  }
}

// The shape bytes as the format defines them, from the iterators' own walk.
std::string ShapeBytesOf(const Tree& tree) {
  // Rounds up to whole bytes: 4 nodes need one byte and 5 need two. The bytes start as zero, so
  // the unused pairs of the last byte are already what the format asks for.
  std::string bits((static_cast<std::size_t>(tree.count) + 3) / 4, '\0');
  std::size_t i = 0;
  for (const auto& node : PreOrder(tree)) {
    const unsigned pair = (node.left != nullptr ? 1U : 0U) | (node.right != nullptr ? 2U : 0U);
    // Node i has its pair in byte i / 4 at bit 2 * (i % 4); node 5 goes to byte 1, bits 2 and 3.
    // The cast to unsigned char keeps a byte of 0x80 or above from being sign-extended before the
    // OR.
    bits[i / 4] =
        static_cast<char>(static_cast<unsigned char>(bits[i / 4]) | pair << (2 * (i % 4)));
    ++i;
  }
  return bits;
}

// Sizes on each side of the shape bytes' four-node boundaries and of the
// blocks Read takes values in (4096 bytes, then doubling: 1024, 2048 and
// 4096 four-byte values).
TEST_P(SerializeShapeTest, ShapeByteAndValueBlockBoundariesRoundTrip) {
  // The first value block ends after 1024 values and the second after 1024 + 2048 = 3072, so both
  // totals appear with their neighbours. The sizes 1 to 9 do the same for the first shape bytes.
  for (const std::int32_t n : {1,    2,    3,    4,    5,    6,    7,    8,    9,    1023, 1024,
                               1025, 2047, 2048, 2049, 3071, 3072, 3073, 4095, 4096, 4097}) {
    Tree tree;
    tree_shapes::Build(tree, GetParam(), n, static_cast<unsigned>(n));
    if (tree.count == 0) continue;
    const std::string bytes = Bytes(tree);
    EXPECT_EQ(bytes.substr(11, (static_cast<std::size_t>(tree.count) + 3) / 4), ShapeBytesOf(tree))
        << n;
    std::istringstream in(bytes + "after");
    const Tree read = Read<std::int32_t>(in);
    ExpectSameState(read, tree);
    // tellg gives -1 on a failed stream, so this checks that the stream is still usable as well as
    // that it stands right behind the tree, although values are taken in blocks and more input
    // follows.
    EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(bytes.size())) << n;
    EXPECT_EQ(Bytes(read), bytes) << n;
  }
}

// `current` comes back at each position, and at none; with values of its
// own and through a reader.
TEST_P(SerializeShapeTest, CurrentComesBackAtEveryPosition) {
  Tree tree;
  tree_shapes::Build(tree, GetParam(), 37);
  // The null pointer comes first, so the loop runs once without a `current` and then once for each
  // node.
  std::vector<Tree::Node*> positions{nullptr};
  for (auto& node : PreOrder(tree)) positions.push_back(&node);
  for (Tree::Node* at : positions) {
    tree.current = at;
    const std::int64_t index = IndexOf(tree, at);
    std::istringstream in(Bytes(tree));
    const Tree read = Read<std::int32_t>(in);
    EXPECT_EQ(IndexOf(read, read.current), index);
    // IndexOf gives -1 for a null `current` and also for one that points at no node of the tree.
    // This check tells the two apart, so a stray pointer cannot pass as none.
    EXPECT_EQ(read.current == nullptr, at == nullptr);
    std::ostringstream out;
    // The space ends each number; without it the digits of neighbouring values would run together.
    Write(out, tree, [](std::ostream& o, std::int32_t v) { o << v << ' '; });
    std::istringstream again(out.str());
    const Tree through =
        Read<std::int32_t>(again, [](std::istream& i) -> std::optional<std::int32_t> {
          std::int32_t v = 0;
          if (!(i >> v)) return std::nullopt;
          // The extraction stops in front of the space. Between values the next extraction would
          // skip it, but after the last value it would be left in the stream and be read as the
          // first byte of the current position.
          i.get();
          return v;
        });
    EXPECT_EQ(IndexOf(through, through.current), index);
  }
}

TEST_P(SerializeShapeTest, StringsThroughWriterAndReader) {
  BinaryTree<std::string> tree;
  // Lengths run from 0 to 6, so the empty string comes up at every seventh node, next to values of
  // other lengths. A reader that took a wrong count would put all later values out of step.
  tree_shapes::BuildWith(tree, GetParam(), 300, [](std::int32_t i) {
    return std::string(static_cast<std::size_t>(i % 7), static_cast<char>('a' + i % 26));
  });
  tree.auxList2 = new LinkedList;
  const std::string bytes = StringBytes(tree);
  std::istringstream in(bytes);
  const BinaryTree<std::string> read = Read<std::string>(in, ReadString);
  ExpectSameState(read, tree);
  EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(bytes.size()));
  EXPECT_EQ(StringBytes(read), bytes);
}

TEST_P(SerializeShapeTest, SubtreeReadsAsCopySubtree) {
  Tree tree;
  tree_shapes::Build(tree, GetParam(), 50);
  tree.auxList1 = new LinkedList;
  // `top` is null for an empty tree and for a root without a left child, as in a chain to the
  // right. Write then gives an empty tree, and CopySubtree has to agree with that.
  const tree_shapes::Node* top = tree.root == nullptr ? nullptr : tree.root->left;
  std::stringstream io;
  Write(io, top);
  const Tree read = Read<std::int32_t>(io);
  EXPECT_TRUE(read == tree.CopySubtree(top));
  EXPECT_EQ(read.current, nullptr);
  EXPECT_EQ(read.auxList1, nullptr);
  EXPECT_TRUE(read.Verify());
}

INSTANTIATE_TEST_SUITE_P(Shapes, SerializeShapeTest,
                         testing::Values(Shape::kEmpty, Shape::kOne, Shape::kLeftChain,
                                         Shape::kRightChain, Shape::kZigZag, Shape::kComplete,
                                         Shape::kRandom),
                         [](const testing::TestParamInfo<Shape>& info) {
                           return tree_shapes::Name(info.param);
                         });

// Bit for bit, so NaN, -0.0 and infinities count.
template <typename T>
bool SameBits(const T& a, const T& b) {
  // Comparing floats with == would call NaN different from itself and -0.0 equal to 0.0. Their
  // bytes are copied into an integer of the same width instead; memcpy may do that, where reading
  // through a cast pointer would break the aliasing rules.
  if constexpr (std::is_floating_point_v<T>) {
    using Bits = binary_tree::detail::format::BitsOfWidth<sizeof(T)>;
    Bits x = 0;
    Bits y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
  } else {
    return a == b;
  }
}

template <typename T>
class SerializeValueTest : public testing::Test {};
using ValueKinds =
    testing::Types<std::int8_t, std::uint8_t, std::int16_t, std::uint16_t, std::int32_t,
                   std::uint32_t, std::int64_t, std::uint64_t, bool, char, signed char,
                   unsigned char, wchar_t, char16_t, char32_t, float, double>;
// Names for the report: the value type's kind and width.
struct ValueKindNames {
  template <typename T>
  static std::string GetName(int index) {
    // The order of the tests matters: bool counts as unsigned, a character type may be signed, and
    // is_signed is true for floating-point types, so each of these is asked for before signedness.
    const char* kind = std::is_same_v<T, bool>                        ? "bool"
                       : binary_tree::detail::format::kIsCharacter<T> ? "char"
                       : std::is_floating_point_v<T>                  ? "float"
                       : std::is_signed_v<T>                          ? "int"
                                                                      : "uint";
    // The index keeps names apart where two entries share kind and width, as signed char and
    // std::int8_t do: both begin with "int8".
    return std::string(kind) + std::to_string(8 * sizeof(T)) + "_" + std::to_string(index);
  }
};
TYPED_TEST_SUITE(SerializeValueTest, ValueKinds, ValueKindNames);

template <typename T>
std::vector<T> Extremes() {
  using L = std::numeric_limits<T>;
  // lowest() and not min(), because min() of a floating-point type is its smallest positive normal
  // value. For bool the four entries are false, true, false, true.
  std::vector<T> values{L::lowest(), L::max(), T{}, static_cast<T>(1)};
  if constexpr (std::is_floating_point_v<T>) {
    values.insert(values.end(),
                  {static_cast<T>(-0.0), L::infinity(), -L::infinity(), L::quiet_NaN(),
                   -L::quiet_NaN(), L::denorm_min(), L::min(), static_cast<T>(1.0 / 3)});
  } else if constexpr (!std::is_same_v<T, bool>) {
    // A third of the maximum mixes ones and zeros within a byte, 42 or 0x2A for an 8-bit signed
    // type. Bool is left out because both of its values are in the list already.
    values.push_back(static_cast<T>(L::max() / 3));
    values.push_back(static_cast<T>(L::lowest() + 1));
  }
  return values;
}

TYPED_TEST(SerializeValueTest, RoundTripKeepsEveryBit) {
  using T = TypeParam;
  const std::vector<T> values = Extremes<T>();
  BinaryTree<T> tree;
  // The values repeat over 64 nodes. The longest list has 12 entries, so each of them is stored
  // several times.
  tree_shapes::BuildWith(tree, Shape::kRandom, 64, [&](std::int32_t i) {
    return values[static_cast<std::size_t>(i) % values.size()];
  });
  std::stringstream io;
  Write(io, tree);
  const std::string bytes = io.str();
  // 64 nodes take 64 / 4 = 16 shape bytes; the 4 and the 3 are the current position and the
  // presence bytes of the lists. For double that makes 11 + 16 + 512 + 7 = 546.
  EXPECT_EQ(bytes.size(), 11 + 16 + 64 * sizeof(T) + 4 + 3);
  const BinaryTree<T> read = Read<T>(io);
  // An ASSERT, because the loop below moves an iterator of the original tree in step with the tree
  // read. With more nodes in `read` that iterator would run past its end.
  ASSERT_EQ(read.count, 64);
  auto a = PreOrder(tree).begin();
  for (const auto& node : PreOrder(read)) {
    EXPECT_TRUE(SameBits(node.value, a->value));
    ++a;
  }
  EXPECT_EQ(IndexOf(read, read.current), IndexOf(tree, tree.current));
  EXPECT_EQ(Bytes(read), bytes);
}

TEST(SerializeAllocatorTest, NodesComeFromTheAllocatorGiven) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kRandom, 200);
  const std::string bytes = Bytes(tree);

  test_allocators::Ledger ledger;
  using Counting = test_allocators::CountingAllocator<std::int32_t, test_allocators::PropagateNone>;
  std::istringstream in(bytes);
  const auto read = Read<std::int32_t, Counting>(in, Counting(ledger));
  // 200 live allocations for 200 nodes: the nodes come from the given allocator, one allocation
  // each, and nothing else taken from it is still held after Read returns.
  EXPECT_EQ(ledger.Live(), 200);
  EXPECT_TRUE(read.get_allocator() == Counting(ledger));
  EXPECT_EQ(Bytes(read), bytes);

  // Declared before the tree that draws on it, so it is destroyed after that tree. In the other
  // order the tree would give its nodes back to a resource that is gone.
  std::pmr::monotonic_buffer_resource resource;
  std::istringstream again(bytes);
  const auto pmr =
      Read<std::int32_t, std::pmr::polymorphic_allocator<std::int32_t>>(again, &resource);
  EXPECT_EQ(pmr.get_allocator().resource(), &resource);
  EXPECT_EQ(Bytes(pmr), bytes);

  BinaryTree<std::string> strings;
  tree_shapes::BuildWith(strings, Shape::kComplete, 10, [](std::int32_t i) {
    // 40 characters are more than a string keeps inside itself, so each value has heap memory of
    // its own. That memory comes from the string's std::allocator and not from the node allocator,
    // which is why ten allocations, not twenty, are expected in the ledger below.
    return std::string(40, static_cast<char>('a' + i));
  });
  std::istringstream text(StringBytes(strings));
  test_allocators::Ledger string_ledger;
  using CountingString =
      test_allocators::CountingAllocator<std::string, test_allocators::PropagateNone>;
  const auto read_strings =
      Read<std::string, CountingString>(text, CountingString(string_ledger), ReadString);
  EXPECT_EQ(StringBytes(read_strings), StringBytes(strings));
  EXPECT_EQ(string_ledger.Live(), 10);
}

// ---- Malformed input ---------------------------------------------------------------------------

// A valid int32 file: three nodes, current on the last, list 1 with two
// items and its cursor on the first.
std::string ValidFile() {
  // The file is 55 bytes long. Prepend puts 1 in front of 2, so the items are 1 and 2 and the
  // cursor on the head has index 0. Most malformed cases change one byte of this file or cut it
  // short, so a change to this tree moves their offsets and messages.
  Tree tree;
  EXPECT_TRUE(tree.CreateRoot(10));
  EXPECT_TRUE(tree.InsertLeft(tree.root, 11));
  EXPECT_TRUE(tree.InsertRight(tree.root, 12));
  tree.auxList1 = new LinkedList;
  tree.auxList1->Prepend(2);
  tree.auxList1->Prepend(1);
  tree.auxList1->current = tree.auxList1->head;
  return Bytes(tree);
}

// Takes the string by value, so the caller's copy stays as it was and calls can be nested to
// change two bytes. `at` must lie inside the string.
std::string WithByte(std::string bytes, std::size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

// Read's value type is fixed at compile time while a case is chosen at run time; this value
// selects which of the three calls the test makes.
enum class ReadAs { kInt32, kBool, kString };

struct Malformed {
  const char* name;
  std::string bytes;
  std::string message;  // what() without the "binary_tree: " prefix and the offset
  std::uint64_t offset;
  ReadAs as = ReadAs::kInt32;

  // Names the case in a test report, where a type without a printer would appear as a dump of its
  // raw bytes.
  friend void PrintTo(const Malformed& m, std::ostream* out) { *out << m.name; }
};

// The offsets in ValidFile(): shape at 11, values at 12, current at 24,
// list 1 presence at 28, its extras at 29, item count at 37, items at 41,
// cursor at 49, list 2 at 53.
std::vector<Malformed> MalformedCases() {
  const std::string valid = ValidFile();
  // One leaf whose string claims 5 bytes and holds 2. The input ends at 11 + 1 + 4 + 2 = 18, and
  // that end is the offset expected, not the start of the value at 12.
  const std::string cut_string = Header(0, 0, 1) + std::string(1, '\0') + Le(5, 4) + "ab";
  // Longer than ReadString takes.
  const std::string long_string = Header(0, 0, 1) + std::string(1, '\0') + Le(2000000, 4) + "ab";
  // An offset points at the field that is wrong, or at the input's end when that came too early.
  // Byte 10 is the top byte of the count, so a 1 there adds 16777216 to 3. Shape 0x03 for one node
  // promises two children that never come. Shape 0x40 sets a bit in the fourth pair when there is
  // only one node. In the bytes 55 00, four nodes have a left child and the fifth is a leaf, so
  // the error lies in the second shape byte, at 12.
  return {
      {"Empty", "", "the input ends inside the magic bytes", 0},
      {"BadMagic", WithByte(valid, 2, 'X'), "bad magic bytes: the input is not a saved binary tree",
       2},
      {"TextInsteadOfTree", "hello, world", "bad magic bytes: the input is not a saved binary tree",
       0},
      {"UnknownVersion", WithByte(valid, 4, 2), "unknown format version 2", 4},
      {"OtherValueKind", WithByte(valid, 5, 2),
       "the file holds unsigned integers of 4 bytes; this tree's type reads signed integers of 4 "
       "bytes",
       5},
      {"OtherValueWidth", WithByte(valid, 6, 8),
       "the file holds signed integers of 8 bytes; this tree's type reads signed integers of 4 "
       "bytes",
       6},
      {"WriterFileReadAsArithmetic", Header(0, 0, 0) + kNone + kNoLists,
       "the file holds values written by a writer, which only a Read with a reader takes; this "
       "Read takes signed integers of 4 bytes",
       5},
      {"UnknownValueKind", WithByte(valid, 5, 6), "unknown value kind 6", 5},
      {"WriterKindWithAWidth", WithByte(WithByte(valid, 5, 0), 6, 4),
       "the width byte is 4, which values written by a writer never have", 6},
      {"ArithmeticKindOfNoWidth", WithByte(valid, 6, 0),
       "the width byte is 0, which signed integers never have", 6},
      {"BoolOfFourBytes", WithByte(valid, 5, 1), "the width byte is 4, which bools never have", 6},
      {"TruncatedHeader", valid.substr(0, 6), "the input ends inside the header", 6},
      {"TruncatedCount", valid.substr(0, 9), "the input ends inside the node count", 9},
      {"TruncatedShape", Header(3, 4, 5), "the input ends inside the shape bits", 11},
      {"TruncatedValues", valid.substr(0, 19), "the input ends inside the node values", 19},
      {"TruncatedCurrent", valid.substr(0, 26), "the input ends inside the current position", 26},
      {"TruncatedListFields", valid.substr(0, 33), "the input ends inside the fields of list 1",
       33},
      {"TruncatedListItems", valid.substr(0, 45), "the input ends inside the items of list 1", 45},
      {"TruncatedListCursor", valid.substr(0, 50), "the input ends inside the fields of list 1",
       50},
      {"TruncatedLastList", valid.substr(0, 54), "the input ends inside the fields of list 3", 54},
      {"CountAboveMaximum", Header(3, 4, 0x80000000) + std::string(9, '\0'),
       "node count 2147483648 is above the maximum 2147483647", 7},
      {"CountAboveShape", WithByte(valid, 10, 1) /* count 16777219 */,
       "the shape bits end the tree at node 3, but the node count is 16777219", 11},
      {"CountBelowShape", Header(3, 4, 2) + std::string(1, '\0') + Le(1, 4) + Le(2, 4),
       "the shape bits end the tree at node 1, but the node count is 2", 11},
      {"ShapeLeavesSlotsOpen", Header(3, 4, 1) + "\x03" + Le(1, 4) + kNone + kNoLists,
       "the shape bits leave 2 child slots open after the 1 nodes of the node count", 11},
      {"ShapeEndsInSecondByte",
       Header(3, 4, 6) + std::string("\x55\x00", 2) /* a left chain closed at node 5 */,
       "the shape bits end the tree at node 5, but the node count is 6", 12},
      {"TrailingShapeBits", Header(3, 4, 1) + "\x40" + Le(1, 4) + kNone + kNoLists,
       "the shape bits after the last node are not zero", 11},
      {"CurrentOutOfRange", WithByte(valid, 24, 3), "current position 3 is out of range for 3", 24},
      {"CurrentOnEmptyTree", Header(3, 4, 0) + Le(0, 4) + kNoLists,
       "current position 0 is out of range for 0", 11},
      {"ListPresenceByte", WithByte(valid, 53, 2),
       "list 2: its presence byte is 2, neither 0 nor 1", 53},
      {"ListCursorOutOfRange", WithByte(valid, 49, 2),
       "list 1: current position 2 is out of range for 2", 49},
      {"BoolValue", Header(1, 1, 2) + "\x01" + "\x01\x02" + kNone + kNoLists,
       "value 1 (a bool) is 2, neither 0 nor 1", 13, ReadAs::kBool},
      {"ReaderRefusesValue", long_string, "the reader refused value 0", 12, ReadAs::kString},
      {"InputEndsInsideAReadersValue", cut_string, "the input ends inside value 0", 18,
       ReadAs::kString},
      {"ArithmeticFileReadWithReader", valid,
       "the file holds signed integers of 4 bytes, which Read takes without a reader; this Read "
       "has a reader, which takes values written by a writer",
       5, ReadAs::kString},
      {"WriterKindWithAWidthReadWithReader", WithByte(valid, 5, 0),
       "the width byte is 4, which values written by a writer never have", 6, ReadAs::kString},
  };
}

class MalformedTest : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedTest, ThrowsFormatErrorWithOffsetAndFailsTheStream) {
  const Malformed& m = GetParam();
  std::istringstream in(m.bytes);
  // Taken after the stream has copied the input, so that copy belongs to the baseline. The
  // comparison comes after the catch block, when the exception and its message have been released.
  const std::int64_t live = alloc_hook::Live();
  try {
    switch (m.as) {
      case ReadAs::kInt32:
        (void)Read<std::int32_t>(in);
        break;
      case ReadAs::kBool:
        (void)Read<bool>(in);
        break;
      case ReadAs::kString:
        (void)Read<std::string>(in, ReadString);
        break;
    }
    ADD_FAILURE() << "no FormatError";
  } catch (const FormatError& e) {
    EXPECT_EQ(std::string(e.what()),
              "binary_tree: " + m.message + " (at byte " + std::to_string(m.offset) + ")");
    EXPECT_EQ(e.offset(), m.offset);
    // Binding to the base class shows that code which catches std::runtime_error also gets a
    // FormatError.
    const std::runtime_error& base = e;
    EXPECT_NE(base.what(), nullptr);
  }
  EXPECT_TRUE(in.fail());
  EXPECT_FALSE(in.bad()) << "badbit is for a stream buffer that failed";
  EXPECT_EQ(alloc_hook::Live(), live) << "a malformed input leaked";
}

INSTANTIATE_TEST_SUITE_P(Kinds, MalformedTest, testing::ValuesIn(MalformedCases()),
                         [](const testing::TestParamInfo<Malformed>& info) {
                           // GoogleTest asks for names that are unique and made of letters, digits
                           // and underscores, so a new case needs a name of that form.
                           return info.param.name;
                         });

TEST(MalformedTest, EveryTruncationThrowsAtItsEnd) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kRandom, 30);
  tree.auxList2 = new LinkedList;
  tree.auxList2->Prepend(4);
  const std::string bytes = Bytes(tree);
  // Runs over every proper prefix, from no byte at all to all but the last. The whole file is left
  // out because it reads without an error. Each cut must be reported at exactly its own length.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    std::istringstream in(bytes.substr(0, size));
    const std::int64_t live = alloc_hook::Live();
    try {
      (void)Read<std::int32_t>(in);
      ADD_FAILURE() << "read " << size << " bytes as a whole tree";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.offset(), size);
      EXPECT_NE(std::string(e.what()).find("the input ends inside"), std::string::npos);
    }
    EXPECT_TRUE(in.fail() && in.eof());
    EXPECT_EQ(alloc_hook::Live(), live);
  }
}

// Bools are checked byte by byte as their nodes are made: a bad one is
// reported at its offset in either value block, before the input ending
// in a later block, and after the input ending in its own.
TEST(MalformedTest, ABadBoolIsFoundInEveryValueBlock) {
  BinaryTree<bool> tree;
  // A bool takes one byte, so the first 4096 values fill the first block and the other 1904 go
  // into the second. The shape takes 6003 / 4 = 1500 bytes, and the values start at 1511.
  tree_shapes::BuildWith(tree, Shape::kRightChain, 6000, [](std::int32_t i) { return i % 3 == 0; });
  std::ostringstream out;
  Write(out, tree);
  const std::string bytes = out.str();
  const std::size_t values = 11 + (6000 + 3) / 4;
  for (const std::size_t index :
       {std::size_t{0}, std::size_t{4095}, std::size_t{4096}, std::size_t{5999}}) {
    const std::string bad = WithByte(bytes, values + index, 2);
    for (const bool whole : {true, false}) {
      // Cut short in the second block, after the bad byte or before it.
      const std::size_t size = whole ? bad.size() : values + 4096 + (index < 4096 ? 10 : 0);
      // For a bad byte in the first block the input goes on for 10 bytes into the second: the
      // first block is complete, so the bad value is reported before the missing ones. For indexes
      // 4096 and 5999 it stops right at the end of the first block, so the bad byte is not in the
      // input at all and the error is the early end.
      std::istringstream in(bad.substr(0, size));
      try {
        (void)Read<bool>(in);
        ADD_FAILURE() << index;
      } catch (const FormatError& e) {
        if (whole || index < 4096) {
          EXPECT_EQ(e.offset(), values + index) << index << " " << e.what();
          EXPECT_NE(std::string(e.what()).find("(a bool) is 2"), std::string::npos) << e.what();
        } else {
          EXPECT_EQ(e.offset(), size) << index;
          EXPECT_NE(std::string(e.what()).find("the input ends inside the node values"),
                    std::string::npos)
              << e.what();
        }
      }
    }
  }
}

// The format is canonical: a changed byte either is refused, or reads as a
// tree that writes back to exactly the changed bytes.
TEST(MalformedTest, EveryChangedByteIsRefusedOrWritesBackTheSame) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kRandom, 9);
  tree.auxList1 = new LinkedList;
  tree.auxList1->Prepend(3);
  const std::string bytes = Bytes(tree);
  int refused = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // Flips the lowest bit, the highest bit and all bits of the byte. This reaches small steps in
    // a field, sign and range limits, and values far from the old one.
    for (const int flip : {0x01, 0x80, 0xFF}) {
      const std::string changed =
          WithByte(bytes, at, static_cast<char>(static_cast<unsigned char>(bytes[at]) ^ flip));
      std::istringstream in(changed);
      try {
        const Tree read = Read<std::int32_t>(in);
        EXPECT_TRUE(read.Verify());
        // A changed file can describe a shorter tree. If the presence byte of list 1 turns from 1
        // to 0, the bytes after it are taken as those of lists 2 and 3, and the rest is left over.
        // Only the part that was taken can be written back.
        const auto taken = static_cast<std::size_t>(in.tellg());
        EXPECT_EQ(Bytes(read), changed.substr(0, taken)) << "byte " << at;
      } catch (const FormatError&) {
        ++refused;
      }
    }
  }
  EXPECT_GT(refused, 0);
}

TEST(MalformedTest, AStreamThatIsNotGoodIsRefused) {
  std::istringstream in(ValidFile());
  // The file itself is valid, so the state of the stream is the sole reason for the refusal.
  in.setstate(std::ios::failbit);
  EXPECT_THROW((void)Read<std::int32_t>(in), FormatError);
  EXPECT_TRUE(in.fail());
}

TEST(MalformedTest, StreamExceptionMaskDoesNotReplaceTheFormatError) {
  std::istringstream in(ValidFile().substr(0, 20));
  // With this mask a stream throws std::ios_base::failure as soon as failbit or eofbit is set. The
  // cut after 20 bytes leaves two of three values, so both bits come into play, and the caller
  // must still get the FormatError with its offset.
  in.exceptions(std::ios::failbit | std::ios::eofbit);
  EXPECT_THROW((void)Read<std::int32_t>(in), FormatError);
  EXPECT_TRUE(in.fail());
}

TEST(MalformedTest, AReaderThatThrowsPassesItsExceptionOut) {
  BinaryTree<std::string> tree;
  EXPECT_TRUE(tree.CreateRoot("x"));
  std::istringstream in(StringBytes(tree));
  const std::int64_t live = alloc_hook::Live();
  EXPECT_THROW((void)Read<std::string>(in,
                                       [](std::istream&) -> std::optional<std::string> {
                                         // std::logic_error is not related to FormatError, so the
                                         // check cannot be met by an error that Read made itself.
                                         throw std::logic_error("reader");
                                       }),
               std::logic_error);
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(alloc_hook::Live(), live);
}

TEST(MalformedTest, AReaderThatFailsTheStreamRefusesTheValue) {
  BinaryTree<std::string> tree;
  EXPECT_TRUE(tree.CreateRoot("x"));
  std::istringstream in(StringBytes(tree));
  try {
    (void)Read<std::string>(in, [](std::istream& s) -> std::optional<std::string> {
      // The reader returns a value and fails the stream at once. The stream's state wins and the
      // value is dropped. Since the input has not ended, the message speaks of a refusal and not
      // of an early end.
      s.setstate(std::ios::failbit);
      return "made anyway";
    });
    ADD_FAILURE() << "no FormatError";
  } catch (const FormatError& e) {
    EXPECT_EQ(std::string(e.what()), "binary_tree: the reader refused value 0 (at byte 12)");
  }
  EXPECT_TRUE(in.fail());
}

TEST(MalformedTest, ReaderRefusalOffsetCountsWhatEarlierValuesTook) {
  BinaryTree<std::string> tree;
  EXPECT_TRUE(tree.CreateRoot("first"));
  EXPECT_TRUE(tree.InsertLeft(tree.root, std::string(2000, 'x')));  // longer than the limit below
  std::istringstream in(StringBytes(tree));
  try {
    (void)Read<std::string>(in, [](std::istream& s) { return saved_trees::ReadString(s, 1000); });
    ADD_FAILURE() << "no FormatError";
  } catch (const FormatError& e) {
    // The values start at 12, and the first took a 4-byte length and the 5 bytes of "first", so
    // the refused value starts at 21. The reader had taken the second length too, but the offset
    // stays at the start of the value.
    EXPECT_EQ(e.offset(), 12 + 4 + 5U);
    EXPECT_NE(std::string(e.what()).find("the reader refused value 1"), std::string::npos);
  }
}

// ---- Readers: what they take, the stream they get, the end of input, failing devices --------

// A string as saved_trees::WriteString writes it, taken otherwise than with
// ReadString's read(): a byte at a time with get(), with a peek() before
// each, or with one byte too many given back by unget() or putback().
// Refuses a string longer than `limit`.
enum class Taking { kRead, kGet, kPeek, kUnget, kPutback };

void PrintTo(Taking how, std::ostream* out) {
  // Indexed by the enumerator's number, so the names must stay in the order of the enum. They also
  // become test names below.
  static const char* const kNames[] = {"read", "get", "peek", "unget", "putback"};
  *out << kNames[static_cast<int>(how)];
}

std::optional<std::string> TakeString(std::istream& in, Taking how, std::uint32_t limit) {
  if (how == Taking::kRead) return saved_trees::ReadString(in, limit);
  using Traits = std::istream::traits_type;
  std::string bytes;  // the length's four, then the string's
  std::uint32_t size = 0;
  // The bound grows inside the loop: `size` is 0 until the fourth byte completes the length. For
  // "first" the loop begins with a bound of 4 and then goes on to 9.
  for (std::uint32_t i = 0; i < 4 + size; ++i) {
    // At the end of input peek() sets eofbit, and the reader leaves without having called get().
    // Read has to recognise the end in this way too.
    if (how == Taking::kPeek && Traits::eq_int_type(in.peek(), Traits::eof())) return std::nullopt;
    const std::istream::int_type c = in.get();
    if (Traits::eq_int_type(c, Traits::eof())) return std::nullopt;
    bytes += Traits::to_char_type(c);
    if (i == 3) {
      size = binary_tree::detail::format::LoadU32(
          reinterpret_cast<const unsigned char*>(bytes.data()));
      if (size > limit) return std::nullopt;
    }
  }
  // These two ways take the byte after the value and return it, so the count of bytes taken goes
  // up and down again. A Read that counted only what was taken would be one too high at each
  // value. If no byte follows, the input was cut, and the reader gives up.
  if (how == Taking::kUnget || how == Taking::kPutback) {
    // A whole file always has bytes after a value.
    const std::istream::int_type next = in.get();
    if (Traits::eq_int_type(next, Traits::eof())) return std::nullopt;
    if (how == Taking::kUnget) {
      in.unget();
    } else {
      in.putback(Traits::to_char_type(next));
    }
  }
  // The first four bytes are the length and not part of the string.
  return bytes.substr(4);
}

// Reads strings from `bytes` and checks the full text of the message. The offset is part of that
// text, so it needs no check of its own.
template <typename Reader>
void ExpectFormatError(const std::string& bytes, Reader reader, const std::string& message,
                       std::uint64_t offset) {
  std::istringstream in(bytes);
  try {
    (void)Read<std::string>(in, reader);
    ADD_FAILURE() << "no FormatError";
  } catch (const FormatError& e) {
    EXPECT_EQ(std::string(e.what()),
              "binary_tree: " + message + " (at byte " + std::to_string(offset) + ")");
  }
  EXPECT_TRUE(in.fail());
}

class ReaderTakingTest : public testing::TestWithParam<Taking> {};

// Every offset after a value counts exactly the bytes its reader kept.
TEST_P(ReaderTakingTest, OffsetsCountWhatTheReaderKept) {
  BinaryTree<std::string> tree;
  ASSERT_TRUE(tree.CreateRoot("first"));
  ASSERT_TRUE(tree.InsertLeft(tree.root, "second"));
  ASSERT_TRUE(tree.InsertRight(tree.root, std::string(2000, 'x')));
  tree.current = tree.root->left;
  const std::string bytes = StringBytes(tree);
  const Taking how = GetParam();
  const auto reader = [how](std::istream& s) { return TakeString(s, how, 3000); };
  {
    std::istringstream in(bytes + "after");
    ExpectSameState(Read<std::string>(in, reader), tree);
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "after") << "Read must take exactly the tree's bytes";
  }
  const std::uint64_t values = 12;
  // Lengths and contents of "first" and "second" put the third value at 12 + 9 + 10 = 31. Its 2000
  // bytes and their length put the current position at 2035 and the presence byte of list 1 at
  // 2039.
  const std::uint64_t third = values + (4 + 5) + (4 + 6);
  const std::uint64_t current = third + 4 + 2000;
  // The position's low byte comes first, so this turns index 1 into 7. The fault lies behind all
  // the values, so a wrong count at one of them would show in the offset.
  ExpectFormatError(WithByte(bytes, current, 7), reader, "current position 7 is out of range for 3",
                    current);
  ExpectFormatError(WithByte(bytes, current + 4, 2), reader,
                    "list 1: its presence byte is 2, neither 0 nor 1", current + 4);
  // With a limit of 1000 the first two strings pass and the third, of 2000 bytes, is refused.
  ExpectFormatError(
      bytes, [how](std::istream& s) { return TakeString(s, how, 1000); },
      "the reader refused value 2", third);
  ExpectFormatError(bytes.substr(0, third + 100), reader, "the input ends inside value 2",
                    third + 100);
}

INSTANTIATE_TEST_SUITE_P(Readers, ReaderTakingTest,
                         testing::Values(Taking::kRead, Taking::kGet, Taking::kPeek, Taking::kUnget,
                                         Taking::kPutback),
                         [](const testing::TestParamInfo<Taking>& info) {
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

// Any cut of a writer's file ends the input, wherever the reader was: at
// the cut, with eofbit.
TEST(SerializeReaderTest, EveryTruncationOfAWritersFileEndsTheInputAtItsEnd) {
  BinaryTree<std::string> tree;
  tree_shapes::BuildWith(tree, Shape::kRandom, 12,
                         [](std::int32_t i) { return std::string(i, 'v'); });
  tree.auxList2 = new LinkedList;
  tree.auxList2->Prepend(4);
  const std::string bytes = StringBytes(tree);
  for (const Taking how : {Taking::kRead, Taking::kGet, Taking::kUnget}) {
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      std::istringstream in(bytes.substr(0, size));
      const std::int64_t live = alloc_hook::Live();
      // A cut can fall right behind a value. The unget way then has the whole string but not the
      // extra byte it asks for, and this must also be reported as the end of the input. The limit
      // of 100 is above the longest string, 11 bytes, so no value is refused for its length.
      try {
        (void)Read<std::string>(in, [how](std::istream& s) { return TakeString(s, how, 100); });
        ADD_FAILURE() << "read " << size << " bytes as a whole tree";
      } catch (const FormatError& e) {
        EXPECT_EQ(e.offset(), size) << e.what();
        EXPECT_NE(std::string(e.what()).find("the input ends inside"), std::string::npos)
            << e.what();
      }
      EXPECT_TRUE(in.fail() && in.eof()) << size;
      EXPECT_EQ(alloc_hook::Live(), live);
    }
  }
}

// The reader formats as `in` does: std::hex and a locale's digit grouping.
TEST(SerializeReaderTest, TheReadersStreamHasInsFlagsAndLocale) {
  struct Grouped : std::numpunct<char> {
    char do_thousands_sep() const override { return '\''; }
    // The grouping string holds sizes as char codes, so "\3" means groups of three digits.
    std::string do_grouping() const override { return "\3"; }
  };
  Tree tree;
  ASSERT_TRUE(tree.CreateRoot(0x1234567));
  ASSERT_TRUE(tree.InsertLeft(tree.root, 255));
  ASSERT_TRUE(tree.InsertRight(tree.root, 10));
  const auto writer = [](std::ostream& out, std::int32_t value) { out << value << ' '; };
  const auto reader = [](std::istream& in) -> std::optional<std::int32_t> {
    std::int32_t value = 0;
    // get() takes the space behind the number, which would otherwise be left in front of the
    // current position after the last value.
    if (!(in >> value) || in.get() != ' ') return std::nullopt;
    return value;
  };
  // The locale takes ownership of the facet and deletes it with its last copy, so there is no
  // delete here.
  const std::locale grouped(std::locale::classic(), new Grouped);
  for (const bool hex : {true, false}) {
    std::stringstream file;
    if (hex) {
      file << std::hex;
    } else {
      file.imbue(grouped);
    }
    Write(file, tree, writer);
    // 0x1234567 is 19088743 in decimal. A reader without std::hex would fail on "ff", and one
    // without the facet would stop at the first separator, so the read below succeeds only if the
    // reader's stream carries the settings over.
    EXPECT_NE(file.str().find(hex ? "1234567 ff a " : "19'088'743 255 10 "), std::string::npos);
    ExpectSameState(Read<std::int32_t>(file, reader), tree);
  }
}

// Serves `bytes` with no buffer of its own, so that every byte is asked
// for, and throws when byte `throw_at` is.
class FailingDevice : public std::streambuf {
 public:
  FailingDevice(std::string bytes, std::size_t throw_at)
      : bytes_(std::move(bytes)), throw_at_(throw_at) {}

 protected:
  // Returns the byte at `at_` without moving on. No get area is ever set, so the stream buffer
  // comes back here for every look at a byte.
  int_type underflow() override {
    if (at_ == bytes_.size()) return traits_type::eof();
    if (at_ == throw_at_) throw std::runtime_error("device gone");
    return traits_type::to_int_type(bytes_[at_]);
  }
  // Takes a byte: the same as underflow, then one step on. An exception leaves `at_` where it was.
  int_type uflow() override {
    const int_type c = underflow();
    if (!traits_type::eq_int_type(c, traits_type::eof())) ++at_;
    return c;
  }
  std::streamsize xsgetn(char* to, std::streamsize n) override {
    const std::size_t take = std::min(static_cast<std::size_t>(n), bytes_.size() - at_);
    // Throws when the failing byte is among the `take` bytes from `at_` on. At 10 with 4 to take,
    // bytes 10 to 13 are asked for, so a `throw_at_` of 12 throws and one of 14 does not. It comes
    // before the copy, so nothing is delivered and `at_` stays.
    if (at_ <= throw_at_ && throw_at_ < at_ + take) throw std::runtime_error("device gone");
    bytes_.copy(to, take, at_);
    at_ += take;
    return static_cast<std::streamsize>(take);
  }
  // Without a get area both unget() and putback() end up here. Going back is one step on `at_`,
  // and impossible at the first byte. unget() passes eof as `c`, and returning that would mean
  // failure, so another value goes back for it.
  int_type pbackfail(int_type c) override {
    if (at_ == 0) return traits_type::eof();
    --at_;
    return traits_type::eq_int_type(c, traits_type::eof()) ? traits_type::not_eof(c) : c;
  }

 private:
  std::string bytes_;
  std::size_t throw_at_;
  std::size_t at_ = 0;
};

// Whatever byte the device fails at, inside a reader or not, and whatever
// `in`'s exception mask: its own exception passes out (never a FormatError),
// `in` is left failed with badbit, and nothing leaks.
TEST(SerializeStreamErrorTest, ADeviceThatThrowsAtAnyBytePassesItsExceptionOut) {
  Tree ints;
  tree_shapes::Build(ints, Shape::kRandom, 7);
  ints.auxList1 = new LinkedList;
  ints.auxList1->Prepend(5);
  BinaryTree<std::string> strings;
  tree_shapes::BuildWith(strings, Shape::kComplete, 5,
                         [](std::int32_t i) { return std::string(i, 's'); });
  // The reads differ in value type and reader, so each is wrapped in a function of the stream, and
  // one loop can run them all.
  struct Case {
    std::string bytes;
    std::function<void(std::istream&)> read;
  };
  const Case cases[] = {
      {Bytes(ints), [](std::istream& in) { (void)Read<std::int32_t>(in); }},
      {StringBytes(strings), [](std::istream& in) { (void)Read<std::string>(in, ReadString); }},
      {StringBytes(strings),
       [](std::istream& in) {
         (void)Read<std::string>(
             in, [](std::istream& s) { return TakeString(s, Taking::kUnget, 100); });
       }},
  };
  for (const Case& c : cases) {
    for (std::size_t at = 0; at < c.bytes.size(); ++at) {
      // With an empty mask a stream keeps an exception from its buffer to itself and sets badbit;
      // with badbit in the mask it passes the exception on. The caller of Read must see the
      // device's exception in both cases.
      for (const std::ios::iostate mask : {std::ios::goodbit, std::ios::badbit}) {
        FailingDevice device(c.bytes, at);
        std::istream in(&device);
        in.exceptions(mask);
        const std::int64_t live = alloc_hook::Live();
        try {
          c.read(in);
          ADD_FAILURE() << "no exception at byte " << at;
        } catch (const FormatError& e) {
          ADD_FAILURE() << e.what() << " for the device's exception at byte " << at;
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "device gone");
        }
        EXPECT_TRUE(in.bad() && in.fail()) << "byte " << at;
        EXPECT_EQ(alloc_hook::Live(), live);
      }
    }
  }
}

// ---- Memory bounded by the input ---------------------------------------------------------------

TEST(SerializeMemoryTest, AHugeCountCostsOnlyWhatTheInputHolds) {
  using Counting = test_allocators::CountingAllocator<std::int32_t, test_allocators::PropagateNone>;
  struct Case {
    std::string bytes;
    std::int64_t max_heap_bytes;  // scratch memory read from the global heap
    std::int64_t max_nodes;
  };
  const std::uint32_t kMax = 0x7FFFFFFF;
  // A chain to the left: every shape byte 0x55.
  const Case cases[] = {
      {Header(3, 4, kMax) + std::string(9, '\x55'), 1024, 0},
      {Header(3, 4, kMax) + std::string(100000, '\x55'), 3 * 100000 + 1024, 0},
      // The shape of 400 000 nodes in full, then 1000 values: at most those
      // nodes are made.
      {Header(3, 4, 400000) + std::string(99999, '\x55') + "\x15" + std::string(4000, '\7'),
       3 * 100000 + 64 * 1024, 1000},
  };
  for (const Case& c : cases) {
    test_allocators::Ledger ledger;
    std::istringstream in(c.bytes);
    const std::int64_t bytes_before = alloc_hook::BytesMade();
    try {
      (void)Read<std::int32_t, Counting>(in, Counting(ledger));
      ADD_FAILURE() << "no FormatError";
    } catch (const FormatError& e) {
      // The largest count there is, refused only for the bytes missing.
      EXPECT_NE(std::string(e.what()).find("the input ends inside"), std::string::npos) << e.what();
    }
    EXPECT_LE(alloc_hook::BytesMade() - bytes_before, c.max_heap_bytes);
    EXPECT_LE(ledger.Made(), c.max_nodes);
    EXPECT_EQ(ledger.Live(), 0);
  }
}

TEST(SerializeMemoryTest, AHugeListOrStringCostsOnlyWhatTheInputHolds) {
  // The item count claims 4294967280 items, and 400 bytes hold 100 of them. Reserving or making
  // entries by the count would go far over the limit checked below.
  const std::string list =
      Header(3, 4, 0) + kNone + "\x01" + Le(0, 8) + Le(0xFFFFFFF0, 4) + std::string(400, '\1');
  std::istringstream in(list);
  const std::int64_t made = alloc_hook::Made();
  EXPECT_THROW((void)Read<std::int32_t>(in), FormatError);
  EXPECT_LE(alloc_hook::Made() - made, 100 + 10)
      << "one entry per item read, the list and the error's message";
}

// ---- Allocation failure ------------------------------------------------------------------------

// Read with its k-th allocation failing, for k = 0, 1, ...: std::bad_alloc
// (never a FormatError), nothing leaked, until a read completes.
TEST(SerializeOutOfMemoryTest, EachFailurePassesBadAllocAndLeaksNothing) {
  BinaryTree<std::string> tree;
  tree_shapes::BuildWith(tree, Shape::kRandom, 6,
                         [](std::int32_t i) { return std::string(50 + i, 'v'); });
  tree.auxList1 = new LinkedList;
  tree.auxList1->Prepend(1);
  tree.auxList1->Prepend(2);
  tree.auxList3 = new LinkedList;
  const std::string bytes = StringBytes(tree);
  for (int k = 0;; ++k) {
    // Bounds the loop, which ends only when a read completes.
    ASSERT_LT(k, 200) << "the read never completed";
    std::istringstream in(bytes);
    const std::int64_t live = alloc_hook::Live();
    bool threw = false;
    bool reached = false;
    alloc_hook::FailAfter(k);
    try {
      const BinaryTree<std::string> read = Read<std::string>(in, ReadString);
      // Looked at as soon as Read returns. Failures are switched off before the comparison, since
      // ExpectSameState builds strings and its allocations could otherwise be the ones to fail.
      reached = !alloc_hook::FailureArmed();
      alloc_hook::NeverFail();
      ExpectSameState(read, tree);
    } catch (const std::bad_alloc&) {
      threw = true;
      reached = !alloc_hook::FailureArmed();
    }
    // Needed on the path through the handler as well: the checks that follow may allocate, and
    // must not meet an armed failure.
    alloc_hook::NeverFail();
    EXPECT_EQ(alloc_hook::Live(), live) << "k = " << k;
    if (!threw) {
      EXPECT_FALSE(reached) << "k = " << k;
      // The k of the first complete read tells how many allocations came before it. A count below
      // 15 would mean that some of the nodes, strings or list parts were never put to the test.
      EXPECT_GE(k, 6 * 2 + 3) << "nodes, strings, list entries and lists all allocate";
      break;
    }
    EXPECT_TRUE(reached);
  }
}

// ---- Write's failures --------------------------------------------------------------------------

// Takes `room` bytes, then refuses.
class ShortBuffer : public std::streambuf {
 public:
  explicit ShortBuffer(std::size_t room) : room_(room) {}
  std::string taken;

 protected:
  // Takes one character when there is room. There is no put area, so single characters come here
  // and blocks go to xsputn.
  int_type overflow(int_type c) override {
    if (taken.size() >= room_ || traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::eof();
    }
    taken += traits_type::to_char_type(c);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    // `taken` never grows beyond `room_`, so the subtraction cannot wrap. Returning fewer than `n`
    // bytes makes the stream set badbit.
    const auto take = std::min<std::size_t>(static_cast<std::size_t>(n), room_ - taken.size());
    taken.append(s, take);
    return static_cast<std::streamsize>(take);
  }

 private:
  std::size_t room_;
};

TEST(SerializeWriteTest, FailureShowsInTheStreamState) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kComplete, 2000);
  const std::string bytes = Bytes(tree);
  // The file has 11 + 500 + 8000 + 4 + 3 = 8518 bytes and goes out in blocks of 4096. Rooms 0 and
  // 5 end in the first block, 5000 in the second, and one byte less than the whole in the last. In
  // each case the buffer must hold an exact prefix of the file.
  for (const std::size_t room :
       {std::size_t{0}, std::size_t{5}, std::size_t{5000}, bytes.size() - 1}) {
    ShortBuffer buffer(room);
    std::ostream out(&buffer);
    EXPECT_EQ(&Write(out, tree), &out);
    EXPECT_TRUE(out.bad()) << room;
    EXPECT_EQ(buffer.taken, bytes.substr(0, room));
  }
  ShortBuffer exact(bytes.size());
  std::ostream out(&exact);
  Write(out, tree);
  EXPECT_TRUE(out.good());

  // A stream that has already failed must get nothing, not even the header.
  std::ostringstream failed;
  failed.setstate(std::ios::failbit);
  Write(failed, tree);
  EXPECT_EQ(failed.str(), "");
}

TEST(SerializeWriteTest, AWritersFailureOrExceptionStopsTheWrite) {
  BinaryTree<std::string> tree;
  EXPECT_TRUE(tree.CreateRoot("a"));
  EXPECT_TRUE(tree.InsertLeft(tree.root, "b"));
  std::ostringstream refused;
  int calls = 0;
  Write(refused, tree, [&](std::ostream& out, const std::string&) {
    ++calls;
    out.setstate(std::ios::failbit);
  });
  // The stream failed in the first call, so the writer is not called for the second node.
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(refused.fail());

  auto throwing = [](std::ostream&, const std::string&) { throw std::logic_error("writer"); };
  std::ostringstream swallowed;
  // As with the standard output operators, an exception inside the write sets badbit and stays in
  // the stream unless the mask holds badbit. In that case, tested next, the writer's own exception
  // is thrown on and not std::ios_base::failure.
  EXPECT_NO_THROW(Write(swallowed, tree, throwing));
  EXPECT_TRUE(swallowed.bad());
  std::ostringstream rethrown;
  rethrown.exceptions(std::ios::badbit);
  EXPECT_THROW(Write(rethrown, tree, throwing), std::logic_error);
  EXPECT_TRUE(rethrown.bad());
}

// ---- The file of the 32-bit Windows build ------------------------------------------------------

std::string SavedFile() {
  // Binary mode keeps Windows from translating line ends, which would change any such byte of the
  // saved trees. The macro is a string literal, so the path is joined at compile time.
  std::ifstream in(BINARY_TREE_TEST_DATA "/saved_trees.bin", std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot open " << BINARY_TREE_TEST_DATA "/saved_trees.bin";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SavedFileTest, ThisBuildWritesTheSameBytes) {
  std::ostringstream out;
  saved_trees::WriteAll(out);
  EXPECT_EQ(out.str(), SavedFile());
}

TEST(SavedFileTest, ThisBuildReadsEveryTreeAndWritesItBack) {
  // One stream holds all the trees, so each Read must stop exactly where the next tree begins.
  // ForEach visits them in the order of the file, and `again` gathers them as they are written
  // back.
  std::istringstream in(SavedFile());
  std::ostringstream again;
  saved_trees::ForEach(
      [&](const auto& expected) {
        using T = typename std::decay_t<decltype(expected)>::value_type;
        const BinaryTree<T> read = Read<T>(in);
        EXPECT_EQ(read.count, expected.count);
        auto e = PreOrder(expected).begin();
        for (const auto& node : PreOrder(read)) {
          // Values are compared by their bits, because the trees of floating-point values hold a
          // NaN, which is unequal to itself.
          EXPECT_TRUE(SameBits(node.value, e->value));
          ++e;
        }
        EXPECT_EQ(IndexOf(read, read.current), IndexOf(expected, expected.current));
        EXPECT_EQ(DescribeList(read.auxList1), DescribeList(expected.auxList1));
        EXPECT_EQ(DescribeList(read.auxList3), DescribeList(expected.auxList3));
        Write(again, read);
      },
      [&](const auto& expected) {
        const BinaryTree<std::string> read = Read<std::string>(in, ReadString);
        ExpectSameState(read, expected);
        Write(again, read, saved_trees::WriteString);
      },
      [&](const auto* top) {
        const Tree read = Read<std::int32_t>(in);
        // `top` is a node inside another tree, so there is no tree to compare with. The
        // descriptions of the two subtrees are compared instead.
        EXPECT_EQ(tree_shapes::Describe(read.root), tree_shapes::Describe(top));
        Write(again, read);
      });
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof()) << "bytes left after the last tree";
  EXPECT_EQ(again.str(), SavedFile());
}

// long and wchar_t differ in width between platforms: a file of 4-byte long
// values read as an 8-byte long is refused by name, never misread.
TEST(SavedFileTest, AWidthOfAnotherPlatformIsAClearError) {
  std::istringstream in(SavedFile());
  (void)Read<std::int32_t>(in);  // the first tree
  const std::streamoff at = in.tellg();
  if constexpr (sizeof(long) == 8) {
    try {
      (void)Read<long>(in);
      ADD_FAILURE() << "8-byte long read a file of 4-byte values";
    } catch (const FormatError& e) {
      // Offsets count from where this Read began and not from the start of the stream: this is the
      // second tree, yet its width byte is reported at 6.
      EXPECT_EQ(e.offset(), 6U);
      EXPECT_NE(std::string(e.what()).find("signed integers of 4 bytes; this tree's type reads "
                                           "signed integers of 8 bytes"),
                std::string::npos);
    }
  } else {
    // Where long has 4 bytes the tree reads as it was saved, a chain of five nodes.
    EXPECT_EQ(Read<long>(in).count, 5);
  }
  // The refused read left failbit set, and seekg does nothing on a failed stream, so the state is
  // cleared first. The same tree then reads as std::int32_t, which has the kind and width in its
  // header.
  in.clear();
  in.seekg(at);
  EXPECT_EQ(Read<std::int32_t>(in).count, 5);
}

// ---- Depth ------------------------------------------------------------------------------------

class DeepSerializeTest : public testing::TestWithParam<Shape> {};

// Ten million nodes in a chain: written and read on a 256 KiB stack, which
// any recursion over the depth would overflow.
TEST_P(DeepSerializeTest, ChainWritesAndReadsOnASmallStack) {
  // Built before the small stack is entered, since the limit is meant for Write, Read, the
  // comparison and the destruction of the tree read. The file comes to about 42.5 million bytes.
  Tree tree;
  tree_shapes::Build(tree, GetParam(), 10'000'000);
  const std::int64_t live = alloc_hook::Live();
  bool same = false;
  bool same_bytes = false;
  // The results go out through the two flags, and the expectations run after Run has returned.
  // `read` is local to the function passed in, so its ten million nodes are also destroyed on the
  // small stack.
  small_stack::Run([&] {
    std::stringstream io;
    Write(io, tree);
    const std::string bytes = io.str();
    const Tree read = Read<std::int32_t>(io);
    same = read == tree && read.count == tree.count &&
           IndexOf(read, read.current) == IndexOf(tree, tree.current);
    std::ostringstream again;
    Write(again, read);
    same_bytes = again.str() == bytes;
  });
  EXPECT_TRUE(same);
  EXPECT_TRUE(same_bytes);
  EXPECT_EQ(alloc_hook::Live(), live);
}

// In these shapes the depth grows with the number of nodes.
INSTANTIATE_TEST_SUITE_P(Chains, DeepSerializeTest,
                         testing::Values(Shape::kLeftChain, Shape::kRightChain, Shape::kZigZag),
                         [](const testing::TestParamInfo<Shape>& info) {
                           return tree_shapes::Name(info.param);
                         });

}  // namespace
