// Huffman coding with binary_tree, as a file compressor:
//
//   huffman compress IN OUT     the code tree (saved with Write), the
//                               symbol count, then the code bits
//   huffman decompress IN OUT   reads them back
//
// The code tree is built bottom-up from the byte frequencies by grafting
// trees under new roots. A compressed file that is corrupt or cut short is
// reported with a clear message and exit status 2 (1 for usage and I/O
// errors), never a crash or a silently wrong result.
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
    forest.emplace_back().EmplaceRoot(Symbol{weights[byte], byte});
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
    parent.EmplaceRoot(Symbol{left.root->value.weight + right.root->value.weight, -1});
    parent.AttachLeft(parent.root, std::move(left));
    parent.AttachRight(parent.root, std::move(right));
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
  const std::uint64_t count = text.size();
  for (int i = 0; i < 8; ++i) out.put(static_cast<char>(count >> (8 * i)));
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
  unsigned char length[8];
  if (!in.read(reinterpret_cast<char*>(length), 8)) {
    throw Corrupt("the file ends inside the symbol count");
  }
  std::uint64_t count = 0;
  for (int i = 7; i >= 0; --i) count = count << 8 | length[i];
  if (count > 0 && tree.root == nullptr) throw Corrupt("symbols but no code tree");
  const std::string bits = ReadAll(in);
  std::size_t at = 0;  // bit position
  auto next_bit = [&] {
    if (at / 8 >= bits.size()) throw Corrupt("the file ends inside the coded symbols");
    const int bit = (static_cast<unsigned char>(bits[at / 8]) >> (7 - at % 8)) & 1;
    ++at;
    return bit;
  };
  std::string text;
  for (std::uint64_t i = 0; i < count; ++i) {
    const Node* node = tree.root;
    if (node->left == nullptr) {
      if (next_bit() != 0) throw Corrupt("a code bit that the code tree does not have");
    }
    while (node->left != nullptr) node = next_bit() == 0 ? node->left : node->right;
    text += static_cast<char>(node->value.byte);
    if (text.size() >= 1 << 16) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
    }
  }
  if ((at + 7) / 8 != bits.size()) throw Corrupt("bytes after the coded symbols");
  if (at % 8 != 0 && (static_cast<unsigned char>(bits.back()) & (0xFF >> (at % 8))) != 0) {
    throw Corrupt("the padding after the coded symbols is not zero");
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
    std::fprintf(stderr, "huffman: %s: bad code tree: %s\n", argv[2], e.what());
    return 2;
  } catch (const Corrupt& e) {
    std::fprintf(stderr, "huffman: %s: corrupt: %s\n", argv[2], e.what());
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
