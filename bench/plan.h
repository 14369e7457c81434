// The plan of a benchmark tree (its shape as parent links, its post-order,
// the in-order position of each node, the subtrees cut by Extract) computed
// once per shape and size, and the heap settings the timed loops rely on.
#ifndef BENCH_PLAN_H_
#define BENCH_PLAN_H_

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "tree_shapes.h"

namespace bench {

using tree_shapes::Node;
using tree_shapes::Shape;
using Clock = std::chrono::steady_clock;

// Nodes are named by their value, which is their insertion index.
struct Plan {
  std::vector<std::int32_t> parent;  // parent[i] of node i > 0
  std::vector<bool> left;            // whether node i hangs on the left
  std::vector<std::int32_t> post;    // node indices in post-order
  std::vector<std::int32_t> keys;    // in-order position of node i
  std::int32_t height = 0;
  // Below the root, the node whose subtree is nearest half the tree, and
  // the one nearest kSmallPart nodes, with the sizes of their subtrees.
  std::int32_t half = 0;
  std::int32_t half_size = 0;
  std::int32_t small = 0;
  std::int32_t small_size = 0;
};

constexpr std::int32_t kSmallPart = 500;

// The plan for `shape` and `n`, made on first use and kept: building the
// reference tree of 10 million nodes and walking it takes seconds.
inline const Plan& PlanFor(Shape shape, std::int32_t n) {
  static std::map<std::pair<Shape, std::int32_t>, std::unique_ptr<Plan>> plans;
  std::unique_ptr<Plan>& slot = plans[{shape, n}];
  if (slot) return *slot;
  slot = std::make_unique<Plan>();
  Plan& plan = *slot;
  tree_shapes::Tree tree;
  tree_shapes::Build(tree, shape, n);
  const auto size = static_cast<std::size_t>(n);
  plan.parent.assign(size, -1);
  plan.left.assign(size, false);
  plan.post.reserve(size);
  plan.keys.assign(size, 0);

  // One explicit-stack walk gives the parents, the post-order and the
  // in-order positions (a node's in-order position is fixed when the walk
  // comes back up from its left subtree).
  struct Frame {
    const Node* node;
    int stage;  // 0: left next, 1: right next, 2: done
    std::int32_t depth;
  };
  std::vector<Frame> stack{{tree.root, 0, 1}};
  std::int32_t in_order = 0;
  while (!stack.empty()) {
    Frame& top = stack.back();
    const Node* node = top.node;
    const std::int32_t depth = top.depth;
    if (depth > plan.height) plan.height = depth;
    if (top.stage == 0) {
      top.stage = 1;
      if (node->left != nullptr) {
        plan.parent[static_cast<std::size_t>(node->left->value)] = node->value;
        plan.left[static_cast<std::size_t>(node->left->value)] = true;
        stack.push_back({node->left, 0, depth + 1});
      }
    } else if (top.stage == 1) {
      top.stage = 2;
      plan.keys[static_cast<std::size_t>(node->value)] = in_order++;
      if (node->right != nullptr) {
        plan.parent[static_cast<std::size_t>(node->right->value)] = node->value;
        stack.push_back({node->right, 0, depth + 1});
      }
    } else {
      plan.post.push_back(node->value);
      stack.pop_back();
    }
  }

  // Subtree sizes, children before parents, then the nodes to cut.
  std::vector<std::int32_t> sizes(size, 1);
  for (std::int32_t i : plan.post) {
    if (i != 0)
      sizes[static_cast<std::size_t>(plan.parent[static_cast<std::size_t>(i)])] +=
          sizes[static_cast<std::size_t>(i)];
  }
  auto nearest = [&](std::int32_t target, std::int32_t& at, std::int32_t& at_size) {
    for (std::size_t i = 1; i < size; ++i) {
      if (at == 0 || std::abs(sizes[i] - target) < std::abs(at_size - target)) {
        at = static_cast<std::int32_t>(i);
        at_size = sizes[i];
      }
    }
  };
  nearest(n / 2, plan.half, plan.half_size);
  nearest(kSmallPart, plan.small, plan.small_size);
  return plan;
}

// Each iteration starts from the same heap: the free chunks of the previous
// one are merged back into the top of the heap (a request this large makes
// glibc's allocator consolidate its fast bins), so every tree lies in memory
// in its allocation order, whatever order the last one was released in.
inline void ResetHeap() {
  void* volatile block = std::malloc(1 << 16);
  std::free(block);
}

// Keeps the heap's pages mapped between iterations, so that no timed region
// pays page faults that an earlier one did not, and puts the large arrays of
// handles (and the arena of allocation.h) outside the heap, where they do
// not move the nodes.
inline void TuneHeap() {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

inline double Seconds(Clock::time_point start, Clock::time_point end = Clock::now()) {
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace bench

#endif  // BENCH_PLAN_H_
