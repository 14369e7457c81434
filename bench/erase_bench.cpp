// What erase(it) costs. One erase of the deepest leaf of a right chain in
// pre-order: finding the walk's next node climbs every link to the root (no
// ancestor has a later subtree), so it costs the depth. And a whole pre-order
// walk that erases every leaf it meets, beside the same walk that only
// steps: erase climbs where the walk's own steps would have, so over a walk
// it costs O(1) a node.
#include <benchmark/benchmark.h>
#include <binary_tree/binary_tree.h>

#include <chrono>
#include <cstdint>

#include "tree_shapes.h"

namespace {

using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;
using Clock = std::chrono::steady_clock;

// The deepest leaf of a right chain of state.range(0) nodes, erased and put
// back each iteration; only the erase is timed.
void EraseTheDeepestLeaf(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  Tree tree;
  tree_shapes::Build(tree, tree_shapes::Shape::kRightChain, n);
  Node* parent = tree.root;
  while (parent->right->right != nullptr) parent = parent->right;
  const auto walk = PreOrder(tree);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    auto it = walk.begin();
    while (&*it != parent->right) ++it;
    const auto start = Clock::now();
    const auto next = tree.erase(it);
    const auto stop = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    if (!(next == walk.end()) || !tree.InsertRight(parent, 0)) {
      state.SkipWithError("erase did not end the walk, or the leaf did not go back");
      break;
    }
  }
}

// A pre-order walk over a random tree of state.range(0) nodes, erasing each
// leaf it stands on (when `erasing`) or only stepping; time per node of the
// tree, which is rebuilt outside the timing.
template <bool kErasing>
void WalkOfARandomTree(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    Tree tree;
    tree_shapes::Build(tree, tree_shapes::Shape::kRandom, n, 7);
    const auto walk = PreOrder(tree);
    std::int64_t seen = 0;  // keeps the stepping walk from being optimised away
    const auto start = Clock::now();
    for (auto it = walk.begin(); it != walk.end();) {
      seen += it->value;
      if (kErasing && it->left == nullptr && it->right == nullptr) {
        it = tree.erase(it);
      } else {
        ++it;
      }
    }
    const auto stop = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count() / n);
    benchmark::DoNotOptimize(seen);
  }
  state.counters["nodes"] = static_cast<double>(n);
}

BENCHMARK(EraseTheDeepestLeaf)
    ->RangeMultiplier(10)
    ->Range(1'000, 1'000'000)
    ->Arg(2'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(WalkOfARandomTree<true>)
    ->Name("ErasingEveryLeafOfARandomTree/ns_per_node")
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kNanosecond)
    ->Iterations(5);
BENCHMARK(WalkOfARandomTree<false>)
    ->Name("SteppingOverARandomTree/ns_per_node")
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Unit(benchmark::kNanosecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
