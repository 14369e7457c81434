// The fuzz target of Read: the input is a file, read as a tree of several
// value types in turn, strings by two readers (one taking blocks with
// read(), one a byte at a time with get() that peeks past each value with
// get() and unget()). A read either throws FormatError (with an offset
// inside the input, the stream failed but not bad, eofbit exactly when the
// error says the input ends, and then at its end; nothing left allocated)
// or gives a
// tree that passes Verify() and that Write turns back into exactly the bytes
// Read took: the format is canonical. The bytes sit in a buffer of exactly
// their size, so a read past the end is an overflow the sanitizers report,
// and the memory a read allocates must stay in proportion to the input.
#include <binary_tree/binary_tree.h>
#include <binary_tree/serialize.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>

#include "alloc_hook.h"
#include "saved_trees.h"

namespace {

using binary_tree::BinaryTree;
using binary_tree::FormatError;

[[noreturn]] void Fail(int line, const char* what) {
  std::fprintf(stderr, "read_fuzzer.cpp:%d: check failed: %s\n", line, what);
  std::fflush(stderr);
  __builtin_trap();
}
#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : Fail(__LINE__, #condition))

// A read-only stream buffer over the bytes as they are, with nothing after
// them. Owns nothing.
class Bytes : public std::streambuf {
 public:
  Bytes(const char* data, std::size_t size) {
    char* begin =
        const_cast<char*>(data);  // NOLINT(cppcoreguidelines-pro-type-const-cast): read only
    setg(begin, begin, begin + size);
  }
  std::size_t Taken() const { return static_cast<std::size_t>(gptr() - eback()); }
};

// Bytes allocated for each input byte at most: a 4-byte value makes a node
// of up to 56 bytes (a std::string node), a 4-byte list item an entry of
// 16, and the scratch lists grow by doubling.
constexpr std::int64_t kBytesPerInputByte = 64;
constexpr std::int64_t kFixedBytes = std::int64_t{16} * 1024;

template <typename T, typename ReadIt, typename WriteIt>
void Check(const char* data, std::size_t size, ReadIt read_it, WriteIt write_it) {
  Bytes buffer(data, size);
  std::istream in(&buffer);
  const std::int64_t live = alloc_hook::Live();
  const std::int64_t bytes_before = alloc_hook::BytesMade();
  std::optional<BinaryTree<T>> tree;
  try {
    tree.emplace(read_it(in));
  } catch (const FormatError& e) {
    FUZZ_CHECK(e.offset() <= buffer.Taken());
    FUZZ_CHECK(in.fail() && !in.bad());
    const bool ended = std::strstr(e.what(), "the input ends inside") != nullptr;
    FUZZ_CHECK(ended == in.eof());
    if (ended) FUZZ_CHECK(e.offset() == size && buffer.Taken() == size);
  }
  FUZZ_CHECK(alloc_hook::BytesMade() - bytes_before <=
             kBytesPerInputByte * static_cast<std::int64_t>(size) + kFixedBytes);
  if (!tree.has_value()) {
    // Nothing of a refused input is kept (the error, with its message, is
    // gone too).
    FUZZ_CHECK(alloc_hook::Live() == live);
    return;
  }
  FUZZ_CHECK(!in.fail());
  FUZZ_CHECK(tree->Verify());
  const std::size_t taken = buffer.Taken();
  {
    std::ostringstream out;
    write_it(out, *tree);
    FUZZ_CHECK(out.good());
    FUZZ_CHECK(out.str() == std::string(data, taken));
  }
  tree.reset();
  FUZZ_CHECK(alloc_hook::Live() == live);
}

// saved_trees::ReadString's strings, taken a byte at a time with get(),
// then one more byte taken and given back with unget(): a reader's offsets
// must count exactly what it keeps.
std::optional<std::string> TakeStringByBytes(std::istream& in, std::uint32_t limit) {
  using Traits = std::istream::traits_type;
  std::uint32_t size = 0;
  for (int i = 0; i < 4; ++i) {
    const std::istream::int_type c = in.get();
    if (Traits::eq_int_type(c, Traits::eof())) return std::nullopt;
    size |= static_cast<std::uint32_t>(Traits::to_char_type(c) & 0xFF) << (8 * i);
  }
  if (size > limit) return std::nullopt;
  std::string value;
  while (value.size() < size) {
    const std::istream::int_type c = in.get();
    if (Traits::eq_int_type(c, Traits::eof())) return std::nullopt;
    value += Traits::to_char_type(c);
  }
  // A whole file always has bytes after a value.
  if (Traits::eq_int_type(in.get(), Traits::eof()) || !in.unget()) return std::nullopt;
  return value;
}

template <typename T>
void CheckArithmetic(const char* data, std::size_t size) {
  Check<T>(
      data, size, [](std::istream& in) { return binary_tree::Read<T>(in); },
      [](std::ostream& out, const BinaryTree<T>& tree) { binary_tree::Write(out, tree); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy: a byte read past the end is outside the block.
  const std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(data[i]);
  const char* const begin = bytes.get();
  CheckArithmetic<std::int32_t>(begin, size);
  CheckArithmetic<bool>(begin, size);
  CheckArithmetic<double>(begin, size);
  CheckArithmetic<std::uint8_t>(begin, size);
  Check<std::string>(
      begin, size,
      [](std::istream& in) {
        return binary_tree::Read<std::string>(
            in, [](std::istream& s) { return saved_trees::ReadString(s, 4096); });
      },
      [](std::ostream& out, const BinaryTree<std::string>& tree) {
        binary_tree::Write(out, tree, saved_trees::WriteString);
      });
  Check<std::string>(
      begin, size,
      [](std::istream& in) {
        return binary_tree::Read<std::string>(
            in, [](std::istream& s) { return TakeStringByBytes(s, 4096); });
      },
      [](std::ostream& out, const BinaryTree<std::string>& tree) {
        binary_tree::Write(out, tree, saved_trees::WriteString);
      });
  return 0;
}
