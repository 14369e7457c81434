// Huffman coding with binary_tree, as a file compressor:
//
//   huffman compress IN OUT     the code tree (saved with Write), the
//                               length and CRC-32 of IN, then the code bits
//   huffman decompress IN OUT   reads them back
//
// The code tree is built bottom-up from the byte frequencies by grafting
// trees under new roots. A compressed file that is corrupt or cut short is
// reported with a clear message and exit status 2 (1 for usage and I/O
// errors), never a crash or a silently wrong result: a changed code bit can
// still decode, to other bytes, so decompress also checks that the code bits
// end exactly after the stored length and that the bytes have the stored
// CRC-32.
#include <binary_tree/binary_tree.h>
#include <binary_tree/serialize.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Symbol {
  std::size_t weight;
  int byte;  // -1 for an inner node
};
using Tree = binary_tree::BinaryTree<Symbol>;
using Node = Tree::Node;

// A compressed file that cannot be decoded.
struct Corrupt : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Merges the two lightest trees of the forest under a new root until one
// tree is left. Each tree is moved into its new parent: no node is copied.
// No bytes give an empty tree.
Tree BuildCodeTree(const std::string& text) {
  std::array<std::size_t, 256> weights{};
  for (unsigned char c : text) ++weights[c];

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
  return pop_lightest();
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
// every inner node with two children, every leaf a byte, no byte twice.
void CheckCodeTree(const Tree& tree) {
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
std::uint32_t Crc32(std::uint32_t crc, const std::string& bytes) {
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
  for (unsigned char c : bytes) crc = table[(crc ^ c) & 0xFF] ^ (crc >> 8);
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

std::string ReadAll(std::istream& in) {
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Compress(std::istream& in, std::ostream& out) {
  const std::string text = ReadAll(in);
  const Tree tree = BuildCodeTree(text);
  std::array<std::string, 256> codes;
  for (const Node& node : PreOrder(tree)) {
    if (node.value.byte >= 0) codes[static_cast<std::size_t>(node.value.byte)] = CodeOf(&node);
  }
  binary_tree::Write(out, tree, WriteSymbol);
  PutLittleEndian(out, text.size(), 8);
  PutLittleEndian(out, Crc32(0, text), 4);
  // The bits, first bit in the highest place of each byte; the last byte is
  // padded with zeros.
  unsigned char byte = 0;
  int used = 0;
  for (unsigned char c : text) {
    for (char bit : codes[c]) {
      byte = static_cast<unsigned char>(byte << 1 | (bit == '1' ? 1 : 0));
      if (++used == 8) {
        out.put(static_cast<char>(byte));
        byte = 0;
        used = 0;
      }
    }
  }
  if (used > 0) out.put(static_cast<char>(byte << (8 - used)));
}

void Decompress(std::istream& in, std::ostream& out) {
  const Tree tree = binary_tree::Read<Symbol>(in, ReadSymbol);
  CheckCodeTree(tree);
  const std::uint64_t count = GetLittleEndian(in, 8, "stored length");
  const auto crc = static_cast<std::uint32_t>(GetLittleEndian(in, 4, "stored CRC-32"));
  if (count > 0 && tree.root == nullptr) throw Corrupt("a stored length but no code tree");
  const std::string bits = ReadAll(in);
  const std::string length = "the stored length (" + std::to_string(count) + " bytes)";
  // Every byte takes at least one bit: a larger length is refused before
  // decoding.
  if (count > static_cast<std::uint64_t>(bits.size()) * 8) {
    throw Corrupt(length + " is more than " + std::to_string(bits.size()) +
                  " bytes of code bits can hold");
  }
  std::size_t at = 0;  // bit position
  auto next_bit = [&] {
    if (at / 8 >= bits.size()) throw Corrupt("the code bits end before " + length + " is decoded");
    const int bit = (static_cast<unsigned char>(bits[at / 8]) >> (7 - at % 8)) & 1;
    ++at;
    return bit;
  };
  std::string text;
  std::uint32_t decoded_crc = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const Node* node = tree.root;
    if (node->left == nullptr) {
      if (next_bit() != 0) throw Corrupt("a code bit that the code tree does not have");
    }
    while (node->left != nullptr) node = next_bit() == 0 ? node->left : node->right;
    text += static_cast<char>(node->value.byte);
    if (text.size() >= 1 << 16) {
      decoded_crc = Crc32(decoded_crc, text);
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
    }
  }
  if ((at + 7) / 8 != bits.size()) {
    throw Corrupt("the code bits go on for " + std::to_string(bits.size() - (at + 7) / 8) +
                  " bytes after " + length + " is decoded");
  }
  if (at % 8 != 0 && (static_cast<unsigned char>(bits.back()) & (0xFF >> (at % 8))) != 0) {
    throw Corrupt("the padding after the code bits is not zero");
  }
  decoded_crc = Crc32(decoded_crc, text);
  if (decoded_crc != crc) {
    throw Corrupt("the decoded bytes have CRC-32 " + Hex(decoded_crc) + ", the stored CRC-32 is " +
                  Hex(crc));
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (argc != 4 || (command != "compress" && command != "decompress")) {
    std::fprintf(stderr, "usage: huffman compress|decompress IN OUT\n");
    return 1;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "huffman: cannot open %s\n", argv[2]);
    return 1;
  }
  // Written to memory first, so a file that fails to decode leaves no
  // partial output behind.
  std::string result;
  try {
    std::ostringstream out;
    if (command == "compress") {
      Compress(in, out);
    } else {
      Decompress(in, out);
    }
    result = out.str();
  } catch (const binary_tree::FormatError& e) {
    std::fprintf(stderr, "huffman: %s: corrupted: the code tree: %s\n", argv[2], e.what());
    return 2;
  } catch (const Corrupt& e) {
    std::fprintf(stderr, "huffman: %s: corrupted: %s\n", argv[2], e.what());
    return 2;
  }
  std::ofstream file(argv[3], std::ios::binary);
  file.write(result.data(), static_cast<std::streamsize>(result.size()));
  file.close();
  if (!file) {
    std::fprintf(stderr, "huffman: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
