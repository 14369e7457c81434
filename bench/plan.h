// The plan of a benchmark tree (its shape as parent links, its post-order,
// the in-order position of each node, the subtrees cut by Extract) computed
// once per shape and size, and the heap settings the timed loops rely on.
// The shapes are the test suite's, and the search tree: distinct keys in an
// order shuffled with a fixed seed, each inserted by descending from the
// root, the shape a tree grown from data as it comes has.
#ifndef BENCH_PLAN_H_
#define BENCH_PLAN_H_

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tree_shapes.h"

namespace bench {

using tree_shapes::Node;
using Clock = std::chrono::steady_clock;

// kRandom hangs each node from a free slot chosen at random (the suite's
// random shape); kSearch is the search tree described above.
enum class Shape { kComplete, kRandom, kLeftChain, kRightChain, kZigZag, kSearch };

inline const char* Name(Shape shape) {
  switch (shape) {
    case Shape::kComplete:
      return "Complete";
    case Shape::kRandom:
      return "Random";
    case Shape::kLeftChain:
      return "LeftChain";
    case Shape::kRightChain:
      return "RightChain";
    case Shape::kZigZag:
      return "ZigZag";
    case Shape::kSearch:
      return "Search";
  }
  return "?";
}

inline tree_shapes::Shape SuiteShape(Shape shape) {
  switch (shape) {
    case Shape::kComplete:
      return tree_shapes::Shape::kComplete;
    case Shape::kRandom:
      return tree_shapes::Shape::kRandom;
    case Shape::kLeftChain:
      return tree_shapes::Shape::kLeftChain;
    case Shape::kRightChain:
      return tree_shapes::Shape::kRightChain;
    case Shape::kZigZag:
      return tree_shapes::Shape::kZigZag;
    case Shape::kSearch:
      break;
  }
  return tree_shapes::Shape::kEmpty;
}

// The search tree of `n` nodes into the empty `tree`: node i (value i) holds
// the i-th key of a shuffle of 0..n-1 and is inserted by descending from the
// root, left of a greater key, right of a smaller one. The descent runs on
// arrays of child indices; the nodes are linked in insertion order. Returns
// the keys by node.
inline std::vector<std::int32_t> BuildSearchTree(tree_shapes::Tree& tree, std::int32_t n) {
  const auto size = static_cast<std::size_t>(n);
  std::vector<std::int32_t> key(size);
  for (std::size_t i = 0; i < size; ++i) key[i] = static_cast<std::int32_t>(i);
  // Fisher-Yates with the generator's raw output, so that every standard
  // library gives the same shuffle.
  std::mt19937_64 random(20261222);
  for (std::size_t i = size; i > 1; --i) std::swap(key[i - 1], key[random() % i]);
  std::vector<std::int32_t> lower(size, -1);
  std::vector<std::int32_t> higher(size, -1);
  std::vector<Node*> handles(size);
  if (n <= 0) return key;
  handles[0] = tree.EmplaceRoot(0);
  for (std::size_t i = 1; i < size; ++i) {
    std::size_t at = 0;
    for (;;) {
      const bool left = key[i] < key[at];
      std::int32_t& slot = left ? lower[at] : higher[at];
      if (slot < 0) {
        slot = static_cast<std::int32_t>(i);
        const auto value = static_cast<std::int32_t>(i);
        handles[i] =
            left ? tree.EmplaceLeft(handles[at], value) : tree.EmplaceRight(handles[at], value);
        break;
      }
      at = static_cast<std::size_t>(slot);
    }
  }
  return key;
}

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
  std::vector<std::int32_t> search_keys;
  if (shape == Shape::kSearch) {
    search_keys = BuildSearchTree(tree, n);
  } else {
    tree_shapes::Build(tree, SuiteShape(shape), n);
  }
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

  // A search tree lists its keys in order: each node's in-order position is
  // its key.
  if (shape == Shape::kSearch && plan.keys != search_keys) {
    throw std::logic_error("the search tree's in-order walk is not in key order");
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
  mallopt(M_TRIM_THRESHOLD, -1);  // never trimmed
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

// Grows the heap to at least `bytes` once, touching every page, and gives it
// all back (kept mapped: TuneHeap), so that no timed region is the first to
// reach fresh pages of the heap: otherwise the first of several copies made
// in one iteration would pay the page faults the others do not.
inline void PrepareHeap(std::size_t bytes) {
  static std::size_t prepared = 0;
  if (bytes <= prepared) return;
  constexpr std::size_t kBlock = 1 << 16;  // below the mmap threshold
  std::vector<void*> blocks(bytes / kBlock + 1);
  for (void*& block : blocks) {
    block = std::malloc(kBlock);
    if (block == nullptr) throw std::bad_alloc();
    std::memset(block, 0, kBlock);
  }
  for (void* block : blocks) std::free(block);
  prepared = bytes;
}

// Reads a buffer twice the size of the last-level cache (32 MiB on the
// machine of the README's figures), so that a timed operation that follows
// finds none of its nodes in the caches, whatever ran before it. Reading,
// not writing: the lines it leaves are clean, so the operation timed next
// pays no write-back of them. Trees of fewer than kColdFrom nodes are left
// warm: they fit in the caches anyway, and their many short iterations
// would spend their time here.
constexpr std::int32_t kColdFrom = 100'000;
inline volatile std::uint64_t eviction_sum = 0;  // keeps the reads
inline void EvictCaches(std::int32_t n) {
  if (n < kColdFrom) return;
  static const std::vector<std::uint64_t> buffer((std::size_t{64} << 20) / sizeof(std::uint64_t),
                                                 1);
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < buffer.size(); i += 8) sum += buffer[i];
  eviction_sum = sum;
}

inline double Seconds(Clock::time_point start, Clock::time_point end = Clock::now()) {
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace bench

#endif  // BENCH_PLAN_H_
