// Writes the pictures tests/svg/check_pictures.py checks, into the folder
// named by its one argument: hostile.svg (labels of every byte, with
// labels.json holding each label's bytes in pre-order), cut.svg (1000 nodes,
// 100 drawn), empty.svg, and explorer.html (a random tree of 100 000
// nodes, with explorer.json naming a label to find in it).
#include <binary_tree/binary_tree.h>
#include <binary_tree/svg.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tree_shapes.h"

namespace {

using StringTree = binary_tree::BinaryTree<std::string>;

// Labels meant to break a picture: markup, entities, every control byte,
// broken and overlong UTF-8, surrogates, C1 controls, long runs.
std::string HostileLabel(std::mt19937& random, std::int32_t i) {
  static const char* const kPieces[] = {
      "</text>",
      "<script>alert(1)</script>",
      "]]>",
      "&amp;",
      "&#0;",
      "\"'",
      "<!--",
      "\xC2\x85",
      "\xC2\xA0",
      "\xED\xA0\x80",
      "\xC0\xAF",
      "\xE2\x80\xA8",
      "\xF4\x90\x80\x80",
      "\xE2\x82",
      "\xF0\x9F\x8C\xB3",
      "\xE6\x97\xA5\xE6\x9C\xAC",
      " ",
      "\n",
      "\t",
      "\r",
      "\x7F",
      "\x1B[31m",
      "a very long label that goes on well past the width a picture shows"};
  std::string label;
  const int pieces = static_cast<int>(random() % 4);
  for (int k = 0; k < pieces; ++k) label += kPieces[random() % (sizeof kPieces / sizeof *kPieces)];
  if (i % 3 == 0) label += static_cast<char>(random() % 256);
  if (i % 5 == 0) label += std::to_string(i);
  return label;
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// Writes every picture into `folder`; false when one could not be written.
bool WriteAll(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  bool ok = true;

  std::mt19937 random(32);
  StringTree hostile;
  tree_shapes::BuildWith(
      hostile, tree_shapes::Shape::kRandom, 300,
      [&](std::int32_t i) { return HostileLabel(random, i); }, 5);
  std::string labels = "[";
  for (const auto& node : binary_tree::PreOrder(hostile)) {
    const std::string& label = node.value;
    labels += labels.size() > 1 ? ",[" : "[";
    for (std::size_t k = 0; k < label.size(); ++k) {
      labels += (k > 0 ? "," : "") + std::to_string(static_cast<unsigned char>(label[k]));
    }
    labels += "]";
  }
  labels += "]\n";
  ok = Write(folder + "/labels.json", labels) && ok;
  std::ofstream svg(folder + "/hostile.svg", std::ios::binary);
  binary_tree::WriteSvg(svg, hostile,
                        [](std::ostream& text, const std::string& value) { text << value; });
  ok = static_cast<bool>(svg) && ok;

  tree_shapes::Tree numbers;
  tree_shapes::Build(numbers, tree_shapes::Shape::kRandom, 1000);
  binary_tree::SvgOptions cut;
  cut.max_nodes = 100;
  std::ofstream cut_svg(folder + "/cut.svg", std::ios::binary);
  binary_tree::WriteSvg(cut_svg, numbers, cut);
  ok = static_cast<bool>(cut_svg) && ok;

  std::ofstream empty(folder + "/empty.svg", std::ios::binary);
  binary_tree::WriteSvg(empty, tree_shapes::Tree());
  ok = static_cast<bool>(empty) && ok;

  tree_shapes::Tree large;
  tree_shapes::Build(large, tree_shapes::Shape::kRandom, 100'000, 3);
  const tree_shapes::Node* deep = large.root;
  while (deep->right != nullptr || deep->left != nullptr) {
    deep = deep->right != nullptr ? deep->right : deep->left;
  }
  std::ofstream page(folder + "/explorer.html", std::ios::binary);
  binary_tree::WriteHtml(page, large);
  ok = static_cast<bool>(page) && ok;
  ok = Write(folder + "/explorer.json",
             "{\"nodes\": 100000, \"find\": \"" + std::to_string(deep->value) + "\"}\n") &&
       ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  try {
    if (WriteAll(argv[1])) return 0;
    std::fprintf(stderr, "write_pictures: could not write to %s\n", argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "write_pictures: %s\n", error.what());
  }
  return 1;
}
