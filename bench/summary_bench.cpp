// Per-subtree summaries, measured:
// - summary/rope/counted/<edits>: the rope of examples/rope.h (Split and
//   Join on an OrderStatistics tree) doing random insertions and erasures
//   at random positions. The counter per_edit is the time per edit, in
//   seconds.
// - summary/select, summary/rank against __gnu_pbds::tree's find_by_order
//   and order_of_key (summary/pbds_find_by_order, summary/pbds_order_of_key)
//   on the same 1M keys, inserted in the same random order; the counter
//   height is each tree's height.
// - summary/plain/<op> against summary/baseline/<op>: a tree without a
//   policy against the container's code from before summaries
//   (bench/baseline.h), for insertion, Remove, rotations, copy and release
//   on a random 1M-node tree.
// - summary/build/<policy>: 1M random keys inserted by descent from the
//   root (an unbalanced search tree), under each policy against none: the
//   cost of the upkeep after each insertion. "counts" is OrderStatistics
//   (its Update climbs without reading siblings); "counts_no_update" the
//   same counts by Summarize, stopping where one comes out unchanged (never,
//   for counts); "counts_to_root" the same counts without ==, which climbs
//   to the root as every insertion once did; "heights" and "max" stop early;
//   "counts_and_max" is Summaries<OrderStatistics, Max>.
// - summary/build_ratio/<policy>: the same build under the policy and
//   without one alternately in each iteration; the counter ratio is the
//   fastest of the first over the fastest of the second, which a loaded
//   machine disturbs less than two medians taken apart.
#include <benchmark/benchmark.h>
#include <binary_tree/binary_tree.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "baseline.h"
#include "rope.h"

namespace {

// ----- The rope ------------------------------------------------------------
void RopeEdits(benchmark::State& state) {
  const auto edits = static_cast<std::int64_t>(state.range(0));
  std::int64_t height = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    rope::Rope text;
    std::mt19937 random(11);
    for (std::int64_t i = 0; i < edits; ++i) {
      const std::int32_t size = text.size();
      if (size == 0 || random() % 3 != 0) {
        text.Insert(static_cast<std::int32_t>(random() % static_cast<unsigned>(size + 1)),
                    static_cast<char>('a' + random() % 26));
      } else {
        text.Erase(static_cast<std::int32_t>(random() % static_cast<unsigned>(size)));
      }
    }
    benchmark::DoNotOptimize(text.size());
    state.PauseTiming();
    height = binary_tree::Height(text.tree().root);
    state.ResumeTiming();
  }
  state.counters["per_edit"] =
      benchmark::Counter(static_cast<double>(edits), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  state.counters["height"] = static_cast<double>(height);
}

// ----- Select and Rank against __gnu_pbds --------------------------------
constexpr std::int32_t kKeys = 1'000'000;
constexpr std::size_t kQueries = 1 << 16;

using Ranked = binary_tree::BinaryTree<std::int32_t, std::allocator<std::int32_t>,
                                       binary_tree::OrderStatistics>;
using Pbds =
    __gnu_pbds::tree<std::int32_t, __gnu_pbds::null_type, std::less<std::int32_t>,
                     __gnu_pbds::rb_tree_tag, __gnu_pbds::tree_order_statistics_node_update>;

// The same keys, in the same random order, in both trees; the queries
// (positions, and the nodes and keys at them) drawn once.
struct OrderTrees {
  Ranked ranked;
  Pbds pbds;
  std::vector<std::int32_t> positions;
  std::vector<const Ranked::Node*> nodes;
  std::vector<std::int32_t> keys;
  std::int32_t pbds_height = 0;

  OrderTrees() {
    std::vector<std::int32_t> order(kKeys);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(5);
    std::shuffle(order.begin(), order.end(), random);
    for (const std::int32_t key : order) {
      pbds.insert(key);
      if (ranked.root == nullptr) {
        if (!ranked.CreateRoot(key)) return;
        continue;
      }
      Ranked::Node* node = ranked.root;
      for (;;) {
        Ranked::Node* const next = key < node->value ? node->left : node->right;
        if (next == nullptr) break;
        node = next;
      }
      if ((key < node->value ? ranked.EmplaceLeft(node, key) : ranked.EmplaceRight(node, key)) ==
          nullptr) {
        return;
      }
    }
    positions.reserve(kQueries);
    nodes.reserve(kQueries);
    keys.reserve(kQueries);
    for (std::size_t i = 0; i < kQueries; ++i) {
      const auto k = static_cast<std::int32_t>(random() % kKeys);
      positions.push_back(k);
      nodes.push_back(binary_tree::Select(std::as_const(ranked), k));
      keys.push_back(k);  // the keys are 0..n-1: the key at position k is k
    }
    // The red-black tree's height, by its node iterators.
    std::vector<std::pair<Pbds::node_const_iterator, std::int32_t>> stack{{pbds.node_begin(), 0}};
    while (!stack.empty()) {
      const auto [it, depth] = stack.back();
      stack.pop_back();
      if (it == pbds.node_end()) continue;
      pbds_height = std::max(pbds_height, depth);
      stack.emplace_back(it.get_l_child(), depth + 1);
      stack.emplace_back(it.get_r_child(), depth + 1);
    }
    --pbds_height;  // links, not levels: the loop counted the empty children
  }
};

OrderTrees& Trees() {
  static OrderTrees trees;
  return trees;
}

void Select(benchmark::State& state) {
  const OrderTrees& trees = Trees();
  const Ranked& ranked = trees.ranked;
  std::size_t i = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    benchmark::DoNotOptimize(binary_tree::Select(ranked, trees.positions[i]));
    i = (i + 1) % kQueries;
  }
  state.counters["height"] = binary_tree::Height(ranked.root);
}

void Rank(benchmark::State& state) {
  const OrderTrees& trees = Trees();
  std::size_t i = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    benchmark::DoNotOptimize(binary_tree::Rank(trees.ranked, trees.nodes[i]));
    i = (i + 1) % kQueries;
  }
  state.counters["height"] = binary_tree::Height(trees.ranked.root);
}

void FindByOrder(benchmark::State& state) {
  const OrderTrees& trees = Trees();
  std::size_t i = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    benchmark::DoNotOptimize(trees.pbds.find_by_order(trees.positions[i]));
    i = (i + 1) % kQueries;
  }
  state.counters["height"] = trees.pbds_height;
}

void OrderOfKey(benchmark::State& state) {
  const OrderTrees& trees = Trees();
  std::size_t i = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    benchmark::DoNotOptimize(trees.pbds.order_of_key(trees.keys[i]));
    i = (i + 1) % kQueries;
  }
  state.counters["height"] = trees.pbds_height;
}

// ----- Building a search tree under each policy -----------------------------
// Counts by Summarize alone: no Update, so the climb recomputes each node.
struct CountsNoUpdate {
  using summary_type = std::int32_t;
  template <typename T>
  static summary_type Summarize(const T& value, const summary_type* left,
                                const summary_type* right) noexcept {
    return binary_tree::OrderStatistics::Summarize(value, left, right);
  }
};
// The same counts in a struct without ==: the climb goes to the root.
struct CountsToRoot {
  struct summary_type {
    std::int32_t count;
  };
  template <typename T>
  static summary_type Summarize(const T& /*value*/, const summary_type* left,
                                const summary_type* right) noexcept {
    return {1 + (left != nullptr ? left->count : 0) + (right != nullptr ? right->count : 0)};
  }
};
// The largest value below, as an interval tree's largest endpoint.
struct Max {
  using summary_type = std::int32_t;
  static summary_type Summarize(const std::int32_t& value, const summary_type* left,
                                const summary_type* right) noexcept {
    summary_type out = value;
    if (left != nullptr && *left > out) out = *left;
    if (right != nullptr && *right > out) out = *right;
    return out;
  }
};

const std::vector<std::int32_t>& ShuffledKeys() {
  static const std::vector<std::int32_t> keys = [] {
    std::vector<std::int32_t> order(kKeys);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(9);
    std::shuffle(order.begin(), order.end(), random);
    return order;
  }();
  return keys;
}

// The search tree of the shuffled keys under `Summary`, by descent from
// the root for each key.
template <typename Summary>
auto BuildSearchTree() {
  using Tree = binary_tree::BinaryTree<std::int32_t, std::allocator<std::int32_t>, Summary>;
  using Node = typename Tree::Node;
  const std::vector<std::int32_t>& keys = ShuffledKeys();
  auto tree = std::make_unique<Tree>();
  if (!tree->CreateRoot(keys[0])) return tree;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const std::int32_t key = keys[i];
    Node* node = tree->root;
    for (;;) {
      Node* const next = key < node->value ? node->left : node->right;
      if (next == nullptr) break;
      node = next;
    }
    benchmark::DoNotOptimize(key < node->value ? tree->EmplaceLeft(node, key)
                                               : tree->EmplaceRight(node, key));
  }
  return tree;
}

template <typename Summary>
void BuildByKey(benchmark::State& state) {
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    auto tree = BuildSearchTree<Summary>();
    benchmark::DoNotOptimize(tree->root);
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

// The thread's CPU time, in seconds: time it was not running (a loaded
// machine's other work) does not count.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The same build under `Summary` and without a policy, one after the other
// in each iteration, so that both meet the same load: the counter ratio is
// the policy's fastest build over the fastest without, in CPU time (the
// iteration time is the policy's build).
template <typename Summary>
void BuildRatio(benchmark::State& state) {
  double fastest = 1e300;
  double fastest_plain = 1e300;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    const double start = ThreadSeconds();
    auto plain = BuildSearchTree<binary_tree::NoSummary>();
    const double middle = ThreadSeconds();
    auto tree = BuildSearchTree<Summary>();
    const double end = ThreadSeconds();
    benchmark::DoNotOptimize(plain->root);
    benchmark::DoNotOptimize(tree->root);
    fastest = std::min(fastest, end - middle);
    fastest_plain = std::min(fastest_plain, middle - start);
    state.SetIterationTime(end - middle);
  }
  state.counters["fastest_ms"] = fastest * 1e3;
  state.counters["fastest_none_ms"] = fastest_plain * 1e3;
  state.counters["ratio"] = fastest / fastest_plain;
}

// ----- Trees without a policy against the code before summaries ----------
constexpr std::int32_t kPlainNodes = 1'000'000;

// A random tree of `n` nodes: each node hangs from a free slot chosen at
// random (tests/tree_shapes.h's random shape), through EmplaceLeft/Right.
template <typename Container>
void BuildRandom(Container& tree, std::int32_t n, std::vector<typename Container::Node*>* nodes) {
  using Node = typename Container::Node;
  std::mt19937 random(1);
  if (!tree.CreateRoot(0)) return;
  std::vector<std::pair<Node*, bool>> free_slots{{tree.root, true}, {tree.root, false}};
  if (nodes != nullptr) nodes->push_back(tree.root);
  for (std::int32_t i = 1; i < n; ++i) {
    const std::size_t k = random() % free_slots.size();
    const auto [parent, left] = free_slots[k];
    free_slots[k] = free_slots.back();
    free_slots.pop_back();
    Node* child = left ? tree.EmplaceLeft(parent, i) : tree.EmplaceRight(parent, i);
    free_slots.emplace_back(child, true);
    free_slots.emplace_back(child, false);
    if (nodes != nullptr) nodes->push_back(child);
  }
}

template <typename Container>
void PlainInsert(benchmark::State& state) {
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    auto tree = std::make_unique<Container>();
    BuildRandom(*tree, kPlainNodes, nullptr);
    benchmark::DoNotOptimize(tree->root);
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPlainNodes);
}

// Remove of each leaf's subtree in turn, deepest built first.
template <typename Container>
void PlainRemove(benchmark::State& state) {
  using Node = typename Container::Node;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    state.PauseTiming();
    auto tree = std::make_unique<Container>();
    std::vector<Node*> nodes;
    BuildRandom(*tree, kPlainNodes, &nodes);
    state.ResumeTiming();
    // Children before parents: each removal takes one node.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      benchmark::DoNotOptimize(tree->Remove(*it));
    }
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPlainNodes);
}

template <typename Container>
void PlainRotate(benchmark::State& state) {
  using Node = typename Container::Node;
  Container tree;
  std::vector<Node*> nodes;
  BuildRandom(tree, kPlainNodes, &nodes);
  std::mt19937 random(3);
  std::vector<Node*> picks;
  picks.reserve(1 << 16);
  for (int i = 0; i < 1 << 16; ++i) picks.push_back(nodes[random() % nodes.size()]);
  std::size_t i = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    // A rotation and its inverse: the shape comes back.
    Node* const node = picks[i];
    if (tree.RotateLeft(node)) benchmark::DoNotOptimize(tree.RotateRight(node->parent));
    if (tree.RotateRight(node)) benchmark::DoNotOptimize(tree.RotateLeft(node->parent));
    i = (i + 1) % picks.size();
  }
}

template <typename Container>
void PlainCopy(benchmark::State& state) {
  Container tree;
  BuildRandom(tree, kPlainNodes, nullptr);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    auto copy = std::make_unique<Container>(tree);
    benchmark::DoNotOptimize(copy->root);
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPlainNodes);
}

template <typename Container>
void PlainRelease(benchmark::State& state) {
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    state.PauseTiming();
    auto tree = std::make_unique<Container>();
    BuildRandom(*tree, kPlainNodes, nullptr);
    state.ResumeTiming();
    tree.reset();
  }
  state.SetItemsProcessed(state.iterations() * kPlainNodes);
}

using Present = binary_tree::BinaryTree<std::int32_t>;
using Earlier = bench::baseline::PlainContainer<std::int32_t>;

// Registers `function` under `name`; the library owns what it registers.
benchmark::internal::Benchmark* Add(const char* name, benchmark::internal::Function* function) {
  // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
  return benchmark::internal::RegisterBenchmarkInternal(
      new benchmark::internal::FunctionBenchmark(name, function));
}

void Register() {
  for (const std::int64_t edits : {10'000, 100'000, 1'000'000}) {
    Add("summary/rope/counted", RopeEdits)
        ->Arg(edits)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(edits >= 1'000'000 ? 1 : 3);
  }
  Add("summary/select", Select);
  Add("summary/pbds_find_by_order", FindByOrder);
  Add("summary/rank", Rank);
  Add("summary/pbds_order_of_key", OrderOfKey);
  using binary_tree::OrderStatistics;
  Add("summary/build/none", BuildByKey<binary_tree::NoSummary>)->Unit(benchmark::kMillisecond);
  Add("summary/build/counts", BuildByKey<OrderStatistics>)->Unit(benchmark::kMillisecond);
  Add("summary/build/counts_no_update", BuildByKey<CountsNoUpdate>)->Unit(benchmark::kMillisecond);
  Add("summary/build/counts_to_root", BuildByKey<CountsToRoot>)->Unit(benchmark::kMillisecond);
  Add("summary/build/heights", BuildByKey<binary_tree::Heights>)->Unit(benchmark::kMillisecond);
  Add("summary/build/max", BuildByKey<Max>)->Unit(benchmark::kMillisecond);
  Add("summary/build/counts_and_max", BuildByKey<binary_tree::Summaries<OrderStatistics, Max>>)
      ->Unit(benchmark::kMillisecond);
  Add("summary/build_ratio/counts", BuildRatio<OrderStatistics>)
      ->UseManualTime()
      ->Iterations(7)
      ->Unit(benchmark::kMillisecond);
  Add("summary/build_ratio/counts_no_update", BuildRatio<CountsNoUpdate>)
      ->UseManualTime()
      ->Iterations(7)
      ->Unit(benchmark::kMillisecond);
  Add("summary/build_ratio/counts_to_root", BuildRatio<CountsToRoot>)
      ->UseManualTime()
      ->Iterations(7)
      ->Unit(benchmark::kMillisecond);
  Add("summary/build_ratio/heights", BuildRatio<binary_tree::Heights>)
      ->UseManualTime()
      ->Iterations(7)
      ->Unit(benchmark::kMillisecond);
  Add("summary/build_ratio/max", BuildRatio<Max>)
      ->UseManualTime()
      ->Iterations(7)
      ->Unit(benchmark::kMillisecond);
  Add("summary/build_ratio/counts_and_max",
      BuildRatio<binary_tree::Summaries<OrderStatistics, Max>>)
      ->UseManualTime()
      ->Iterations(7)
      ->Unit(benchmark::kMillisecond);
  Add("summary/plain/insert", PlainInsert<Present>)->Unit(benchmark::kMillisecond);
  Add("summary/baseline/insert", PlainInsert<Earlier>)->Unit(benchmark::kMillisecond);
  Add("summary/plain/remove", PlainRemove<Present>)->Unit(benchmark::kMillisecond);
  Add("summary/baseline/remove", PlainRemove<Earlier>)->Unit(benchmark::kMillisecond);
  Add("summary/plain/rotate", PlainRotate<Present>);
  Add("summary/baseline/rotate", PlainRotate<Earlier>);
  Add("summary/plain/copy", PlainCopy<Present>)->Unit(benchmark::kMillisecond);
  Add("summary/baseline/copy", PlainCopy<Earlier>)->Unit(benchmark::kMillisecond);
  Add("summary/plain/release", PlainRelease<Present>)->Unit(benchmark::kMillisecond);
  Add("summary/baseline/release", PlainRelease<Earlier>)->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
