// The fuzz targets of the text readers, one per reader: this file built with
// TEXT_FUZZ_FORM 0 (ReadText, the bracket form), 1 (ReadLevelOrder) or 2
// (ReadJson). The input is read as a tree of int32, of double and of
// std::string in turn. A read either throws FormatError (an offset inside
// what it took, the stream failed, nothing left allocated) or gives a tree
// that passes Verify(), that the matching writer writes and the reader
// reads back equal, and whose text is the same when written again; the
// bracket form is canonical, so there the text is exactly what was taken.
// Memory allocated stays in proportion to the input.
#include <binary_tree/binary_tree.h>
#include <binary_tree/level_order_text.h>
#include <binary_tree/text.h>
#if TEXT_FUZZ_FORM == 2
#include <binary_tree/json.h>
#endif

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <type_traits>

#include "alloc_hook.h"

namespace {

using binary_tree::BinaryTree;
using binary_tree::FormatError;

[[noreturn]] void Fail(int line, const char* what) {
  std::fprintf(stderr, "text_fuzzer.cpp:%d: check failed: %s\n", line, what);
  std::fflush(stderr);
  __builtin_trap();
}
#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : Fail(__LINE__, #condition))

// A read-only stream buffer over the bytes as they are. Owns nothing.
class Bytes : public std::streambuf {
 public:
  Bytes(const char* data, std::size_t size) {
    char* begin =
        const_cast<char*>(data);  // NOLINT(cppcoreguidelines-pro-type-const-cast): read only
    setg(begin, begin, begin + size);
  }
  std::size_t Taken() const { return static_cast<std::size_t>(gptr() - eback()); }
};

// Bytes allocated per input byte at most: a level-order item of two bytes
// makes a node (up to 56 bytes for std::string) and a queue entry in
// vectors that double; JSON out of the usual key order is gathered as a DOM.
constexpr std::int64_t kBytesPerInputByte = 128;
constexpr std::int64_t kFixedBytes = std::int64_t{64} * 1024;

template <typename T>
BinaryTree<T> ReadIt(std::istream& in) {
#if TEXT_FUZZ_FORM == 0
  return binary_tree::ReadText<T>(in);
#elif TEXT_FUZZ_FORM == 1
  return binary_tree::ReadLevelOrder<T>(in);
#else
  return binary_tree::ReadJson<T>(in);
#endif
}

template <typename T>
std::string WriteIt(const BinaryTree<T>& tree) {
  std::ostringstream out;
#if TEXT_FUZZ_FORM == 0
  binary_tree::WriteText(out, tree);
#elif TEXT_FUZZ_FORM == 1
  binary_tree::WriteLevelOrder(out, tree);
#else
  binary_tree::WriteJson(out, tree);
#endif
  FUZZ_CHECK(out.good());
  return out.str();
}

// NaN never equals itself: such trees are compared by their text alone.
template <typename T>
bool HasNan(const BinaryTree<T>& tree) {
  if constexpr (std::is_floating_point_v<T>) {
    for (const auto& node : binary_tree::PreOrder(tree)) {
      if (std::isnan(node.value)) return true;
    }
  }
  (void)tree;
  return false;
}

template <typename T>
void Check(const char* data, std::size_t size) {
  Bytes buffer(data, size);
  std::istream in(&buffer);
  const std::int64_t live = alloc_hook::Live();
  const std::int64_t bytes_before = alloc_hook::BytesMade();
  std::optional<BinaryTree<T>> tree;
  try {
    tree.emplace(ReadIt<T>(in));
  } catch (const FormatError& e) {
    FUZZ_CHECK(e.offset() <= buffer.Taken());
    FUZZ_CHECK(in.fail());
  }
  FUZZ_CHECK(alloc_hook::BytesMade() - bytes_before <=
             kBytesPerInputByte * static_cast<std::int64_t>(size) + kFixedBytes);
  if (!tree.has_value()) {
    FUZZ_CHECK(alloc_hook::Live() == live);
    return;
  }
  FUZZ_CHECK(!in.fail());
  FUZZ_CHECK(tree->Verify());
  const std::string text = WriteIt(*tree);
#if TEXT_FUZZ_FORM == 0
  // Integers have one spelling; floating-point values and escapes in
  // strings have several.
  if constexpr (std::is_integral_v<T>) FUZZ_CHECK(text == std::string(data, buffer.Taken()));
#endif
  std::istringstream again(text);
  const BinaryTree<T> reread = ReadIt<T>(again);
  FUZZ_CHECK(HasNan(*tree) || reread == *tree);
  FUZZ_CHECK(reread.count == tree->count);
  FUZZ_CHECK(WriteIt(reread) == text);
  FUZZ_CHECK(again.get() == std::char_traits<char>::eof());
  tree.reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(data[i]);
  Check<std::int32_t>(bytes.get(), size);
  Check<double>(bytes.get(), size);
  Check<std::string>(bytes.get(), size);
  return 0;
}
