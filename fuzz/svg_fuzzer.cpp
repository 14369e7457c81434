// The pictures' fuzz target: decodes its input into a tree of string
// labels (shapes and bytes of the input's choosing), lays it out and
// writes it with WriteSvg and WriteHtml, and checks the layout's rules
// (levels in order with their boxes apart, parents over their children) and
// the texts: one <text> a node drawn, no control byte and no invalid UTF-8,
// no markup from a label, one script in the page.
//
// Input: byte 0 the label width, byte 1 max_nodes (255: no limit), then
// per node in pre-order a shape byte (bit 0: a left child follows, bit 1: a
// right child) and a length byte with that many label bytes.
#include <binary_tree/binary_tree.h>
#include <binary_tree/layout.h>
#include <binary_tree/svg.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Tree = binary_tree::BinaryTree<std::string>;
using Node = Tree::Node;

[[noreturn]] void Fail(int line, const char* what) {
  std::fprintf(stderr, "svg_fuzzer.cpp:%d: check failed: %s\n", line, what);
  std::fflush(stderr);
  __builtin_trap();
}
#define CHECK(condition) ((condition) ? (void)0 : Fail(__LINE__, #condition))

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ == size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes(std::size_t n) {
    if (n > size_ - at_) n = size_ - at_;
    std::string text(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Builds the tree the input describes, without recursion.
void Build(Input& in, Tree& tree) {
  constexpr std::size_t kMostNodes = 3000;
  const auto node_of = [&](Node* parent, bool left) {
    const std::uint8_t shape = in.Byte();
    std::string label = in.Bytes(in.Byte());
    Node* node = nullptr;
    if (parent == nullptr) {
      CHECK(tree.CreateRoot(std::move(label)));
      node = tree.root;
    } else {
      node = left ? tree.EmplaceLeft(parent, std::move(label))
                  : tree.EmplaceRight(parent, std::move(label));
    }
    return std::make_pair(node, shape);
  };
  std::vector<std::pair<Node*, std::uint8_t>> pending{node_of(nullptr, false)};
  while (!pending.empty() && !in.empty() && tree.size() < kMostNodes) {
    auto& [node, shape] = pending.back();
    if ((shape & 1U) != 0) {
      shape &= ~1U;
      pending.push_back(node_of(node, true));
    } else if ((shape & 2U) != 0) {
      shape &= ~2U;
      pending.push_back(node_of(node, false));
    } else {
      pending.pop_back();
    }
  }
}

bool ValidUtf8WithoutControls(const std::string& text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80U) {
      if (lead < 0x20U && lead != '\n') return false;
      if (lead == 0x7FU) return false;
      ++i;
      continue;
    }
    std::size_t length = lead >= 0xF0U ? 4 : lead >= 0xE0U ? 3 : lead >= 0xC2U ? 2 : 0;
    if (length == 0 || lead > 0xF4U || i + length > text.size()) return false;
    std::uint32_t code = lead & (0xFFU >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0U) != 0x80U) return false;
      code = (code << 6U) | (bytes[i + k] & 0x3FU);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code >= 0x80 && code <= 0x9F) return false;
    i += length;
  }
  return true;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The layout's rules on every level, widths from the label lengths.
void CheckLayout(const Tree& tree) {
  const binary_tree::LayoutOptions options{0, 2, 0.5};
  const auto width = [](const std::string& value) {
    return 0.1 * static_cast<double>(value.size());
  };
  const binary_tree::TreeLayout layout = binary_tree::Layout(tree, options, width);
  CHECK(layout.size() == tree.size());
  std::vector<std::pair<const Node*, std::size_t>> level_order;
  if (tree.root != nullptr) level_order.emplace_back(tree.root, 0);
  for (std::size_t k = 0; k < level_order.size(); ++k) {
    const auto [node, depth] = level_order[k];
    const binary_tree::Point at = layout.at(node);
    CHECK(at.y == static_cast<double>(depth) * options.level_gap);
    CHECK(at.x >= 0 && at.x <= layout.width() + 1e-9);
    if (node->left != nullptr && node->right != nullptr) {
      const double middle = (layout.at(node->left).x + layout.at(node->right).x) / 2;
      CHECK(middle - at.x < 1e-9 && at.x - middle < 1e-9);
    }
    if (node->left != nullptr) level_order.emplace_back(node->left, depth + 1);
    if (node->right != nullptr) level_order.emplace_back(node->right, depth + 1);
    if (k > 0 && level_order[k - 1].second == depth) {
      const Node* const before = level_order[k - 1].first;
      const double apart = at.x - layout.at(before).x;
      CHECK(apart >= (width(before->value) + width(node->value)) / 2 + options.separation - 1e-9);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  binary_tree::SvgOptions options;
  options.label_width = in.Byte();
  const std::uint8_t max_nodes = in.Byte();
  if (max_nodes != 255) options.max_nodes = max_nodes;
  Tree tree;
  if (!in.empty()) Build(in, tree);
  CheckLayout(tree);

  std::ostringstream svg;
  binary_tree::WriteSvg(
      svg, tree, [](std::ostream& text, const std::string& value) { text << value; }, options);
  CHECK(svg.good());
  const std::string picture = svg.str();
  CHECK(ValidUtf8WithoutControls(picture));
  const std::size_t drawn = tree.size() < options.max_nodes ? tree.size() : options.max_nodes;
  const bool note = drawn < tree.size() || tree.empty();
  CHECK(Count(picture, "<text") == drawn + (note ? 1 : 0));
  CHECK(Count(picture, "</text>") == drawn + (note ? 1 : 0));
  CHECK(Count(picture, "<rect") == drawn + 1);
  CHECK(Count(picture, "<") == Count(picture, ">"));
  CHECK(Count(picture, "<script") == 0);

  std::ostringstream html;
  binary_tree::WriteHtml(
      html, tree, [](std::ostream& text, const std::string& value) { text << value; }, options);
  CHECK(html.good());
  const std::string page = html.str();
  CHECK(ValidUtf8WithoutControls(page));
  CHECK(Count(page, "</script") == 1);
  CHECK(Count(page, "<script") == 1);
  return 0;
}
