// The trees of tests/data/saved_trees.bin, a file the 32-bit Windows build
// wrote (tests/write_saved_trees.cpp): one tree of every value kind, with
// `current` and lists, written one after another. A build on any platform
// must read it and write the same bytes back. Also a string writer and
// reader pair for the tests and the fuzz target.
#ifndef TESTS_SAVED_TREES_H_
#define TESTS_SAVED_TREES_H_

#include <binary_tree/binary_tree.h>
#include <binary_tree/serialize.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>

#include "tree_shapes.h"

namespace saved_trees {

using tree_shapes::Shape;

// A string as its length (4 bytes, little-endian) and its bytes.
inline void WriteString(std::ostream& out, const std::string& value) {
  const auto size = static_cast<std::uint32_t>(value.size());
  const char length[4] = {static_cast<char>(size), static_cast<char>(size >> 8),
                          static_cast<char>(size >> 16), static_cast<char>(size >> 24)};
  out.write(length, 4);
  out.write(value.data(), static_cast<std::streamsize>(value.size()));
}

// Refuses a string that ends early or is longer than `limit`; the bytes are
// taken in blocks, so a length that the input does not hold costs nothing.
inline std::optional<std::string> ReadString(std::istream& in, std::uint32_t limit = 1 << 20) {
  unsigned char length[4];
  if (!in.read(reinterpret_cast<char*>(length), 4)) return std::nullopt;
  const std::uint32_t size =
      length[0] | length[1] << 8 | length[2] << 16 | static_cast<std::uint32_t>(length[3]) << 24;
  if (size > limit) return std::nullopt;
  std::string value;
  while (value.size() < size) {
    char block[256];
    const std::size_t take = std::min<std::size_t>(sizeof block, size - value.size());
    if (!in.read(block, static_cast<std::streamsize>(take))) return std::nullopt;
    value.append(block, take);
  }
  return value;
}

// The 4-byte integer and 2-byte character types of the Windows build, where
// long and wchar_t have those widths; elsewhere the fixed-width types that
// read the same bytes.
using Long4 = std::conditional_t<sizeof(long) == 4, long, std::int32_t>;
using Wide2 = std::conditional_t<sizeof(wchar_t) == 2, wchar_t, char16_t>;

// A tree of `shape` and `n` nodes whose i-th node holds value(i), with
// `current` on the node at pre-order index `mark` (none for -1).
template <typename T, typename Value>
binary_tree::BinaryTree<T> Make(Shape shape, std::int32_t n, Value value, std::int32_t mark) {
  binary_tree::BinaryTree<T> tree;
  typename binary_tree::BinaryTree<T>::Node* marked = nullptr;
  tree_shapes::BuildWith(tree, shape, n, [&](std::int32_t i) { return static_cast<T>(value(i)); });
  for (auto& node : PreOrder(tree)) {
    if (mark-- == 0) marked = &node;
  }
  tree.current = marked;
  return tree;
}

// The int32 tree with its lists: list 1 with three items and a cursor on
// the second, list 2 absent, list 3 present and empty.
inline binary_tree::BinaryTree<std::int32_t> Int32Tree() {
  auto tree = Make<std::int32_t>(
      Shape::kComplete, 20, [](std::int32_t i) { return i * 0x01020304 - 7; }, 7);
  tree.auxList1 = new binary_tree::LinkedList;
  tree.auxList1->Prepend(7);
  tree.auxList1->Prepend(-1);
  tree.auxList1->Prepend(std::numeric_limits<std::int32_t>::min());
  tree.auxList1->current = tree.auxList1->head->next;
  tree.auxList1->extra1 = -5;
  tree.auxList1->extra2 = 0x7FFFFFFF;
  tree.auxList3 = new binary_tree::LinkedList;
  return tree;
}

inline double Special(std::int32_t i) {
  const double values[] = {0.0,
                           -0.0,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           1.0 / 3};
  return values[i % 8];
}

// Every tree of the file, in order: put(tree) for a tree of arithmetic
// values, put_written(tree) for the string tree, put_subtree(top) for the
// subtree written last.
template <typename Put, typename PutWritten, typename PutSubtree>
void ForEach(Put put, PutWritten put_written, PutSubtree put_subtree) {
  const auto int32_tree = Int32Tree();
  put(int32_tree);
  put(Make<Long4>(
      Shape::kLeftChain, 5, [](std::int32_t i) { return -i * 1000003; }, 4));
  put(Make<double>(Shape::kRightChain, 8, Special, 0));
  put(Make<float>(Shape::kZigZag, 8, Special, 3));
  put(Make<bool>(
      Shape::kZigZag, 9, [](std::int32_t i) { return i % 3 == 0; }, 8));
  put(Make<char>(
      Shape::kRandom, 256, [](std::int32_t i) { return static_cast<char>(i); }, 100));
  put(Make<Wide2>(
      Shape::kComplete, 7, [](std::int32_t i) { return 0xFFF0 + i; }, -1));
  put(Make<char32_t>(
      Shape::kOne, 1, [](std::int32_t) { return 0x10FFFF; }, 0));
  put(Make<std::uint64_t>(
      Shape::kRandom, 30, [](std::int32_t i) { return 0xFEDCBA9876543210ULL >> i; }, 29));
  put(Make<std::int64_t>(
      Shape::kLeftChain, 3, [](std::int32_t i) { return -(std::int64_t{1} << (62 - i)); }, 1));
  put(Make<std::int16_t>(
      Shape::kComplete, 3, [](std::int32_t i) { return -32768 + i; }, 2));
  put(Make<std::uint16_t>(
      Shape::kOne, 1, [](std::int32_t) { return 0xBEEF; }, -1));
  put(Make<std::int8_t>(
      Shape::kRightChain, 4, [](std::int32_t i) { return -128 + 85 * i; }, 0));
  put(Make<std::uint8_t>(
      Shape::kEmpty, 0, [](std::int32_t) { return 0; }, -1));
  put_written(Make<std::string>(
      Shape::kRandom, 5,
      [](std::int32_t i) {
        const std::string values[] = {"", "a", "binary", std::string("nul\0inside", 10),
                                      "gr\xc3\xbc\xc3\x9f"};
        return values[i];
      },
      2));
  put_subtree(int32_tree.root->left);
}

// All of the file's bytes, as this build writes them.
inline void WriteAll(std::ostream& out) {
  ForEach([&](const auto& tree) { binary_tree::Write(out, tree); },
          [&](const auto& tree) { binary_tree::Write(out, tree, WriteString); },
          [&](const auto* top) { binary_tree::Write(out, top); });
}

}  // namespace saved_trees

#endif  // TESTS_SAVED_TREES_H_
