// Layout and WriteSvg on random search trees (bench/plan.h's search tree):
//   picture/layout/N      Layout of the tree
//   picture/walk/N        a bare pre-order walk of the same tree (the walker,
//                         summing the values): the floor Layout grows against
//   picture/svg/N         Layout and WriteSvg, to a stream buffer that counts
//                         the bytes and keeps none
// at 1e3 to 1e7 nodes (picture/svg to 1e5). Compare medians of one run
// (--benchmark_repetitions), pinned with taskset. `picture_bench --dot N
// FILE` writes the same tree of N nodes with WriteDot, for timing
// `dot -Tsvg` on it by hand (Graphviz is no dependency of the bench).
#include <benchmark/benchmark.h>
#include <binary_tree/binary_tree.h>
#include <binary_tree/dot.h>
#include <binary_tree/layout.h>
#include <binary_tree/svg.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "plan.h"
#include "tree_shapes.h"

namespace {

using tree_shapes::Node;
using tree_shapes::Tree;

const Tree& SearchTree(std::int32_t n) {
  static std::map<std::int32_t, std::unique_ptr<Tree>> trees;
  std::unique_ptr<Tree>& slot = trees[n];
  if (!slot) {
    slot = std::make_unique<Tree>();
    bench::BuildSearchTree(*slot, n);
  }
  return *slot;
}

// Counts what is written and keeps nothing.
class CountingBuffer : public std::streambuf {
 public:
  std::uint64_t bytes = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    bytes += static_cast<std::uint64_t>(n);
    return n;
  }
  int_type overflow(int_type c) override {
    ++bytes;
    return traits_type::not_eof(c);
  }
};

void LayoutOf(benchmark::State& state) {
  const Tree& tree = SearchTree(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    const binary_tree::TreeLayout layout = binary_tree::Layout(tree);
    benchmark::DoNotOptimize(layout.width());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Walk(benchmark::State& state) {
  const Tree& tree = SearchTree(static_cast<std::int32_t>(state.range(0)));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    std::int64_t sum = 0;
    binary_tree::detail::PreOrderVisit(static_cast<const Node*>(tree.root),
                                       [&sum](const Node& node) {
                                         sum += node.value;
                                         return true;
                                       });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Svg(benchmark::State& state) {
  const Tree& tree = SearchTree(static_cast<std::int32_t>(state.range(0)));
  CountingBuffer buffer;
  std::ostream out(&buffer);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    binary_tree::WriteSvg(out, tree);
    benchmark::DoNotOptimize(buffer.bytes);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes_per_node"] =
      static_cast<double>(buffer.bytes) / static_cast<double>(state.iterations() * state.range(0));
}

BENCHMARK(LayoutOf)
    ->Name("picture/layout")
    ->RangeMultiplier(10)
    ->Range(1000, 10'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Walk)
    ->Name("picture/walk")
    ->RangeMultiplier(10)
    ->Range(1000, 10'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Svg)
    ->Name("picture/svg")
    ->RangeMultiplier(10)
    ->Range(1000, 100'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--dot") == 0) {
    std::ofstream out(argv[3]);
    binary_tree::WriteDot(out, SearchTree(std::atoi(argv[2])));
    return out ? 0 : 1;
  }
  bench::TuneHeap();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
