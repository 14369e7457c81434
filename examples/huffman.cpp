// Huffman coding with binary_tree, as a file compressor:
//
//   huffman compress IN OUT     the code tree (saved with Write), the
//                               length and CRC-32 of IN, then the code bits
//   huffman decompress IN OUT   reads them back
//
// IN or OUT `-` is standard input or output. The code tree is built
// bottom-up from the byte frequencies by grafting trees under new roots.
//
// Memory stays bounded whatever the size of the input: compress reads its
// input twice, once to count the bytes and once to code them (standard
// input, or any input that is not a regular file, is copied to a temporary
// file on the first pass), and decompress decodes as the bits arrive. An
// output file is written under a temporary name beside it and renamed once
// complete, so a failure leaves no output file (and an existing one as it
// was); standard output may have received part of the output by then.
//
// Exit status 1 for usage and I/O errors (an input or output that cannot be
// opened, read or written, or the input as the output), each reported with
// the path and the C library's reason; 2 for a compressed file that is
// corrupt or cut short, reported with a clear message, never a crash or a
// silently wrong result: a changed code bit can still decode, to other
// bytes, so decompress also checks that the code bits end exactly after the
// stored length and that the bytes have the stored CRC-32.
#include <binary_tree/binary_tree.h>
#include <binary_tree/serialize.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

struct Symbol {
  std::uint64_t weight;
  int byte;  // -1 for an inner node
};
using Tree = binary_tree::BinaryTree<Symbol>;
using Node = Tree::Node;

// A compressed file that cannot be decoded.
struct Corrupt : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An input or output that cannot be used; what() names it and says why.
struct IoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The byte frequencies, length and CRC-32 of an input.
struct Census {
  std::array<std::uint64_t, 256> weights{};
  std::uint64_t length = 0;
  std::uint32_t crc = 0;
};

// Merges the two lightest trees of the forest under a new root until one
// tree is left. Each tree is moved into its new parent: no node is copied.
// No bytes give an empty tree.
Tree BuildCodeTree(const std::array<std::uint64_t, 256>& weights) {
  std::vector<Tree> forest;
  for (int byte = 0; byte < 256; ++byte) {
    if (weights[byte] == 0) continue;
    static_cast<void>(forest.emplace_back().EmplaceRoot(Symbol{weights[byte], byte}));  // the leaf
  }
  if (forest.empty()) return Tree();
  auto heavier = [](const Tree& a, const Tree& b) {
    return a.root->value.weight > b.root->value.weight;
  };
  std::make_heap(forest.begin(), forest.end(), heavier);
  auto pop_lightest = [&] {
    std::pop_heap(forest.begin(), forest.end(), heavier);
    Tree lightest = std::move(forest.back());
    forest.pop_back();
    return lightest;
  };
  while (forest.size() > 1) {
    Tree left = pop_lightest();
    Tree right = pop_lightest();
    Tree parent;
    Node* const top =
        parent.EmplaceRoot(Symbol{left.root->value.weight + right.root->value.weight, -1});
    // Neither graft is refused: both trees hold a root, with the default allocator.
    static_cast<void>(parent.AttachLeft(top, std::move(left)));
    static_cast<void>(parent.AttachRight(top, std::move(right)));
    forest.push_back(std::move(parent));
    std::push_heap(forest.begin(), forest.end(), heavier);
  }
  // The grafts leave `current` where they worked; the saved tree has none.
  Tree code = pop_lightest();
  code.current = nullptr;
  return code;
}

// A leaf's code is the path from the root: 0 for a left step, 1 for a right.
// A tree of one leaf (a text of one distinct symbol) gets the code "0".
std::string CodeOf(const Node* leaf) {
  std::string code;
  for (const Node* node = leaf; node->parent != nullptr; node = node->parent) {
    code += node == node->parent->left ? '0' : '1';
  }
  std::reverse(code.begin(), code.end());
  return code.empty() ? "0" : code;
}

// Only the byte of a symbol is saved (two bytes, little-endian, -1 for an
// inner node); the weights are needed to build the tree, not to decode.
void WriteSymbol(std::ostream& out, const Symbol& symbol) {
  const auto bits = static_cast<std::uint16_t>(symbol.byte);
  out.put(static_cast<char>(bits & 0xFF));
  out.put(static_cast<char>(bits >> 8));
}
std::optional<Symbol> ReadSymbol(std::istream& in) {
  unsigned char bytes[2];
  if (!in.read(reinterpret_cast<char*>(bytes), 2)) return std::nullopt;
  const auto byte = static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
  if (byte < -1 || byte > 255) return std::nullopt;
  return Symbol{0, byte};
}

// A code tree read from a file must be one that compress could have made:
// every inner node with two children, every leaf a byte, no byte twice, and
// no current node (the file's only field that decoding does not use, so
// nothing else would notice it changed).
void CheckCodeTree(const Tree& tree) {
  if (tree.current != nullptr) throw Corrupt("the code tree marks a current node; it has none");
  std::array<bool, 256> seen{};
  for (const Node& node : PreOrder(tree)) {
    const bool leaf = node.left == nullptr && node.right == nullptr;
    if (leaf != (node.value.byte >= 0)) throw Corrupt("the code tree has a malformed node");
    if (!leaf && (node.left == nullptr || node.right == nullptr)) {
      throw Corrupt("the code tree has an inner node with one child");
    }
    if (leaf && std::exchange(seen[static_cast<std::size_t>(node.value.byte)], true)) {
      throw Corrupt("the code tree holds a byte twice");
    }
  }
}

// CRC-32 as zlib, PNG and gzip compute it (reflected polynomial 0xEDB88320,
// initial value and final mask all ones), a byte at a time from a table.
// Crc32(Crc32(0, a), b) is the CRC-32 of a followed by b.
std::uint32_t Crc32(std::uint32_t crc, const char* bytes, std::size_t size) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc = table[(crc ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (crc >> 8);
  }
  return ~crc;
}

void PutLittleEndian(std::ostream& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i)));
}
std::uint64_t GetLittleEndian(std::istream& in, int bytes, const char* field) {
  unsigned char buffer[8];
  if (!in.read(reinterpret_cast<char*>(buffer), bytes)) {
    throw Corrupt(std::string("the file ends inside the ") + field);
  }
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | buffer[i];
  return value;
}

std::string Hex(std::uint32_t value) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
  return text;
}

std::string Bytes(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

// errno's reason, read right after the call that failed.
std::string Reason() {
  const int error = errno;
  return std::error_code(error, std::generic_category()).message();
}

constexpr std::size_t kBlock = 1 << 16;

// One input or output, a C library FILE seen as a stream buffer of its own
// (kBlock bytes; the FILE itself unbuffered). Owns the FILE unless it is
// standard input or output. A failed read or write is kept with its reason
// rather than thrown through the stream that was reading, which would take
// it for the end of a corrupt file: ThrowIfFailed() reports it.
//
// An output that is a regular file, or none yet, is written as
// "OUT.partial" (a number added if that exists) and renamed to OUT by
// Close(); if Close() is never reached the partial file is removed. Other
// outputs (devices, pipes) are written in place.
class File final : public std::streambuf {
 public:
  enum Mode { kRead, kWrite };

  File(const std::string& path, Mode mode) : name_(path), mode_(mode), buffer_(kBlock) {
    std::error_code ignored;  // a path that cannot be examined is opened as it is
    if (path == "-") {
      file_ = mode == kRead ? stdin : stdout;
      name_ = mode == kRead ? "standard input" : "standard output";
#ifdef _WIN32
      _setmode(_fileno(file_), _O_BINARY);
#endif
    } else if (mode == kRead) {
      file_ = std::fopen(path.c_str(), "rb");
    } else {
      std::string opened = path;
      if (!std::filesystem::exists(path, ignored) ||
          std::filesystem::is_regular_file(path, ignored)) {
        // Through a link to the file it names.
        const std::filesystem::path target = std::filesystem::weakly_canonical(path, ignored);
        target_ = ignored ? path : target.string();
        opened = target_ + ".partial";
        for (int n = 1; std::filesystem::exists(opened, ignored); ++n) {
          opened = target_ + ".partial" + std::to_string(n);
        }
        partial_ = opened;
      }
      file_ = std::fopen(opened.c_str(), "wb");
    }
    if (file_ == nullptr) throw IoError(path + ": cannot open: " + Reason());
    owned_ = path != "-";
    regular_ = owned_ && mode == kRead && std::filesystem::is_regular_file(path, ignored);
    Unbuffer();
  }

  // A temporary file, removed when closed, to write and then read back.
  File() : name_("a temporary file"), mode_(kRead), buffer_(kBlock), file_(std::tmpfile()) {
    if (file_ == nullptr) throw IoError("cannot create a temporary file: " + Reason());
    owned_ = true;
    Unbuffer();
  }

  File(const File&) = delete;
  File& operator=(const File&) = delete;

  ~File() override {
    if (owned_) std::fclose(file_);
    std::error_code ignored;  // nothing more to be done
    if (!partial_.empty()) std::filesystem::remove(partial_, ignored);
  }

  const std::string& name() const { return name_; }
  // Whether Rewind() can read the input again.
  bool regular() const { return regular_; }

  // Throws IoError if a read or write has failed.
  void ThrowIfFailed() const {
    if (!error_.empty()) {
      throw IoError(name_ + (mode_ == kRead ? ": cannot read: " : ": cannot write: ") + error_);
    }
  }

  // Writes `size` bytes around the stream buffer, to a file read back later.
  void WriteDirectly(const char* data, std::size_t size) {
    if (std::fwrite(data, 1, size, file_) != size) {
      throw IoError(name_ + ": cannot write: " + Reason());
    }
  }

  // Back to the start, to read the file again.
  void Rewind() {
    if (std::fseek(file_, 0, SEEK_SET) != 0) throw IoError(name_ + ": cannot read: " + Reason());
    setg(nullptr, nullptr, nullptr);
  }

  // Writes out what is buffered, closes, and gives the output its name.
  void Close() {
    if (sync() != 0) ThrowIfFailed();
    if (owned_) {
      owned_ = false;
      if (std::fclose(file_) != 0) error_ = Reason();
      ThrowIfFailed();
    }
    if (!partial_.empty()) {
      std::error_code error;
      std::filesystem::rename(partial_, target_, error);
      if (error) throw IoError(name_ + ": cannot write: " + error.message());
      partial_.clear();
    }
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (got == 0) {
      if (std::ferror(file_) != 0) Fail();
      return traits_type::eof();
    }
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(*gptr());
  }

  int_type overflow(int_type c) override {
    if (!Flush()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }

  int sync() override {
    if (mode_ == kRead) return 0;
    if (!Flush()) return -1;
    if (std::fflush(file_) != 0) {
      Fail();
      return -1;
    }
    return 0;
  }

 private:
  void Unbuffer() {
    std::setvbuf(file_, nullptr, _IONBF, 0);
    if (mode_ == kWrite) setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

  bool Flush() {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    if (size > 0 && std::fwrite(pbase(), 1, size, file_) != size) {
      Fail();
      return false;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
  }

  // Keeps the first failure's reason.
  void Fail() {
    if (error_.empty()) error_ = Reason();
  }

  std::string name_;  // as messages show it
  Mode mode_;
  std::vector<char> buffer_;
  std::FILE* file_ = nullptr;  // owned if owned_
  bool owned_ = false;
  bool regular_ = false;
  std::string partial_;  // the name written to, until Close() renames it; else none
  std::string target_;   // what Close() renames it to
  std::string error_;    // the first failure's reason; none while all is well
};

// Reads all of `in` in blocks, counting; each block goes to `spool` too, if
// there is one.
Census Count(File& in, File* spool) {
  Census census;
  std::vector<char> block(kBlock);
  for (std::streamsize got;
       (got = in.sgetn(block.data(), static_cast<std::streamsize>(kBlock))) > 0;) {
    const auto size = static_cast<std::size_t>(got);
    for (std::size_t i = 0; i < size; ++i) ++census.weights[static_cast<unsigned char>(block[i])];
    census.crc = Crc32(census.crc, block.data(), size);
    census.length += size;
    if (spool != nullptr) spool->WriteDirectly(block.data(), size);
  }
  in.ThrowIfFailed();
  return census;
}

void Compress(File& input, File& output) {
  // The first pass counts, the second codes: an input that cannot be read
  // twice is read again from a copy.
  std::optional<File> spool;
  if (!input.regular()) spool.emplace();
  const Census census = Count(input, spool ? &*spool : nullptr);
  File& source = spool ? *spool : input;
  source.Rewind();

  const Tree tree = BuildCodeTree(census.weights);
  std::array<std::string, 256> codes;
  for (const Node& node : PreOrder(tree)) {
    if (node.value.byte >= 0) codes[static_cast<std::size_t>(node.value.byte)] = CodeOf(&node);
  }
  std::ostream out(&output);
  binary_tree::Write(out, tree, WriteSymbol);
  PutLittleEndian(out, census.length, 8);
  PutLittleEndian(out, census.crc, 4);
  // The bits, first bit in the highest place of each byte; the last byte is
  // padded with zeros. The second pass reads no more than the first counted,
  // and must find the same bytes.
  unsigned char byte = 0;
  int used = 0;
  std::uint64_t coded = 0;
  std::uint32_t crc = 0;
  std::vector<char> block(kBlock);
  while (coded < census.length) {
    const auto wanted =
        static_cast<std::streamsize>(std::min<std::uint64_t>(kBlock, census.length - coded));
    const auto size = static_cast<std::size_t>(source.sgetn(block.data(), wanted));
    if (size == 0) break;
    crc = Crc32(crc, block.data(), size);
    coded += size;
    for (std::size_t i = 0; i < size; ++i) {
      for (char bit : codes[static_cast<unsigned char>(block[i])]) {
        byte = static_cast<unsigned char>(byte << 1 | (bit == '1' ? 1 : 0));
        if (++used == 8) {
          output.sputc(static_cast<char>(byte));
          byte = 0;
          used = 0;
        }
      }
    }
  }
  source.ThrowIfFailed();
  if (coded != census.length || crc != census.crc ||
      !std::streambuf::traits_type::eq_int_type(source.sgetc(),
                                                std::streambuf::traits_type::eof())) {
    throw IoError(input.name() + ": cannot read: it changed while it was compressed");
  }
  if (used > 0) output.sputc(static_cast<char>(byte << (8 - used)));
}

void Decompress(File& input, File& output) {
  std::istream in(&input);
  const Tree tree = binary_tree::Read<Symbol>(in, ReadSymbol);
  CheckCodeTree(tree);
  const std::uint64_t count = GetLittleEndian(in, 8, "stored length");
  const auto crc = static_cast<std::uint32_t>(GetLittleEndian(in, 4, "stored CRC-32"));
  if (count > 0 && tree.root == nullptr) throw Corrupt("a stored length but no code tree");
  const std::string length = "the stored length (" + Bytes(count) + ")";
  using Traits = std::streambuf::traits_type;
  int byte = 0;
  int left = 0;  // bits of `byte` still to decode
  auto next_bit = [&] {
    if (left == 0) {
      const Traits::int_type next = input.sbumpc();
      if (Traits::eq_int_type(next, Traits::eof())) {
        throw Corrupt("the code bits end before " + length + " is decoded");
      }
      byte = next;  // 0 to 255
      left = 8;
    }
    --left;
    return (byte >> left) & 1;
  };
  std::string text;
  std::uint32_t decoded_crc = 0;
  auto write_out = [&] {
    decoded_crc = Crc32(decoded_crc, text.data(), text.size());
    output.sputn(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
  };
  for (std::uint64_t i = 0; i < count; ++i) {
    const Node* node = tree.root;
    if (node->left == nullptr) {
      if (next_bit() != 0) throw Corrupt("a code bit that the code tree does not have");
    }
    while (node->left != nullptr) node = next_bit() == 0 ? node->left : node->right;
    text += static_cast<char>(node->value.byte);
    if (text.size() >= kBlock) write_out();
  }
  std::uint64_t extra = 0;
  std::vector<char> block(kBlock);
  for (std::streamsize got;
       (got = input.sgetn(block.data(), static_cast<std::streamsize>(kBlock))) > 0;) {
    extra += static_cast<std::uint64_t>(got);
  }
  input.ThrowIfFailed();
  if (extra > 0) {
    throw Corrupt("the code bits go on for " + Bytes(extra) + " after " + length + " is decoded");
  }
  if ((static_cast<unsigned>(byte) & ((1U << left) - 1)) != 0) {
    throw Corrupt("the padding after the code bits is not zero");
  }
  write_out();
  if (decoded_crc != crc) {
    throw Corrupt("the decoded bytes have CRC-32 " + Hex(decoded_crc) + ", the stored CRC-32 is " +
                  Hex(crc));
  }
}

// Refuses to write over the input, which opening the output would empty.
void ThrowIfSameFile(const std::string& in, const std::string& out) {
  std::error_code ignored;
  if (in != "-" && out != "-" && std::filesystem::equivalent(in, out, ignored)) {
    throw IoError(out + ": is the input as well as the output");
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (argc != 4 || (command != "compress" && command != "decompress")) {
    std::fprintf(stderr, "usage: huffman compress|decompress IN OUT\n");
    return 1;
  }
  try {
    ThrowIfSameFile(argv[2], argv[3]);
    File input(argv[2], File::kRead);
    File output(argv[3], File::kWrite);
    try {
      if (command == "compress") {
        Compress(input, output);
      } else {
        Decompress(input, output);
      }
    } catch (const binary_tree::FormatError& e) {
      input.ThrowIfFailed();  // a read that failed is not a corrupt file
      std::fprintf(stderr, "huffman: %s: corrupted: the code tree: %s\n", input.name().c_str(),
                   e.what());
      return 2;
    } catch (const Corrupt& e) {
      input.ThrowIfFailed();
      std::fprintf(stderr, "huffman: %s: corrupted: %s\n", input.name().c_str(), e.what());
      return 2;
    }
    output.Close();
  } catch (const IoError& e) {
    std::fprintf(stderr, "huffman: %s\n", e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "huffman: out of memory\n");
    return 1;
  }
  return 0;
}
