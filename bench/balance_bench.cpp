// The balancing steps, measured:
// - sorted/<step>/<op>/<n> against multiset/<op>/<n>: InsertSorted of n
//   random keys into an empty tree ("insert"), LowerBound of n random keys
//   in the tree they made ("lower_bound"), and EraseSorted of half of them,
//   each found with Find first ("erase_half"), beside std::multiset's
//   insert, lower_bound and erase(find(key)); <step> is avl (kAvl, on
//   Heights), unbalanced, splay (kSplay) or scapegoat (kScapegoat, on
//   OrderStatistics). Time per key.
// - rope/<text>: 100 000 random single-character insertions and erasures
//   (half each) at random positions of a 1 MiB text, in examples/rope.h's
//   rope (Split and Join), a std::string and __gnu_cxx::crope (libstdc++).
// - rebalance/<n> against copy/<n>: Rebalance of a copy of a tree made by
//   n random insertions, against making that copy.
#include <benchmark/benchmark.h>
#include <binary_tree/balance.h>
#include <binary_tree/binary_tree.h>
#include <binary_tree/search.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#if __has_include(<ext/rope>)
#include <ext/rope>
// The macro stays undefined where the header is missing. `#if` reads an undefined name as 0, so
// CropeEdits and its registration drop out together.
#define BALANCE_BENCH_HAVE_CROPE 1
#endif

#include "rope.h"

namespace {

using Plain = binary_tree::BinaryTree<std::int32_t>;
using Counted = binary_tree::BinaryTree<std::int32_t, std::allocator<std::int32_t>,
                                        binary_tree::OrderStatistics>;
using Heighted =
    binary_tree::BinaryTree<std::int32_t, std::allocator<std::int32_t>, binary_tree::Heights>;

// The same `n` and `seed` give the same keys on every call, so the trees and the multisets work on
// identical input. Values may repeat, which is why std::multiset, not std::set, is the peer.
std::vector<std::int32_t> Keys(std::int64_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::int32_t> keys(static_cast<std::size_t>(n));
  // The shift drops one of the generator's 32 bits, so the largest draw, 4294967295, becomes
  // 2147483647 and each key fits a non-negative std::int32_t.
  for (auto& key : keys) key = static_cast<std::int32_t>(random() >> 1);
  return keys;
}

// ----- Sorted insertion, search and removal ---------------------------------
template <typename Tree, typename Step>
void SortedInsert(benchmark::State& state) {
  const auto keys = Keys(state.range(0), 1);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    Tree tree;
    for (const std::int32_t key : keys) binary_tree::InsertSorted(tree, key, std::less<>{}, Step{});
    benchmark::DoNotOptimize(tree.root);
    // The tree is emptied while the clock is stopped. Left to the destructor at the end of the
    // body, the release of n nodes would be timed as part of the insertions.
    state.PauseTiming();
    tree.clear();
    state.ResumeTiming();
  }
  // An iteration's time covers all n keys; the item count turns it into a rate. With n = 100,000,
  // an iteration of 10 ms shows as 10 million items a second, or 100 ns a key.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Searching changes nothing, so one tree, built before the loop, serves every iteration. The
// probes come from another seed than the keys, so a probe matches a key only by chance.
template <typename Tree, typename Step>
void SortedLowerBound(benchmark::State& state) {
  const auto keys = Keys(state.range(0), 1);
  const auto probes = Keys(state.range(0), 2);
  Tree tree;
  for (const std::int32_t key : keys) binary_tree::InsertSorted(tree, key, std::less<>{}, Step{});
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    for (const std::int32_t probe : probes) {
      // LowerBound is not given the step, and the tree is passed as const: the splay variant is
      // therefore measured on the shape its insertions left, with no splaying during the searches.
      benchmark::DoNotOptimize(binary_tree::LowerBound(std::as_const(tree), probe));
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Erasing uses the tree up, so each iteration builds a new one with the clock stopped.
template <typename Tree, typename Step>
void SortedEraseHalf(benchmark::State& state) {
  const auto keys = Keys(state.range(0), 1);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    state.PauseTiming();
    Tree tree;
    for (const std::int32_t key : keys) binary_tree::InsertSorted(tree, key, std::less<>{}, Step{});
    state.ResumeTiming();
    // Takes the keys at even positions of the insertion order: 50,000 erasures for n = 100,000.
    // Find has a match each time even with duplicates, because a value is erased at most as often
    // as it was inserted.
    for (std::size_t i = 0; i < keys.size(); i += 2) {
      binary_tree::EraseSorted(tree, binary_tree::Find(tree, keys[i]), Step{});
    }
    benchmark::DoNotOptimize(tree.root);
    state.PauseTiming();
    tree.clear();
    state.ResumeTiming();
  }
  // Half of n is the number of erasures only for even n, as both registered sizes are; for n = 5
  // the loop would erase 3.
  state.SetItemsProcessed(state.iterations() * state.range(0) / 2);
}

void MultisetInsert(benchmark::State& state) {
  const auto keys = Keys(state.range(0), 1);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    std::multiset<std::int32_t> set;
    for (const std::int32_t key : keys) set.insert(key);
    benchmark::DoNotOptimize(set.size());
    state.PauseTiming();
    set.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void MultisetLowerBound(benchmark::State& state) {
  const auto keys = Keys(state.range(0), 1);
  const auto probes = Keys(state.range(0), 2);
  // Holds the same keys as the tree in SortedLowerBound and is likewise built once, untimed.
  const std::multiset<std::int32_t> set(keys.begin(), keys.end());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    for (const std::int32_t probe : probes) benchmark::DoNotOptimize(set.lower_bound(probe));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void MultisetEraseHalf(benchmark::State& state) {
  const auto keys = Keys(state.range(0), 1);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    state.PauseTiming();
    std::multiset<std::int32_t> set;
    for (const std::int32_t key : keys) set.insert(key);
    state.ResumeTiming();
    // Erases through the iterator, so one element goes. Erasing by key would remove all equal
    // elements, and a later find of a duplicate would return end(), which must not be erased.
    for (std::size_t i = 0; i < keys.size(); i += 2) set.erase(set.find(keys[i]));
    benchmark::DoNotOptimize(set.size());
    state.PauseTiming();
    set.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) / 2);
}

// ----- The rope ---------------------------------------------------------------
constexpr std::int32_t kText = 1 << 20;
constexpr std::int32_t kEdits = 100'000;

// The edits, the same for every text: an insertion or an erasure at a
// random position of the text as it is then.
template <typename Insert, typename Erase>
void Edit(std::int32_t size, Insert insert, Erase erase) {
  // Seeded anew on each call, so every iteration replays the edits from the start.
  std::mt19937 random(11);
  for (std::int32_t i = 0; i < kEdits; ++i) {
    if (random() % 2 == 0) {
      // `size + 1` lets the position equal the size, which appends.
      insert(static_cast<std::int32_t>(random() % static_cast<unsigned>(size + 1)),
             static_cast<char>('a' + random() % 26));
      // `size` is this function's own count of the text's length. It must change by exactly one
      // with each callback, or later positions could fall outside the text.
      ++size;
    } else {
      // The divisor cannot reach zero: even if all 100,000 edits were erasures, 948,576 of the
      // 1,048,576 characters would remain.
      erase(static_cast<std::int32_t>(random() % static_cast<unsigned>(size)));
      --size;
    }
  }
}

std::string Text() {
  std::string text(kText, ' ');
  std::mt19937 random(5);
  for (char& c : text) c = static_cast<char>('a' + random() % 26);
  return text;
}

void RopeEdits(benchmark::State& state) {
  const std::string text = Text();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    state.PauseTiming();
    // Held by pointer so that reset() below can destroy the rope while the clock is stopped; a
    // local object would die after ResumeTiming.
    auto rope = std::make_unique<rope::Rope>(text);
    state.ResumeTiming();
    Edit(
        kText, [&](std::int32_t at, char c) { rope->Insert(at, c); },
        [&](std::int32_t at) { rope->Erase(at); });
    benchmark::DoNotOptimize(rope->size());
    state.PauseTiming();
    rope.reset();
    state.ResumeTiming();
  }
}

// Each edit moves the characters behind its position, about half the text on average, so the cost
// grows with the text's length.
void StringEdits(benchmark::State& state) {
  const std::string text = Text();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    state.PauseTiming();
    // Unlike the ropes, this is destroyed with the clock running, but that is a single
    // deallocation beside 100,000 edits.
    std::string edited = text;
    state.ResumeTiming();
    Edit(
        kText, [&](std::int32_t at, char c) { edited.insert(edited.begin() + at, c); },
        [&](std::int32_t at) { edited.erase(edited.begin() + at); });
    benchmark::DoNotOptimize(edited.data());
  }
}

#if BALANCE_BENCH_HAVE_CROPE
void CropeEdits(benchmark::State& state) {
  const std::string text = Text();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    state.PauseTiming();
    auto edited = std::make_unique<__gnu_cxx::crope>(text.c_str(), text.size());
    state.ResumeTiming();
    Edit(
        kText, [&](std::int32_t at, char c) { edited->insert(static_cast<std::size_t>(at), c); },
        [&](std::int32_t at) { edited->erase(static_cast<std::size_t>(at), 1); });
    benchmark::DoNotOptimize(edited->size());
    state.PauseTiming();
    edited.reset();
    state.ResumeTiming();
  }
}
#endif

// ----- Rebalance against a copy -------------------------------------------------
Plain RandomInsertions(std::int64_t n) {
  Plain tree;
  // The temporary vector lives until the loop ends, since the range-for binds it directly.
  for (const std::int32_t key : Keys(n, 3)) binary_tree::InsertSorted(tree, key);
  return tree;
}

// Rebalance changes the tree it is given, so each iteration takes a new copy of `original`, made
// untimed. CopyOfTheTree starts from an identical tree, which makes the two times comparable.
void RebalanceOfACopy(benchmark::State& state) {
  const Plain original = RandomInsertions(state.range(0));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    state.PauseTiming();
    auto copy = std::make_unique<Plain>(original);
    state.ResumeTiming();
    binary_tree::Rebalance(*copy);
    benchmark::DoNotOptimize(copy->root);
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void CopyOfTheTree(benchmark::State& state) {
  const Plain original = RandomInsertions(state.range(0));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    // Here the copy itself is the timed work, including the allocation of the container object;
    // only its release is left out.
    auto copy = std::make_unique<Plain>(original);
    benchmark::DoNotOptimize(copy->root);
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Registers `function` under `name`; the library owns what it registers.
benchmark::internal::Benchmark* Add(const std::string& name,
                                    benchmark::internal::Function* function) {
  // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
  return benchmark::internal::RegisterBenchmarkInternal(
      new benchmark::internal::FunctionBenchmark(name.c_str(), function));
}

template <typename Tree, typename Step>
void AddSorted(const std::string& step) {
  // The library appends the argument to the name, giving for example sorted/avl/insert/100000.
  for (const std::int64_t n : {100'000, 1'000'000}) {
    Add("sorted/" + step + "/insert", SortedInsert<Tree, Step>)
        ->Arg(n)
        ->Unit(benchmark::kNanosecond);
    Add("sorted/" + step + "/lower_bound", SortedLowerBound<Tree, Step>)->Arg(n);
    Add("sorted/" + step + "/erase_half", SortedEraseHalf<Tree, Step>)->Arg(n);
  }
}

void Register() {
  for (const std::int64_t n : {100'000, 1'000'000}) {
    Add("multiset/insert", MultisetInsert)->Arg(n);
    Add("multiset/lower_bound", MultisetLowerBound)->Arg(n);
    Add("multiset/erase_half", MultisetEraseHalf)->Arg(n);
  }
  AddSorted<Heighted, binary_tree::AvlBalance>("avl");
  AddSorted<Plain, binary_tree::Unbalanced>("unbalanced");
  AddSorted<Plain, binary_tree::SplayBalance>("splay");
  AddSorted<Counted, binary_tree::ScapegoatBalance>("scapegoat");
  // Three iterations are fixed because one is already 100,000 edits. No item count is set, so the
  // time is for a whole iteration: 1 ms means 10 ns an edit.
  Add("rope/split_join", RopeEdits)->Unit(benchmark::kMillisecond)->Iterations(3);
  Add("rope/std_string", StringEdits)->Unit(benchmark::kMillisecond)->Iterations(3);
#if BALANCE_BENCH_HAVE_CROPE
  Add("rope/gnu_crope", CropeEdits)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif
  // With a million nodes, 1 ms in the report is 1 ns a node.
  Add("rebalance", RebalanceOfACopy)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
  Add("copy", CopyOfTheTree)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before RunSpecifiedBenchmarks, which runs only what is registered by then.
  Register();
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows from argv; anything left over ends the program here,
  // before a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
