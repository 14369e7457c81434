// A tree whose nodes live in an arena: binary_tree::pmr::BinaryTree on a
// std::pmr::monotonic_buffer_resource, built, grafted and released, timed
// against the same work with the default allocator.
#include <binary_tree/binary_tree.h>
#include <binary_tree/pmr.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory_resource>
#include <vector>

namespace {

constexpr std::int32_t kNodes = 1 << 20;

// Builds a complete tree of kNodes nodes, moves its left half under the
// rightmost leaf, and releases everything. Returns the tree's final count.
template <typename Tree>
std::int32_t BuildGraftRelease(Tree tree) {
  using Node = typename Tree::Node;
  std::vector<Node*> nodes;
  nodes.reserve(kNodes);
  nodes.push_back(tree.EmplaceRoot(0));
  for (std::int32_t i = 1; i < kNodes; ++i) {
    Node* parent = nodes[(i - 1) / 2];
    nodes.push_back(i % 2 == 1 ? tree.EmplaceLeft(parent, i) : tree.EmplaceRight(parent, i));
  }
  Tree left_half = tree.Extract(tree.root->left);
  Node* rightmost = tree.root;
  while (rightmost->right != nullptr) rightmost = rightmost->right;
  // Refused only for an empty half: the tree above has more than one node.
  if (!tree.AttachRight(rightmost, std::move(left_half))) return -1;
  return tree.count;  // the tree's nodes are released on return
}

template <typename Work>
double Milliseconds(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main() {
  std::int32_t with_default = 0;
  std::int32_t in_arena = 0;
  const double default_ms = Milliseconds(
      [&] { with_default = BuildGraftRelease(binary_tree::BinaryTree<std::int32_t>()); });
  const double arena_ms = Milliseconds([&] {
    // One buffer for every node; releasing a node costs nothing, and the
    // memory goes back all at once when the resource ends.
    std::pmr::monotonic_buffer_resource arena;
    in_arena = BuildGraftRelease(binary_tree::pmr::BinaryTree<std::int32_t>(
        std::pmr::polymorphic_allocator<std::int32_t>(&arena)));
  });
  std::printf("%d nodes built, half of them grafted, all released\n", kNodes);
  std::printf("default allocator: %.1f ms; monotonic arena: %.1f ms\n", default_ms, arena_ms);
  return with_default == kNodes && in_arena == kNodes ? 0 : 1;
}
