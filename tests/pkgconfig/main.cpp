// A program built with nothing but `pkg-config --cflags binary_tree`: builds a
// small tree, walks it and exits with status 1 when a walk is not as expected.
#include <binary_tree/binary_tree.h>
#include <binary_tree/traversal.h>

#include <cstdint>
#include <cstdio>
#include <string>

// The flags name the language level; nothing else sets one here.
static_assert(__cplusplus == 201703L, "compiled at the level binary_tree.pc names");

int main() {
  //     1
  //    / \    .
  //   2   3
  //    \      .
  //     4
  binary_tree::BinaryTree<std::int32_t> tree;
  if (!tree.CreateRoot(1) || !tree.InsertLeft(tree.root, 2) || !tree.InsertRight(tree.root, 3) ||
      !tree.InsertRight(tree.LeftChild(tree.root), 4)) {
    return 1;
  }

  std::string in;
  for (const auto& node : InOrder(tree)) in += std::to_string(node.value);
  std::string post;
  for (const auto& node : PostOrder(tree)) post += std::to_string(node.value);
  std::printf("in-order %s; post-order %s\n", in.c_str(), post.c_str());
  return in == "2413" && post == "4231" && tree.Verify() ? 0 : 1;
}
