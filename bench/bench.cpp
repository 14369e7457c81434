// Benchmarks of a BinaryTree's build, release, copy, == and Extract/Attach on
// three allocators, against floors (the allocator alone, a bare walk) and the
// standard containers on the same allocator; its whole-tree loops beside
// recursive references and the earlier implementation over the same nodes;
// a hand-rolled unique_ptr tree; plus the helper modes that bench/run uses
// for the memory figures and the hand-rolled tree's stack overflow.
#include <benchmark/benchmark.h>
#include <binary_tree/binary_tree.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "allocation.h"
#include "baseline.h"
#include "plan.h"
#include "references.h"
#include "tree_shapes.h"

namespace {

using binary_tree::BinaryTree;
using binary_tree::TreeNode;
using binary_tree::detail::PreOrderSteps;

using bench::ArenaBytes;
using bench::Clock;
using bench::EvictCaches;
using bench::Node;
using bench::Plan;
using bench::PlanFor;
using bench::ResetHeap;
using bench::Seconds;
using bench::Shape;

constexpr Shape kShapes[] = {Shape::kComplete,   Shape::kRandom, Shape::kLeftChain,
                             Shape::kRightChain, Shape::kZigZag, Shape::kSearch};
constexpr std::int32_t kSizes[] = {1'000, 100'000, 1'000'000, 10'000'000};

// Deeper trees than this are not walked by recursion: the thread's stack
// would not hold it.
constexpr std::int32_t kMaxRecursionDepth = 10'000;

template <typename Setup>
using TreeOn = BinaryTree<std::int32_t, typename Setup::template Allocator<std::int32_t>>;
template <typename Setup>
using SetOn = std::set<std::int32_t, std::less<std::int32_t>,
                       typename Setup::template Allocator<std::int32_t>>;
template <typename Setup>
using MapOn =
    std::map<std::int32_t, std::int32_t, std::less<std::int32_t>,
             typename Setup::template Allocator<std::pair<const std::int32_t, std::int32_t>>>;

// The node allocator a tree uses, for the floors that allocate and release
// nodes the way the container does, without it.
template <typename Tree>
using NodeAllocatorOf =
    typename std::allocator_traits<typename Tree::allocator_type>::template rebind_alloc<Node>;
template <typename Tree>
using NodeTraitsOf = std::allocator_traits<NodeAllocatorOf<Tree>>;

struct Case {
  Shape shape;
  std::int32_t n;
  bool small = false;  // Extract/Attach: the subtree of about kSmallPart nodes
};

// Builds the plan's tree into the empty `tree` through the container's
// insertions; `handles` (of the plan's size) receives each node by index.
template <typename Tree>
void BuildTree(Tree& tree, const Plan& plan, std::vector<Node*>& handles) {
  handles[0] = tree.EmplaceRoot(0);
  const std::size_t n = plan.parent.size();
  for (std::size_t i = 1; i < n; ++i) {
    Node* parent = handles[static_cast<std::size_t>(plan.parent[i])];
    const auto value = static_cast<std::int32_t>(i);
    handles[i] = plan.left[i] ? tree.EmplaceLeft(parent, value) : tree.EmplaceRight(parent, value);
  }
}

// Forgets the tree without releasing it, after something else released it.
template <typename Tree>
void Disown(Tree& tree) {
  tree.root = nullptr;
  tree.current = nullptr;
  tree.count = 0;
}

// What a user would write without the container: plain post-order recursion.
void ReleaseRecursively(Node* node) {
  if (node == nullptr) return;
  ReleaseRecursively(node->left);
  ReleaseRecursively(node->right);
  delete node;
}

// Building. Each tree is released after the clock stops.

template <typename Setup>
void Build(benchmark::State& state, Case c) {
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<Node*> handles(plan.parent.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    Setup setup(ArenaBytes(c.n, 1));
    TreeOn<Setup> tree(setup.template Get<std::int32_t>());
    const auto start = Clock::now();
    BuildTree(tree, plan, handles);
    state.SetIterationTime(Seconds(start));
  }
}

// The floor of building: N nodes from the same allocator, nothing linked.
template <typename Setup>
void NewNodes(benchmark::State& state, Case c) {
  using Tree = TreeOn<Setup>;
  using Traits = NodeTraitsOf<Tree>;
  std::vector<Node*> nodes(static_cast<std::size_t>(c.n));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    Setup setup(ArenaBytes(c.n, 1));
    NodeAllocatorOf<Tree> allocator(setup.template Get<std::int32_t>());
    const auto start = Clock::now();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      Node* node = Traits::allocate(allocator, 1);
      Traits::construct(allocator, node, static_cast<std::int32_t>(i));
      nodes[i] = node;
    }
    state.SetIterationTime(Seconds(start));
    benchmark::DoNotOptimize(nodes.data());
    for (Node* node : nodes) {
      Traits::destroy(allocator, node);
      Traits::deallocate(allocator, node, 1);
    }
  }
}

// Releasing. The tree is built before the clock starts; a resource is
// rebuilt after it stops, so on the monotonic resource the timed region is
// the walk and its no-op deallocations, and the resource's own release of
// its memory is timed for no one.

template <typename Setup>
void RemoveRoot(benchmark::State& state, Case c) {
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<Node*> handles(plan.parent.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    Setup setup(ArenaBytes(c.n, 1));
    TreeOn<Setup> tree(setup.template Get<std::int32_t>());
    BuildTree(tree, plan, handles);
    const auto start = Clock::now();
    const bool removed = tree.Remove(tree.root);
    state.SetIterationTime(Seconds(start));
    if (!removed || tree.count != 0) state.SkipWithError("nodes left after Remove");
  }
}

template <typename Setup>
void Destroy(benchmark::State& state, Case c) {
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<Node*> handles(plan.parent.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    Setup setup(ArenaBytes(c.n, 1));
    std::optional<TreeOn<Setup>> tree(std::in_place, setup.template Get<std::int32_t>());
    BuildTree(*tree, plan, handles);
    const auto start = Clock::now();
    tree.reset();
    state.SetIterationTime(Seconds(start));
  }
}

// The floor of releasing: the same nodes released through the same
// allocator in the same order, read from an array, with nothing else to do.
template <typename Setup>
void Floor(benchmark::State& state, Case c) {
  using Tree = TreeOn<Setup>;
  using Traits = NodeTraitsOf<Tree>;
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<Node*> handles(plan.parent.size());
  std::vector<Node*> order(plan.parent.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    Setup setup(ArenaBytes(c.n, 1));
    Tree tree(setup.template Get<std::int32_t>());
    BuildTree(tree, plan, handles);
    for (std::size_t k = 0; k < order.size(); ++k) {
      order[k] = handles[static_cast<std::size_t>(plan.post[k])];
    }
    NodeAllocatorOf<Tree> allocator(tree.get_allocator());
    const auto start = Clock::now();
    for (Node* node : order) {
      Traits::destroy(allocator, node);
      Traits::deallocate(allocator, node, 1);
    }
    state.SetIterationTime(Seconds(start));
    Disown(tree);
  }
}

void Recursive(benchmark::State& state, Case c) {
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<Node*> handles(plan.parent.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    tree_shapes::Tree tree;
    BuildTree(tree, plan, handles);
    const auto start = Clock::now();
    ReleaseRecursively(tree.root);
    state.SetIterationTime(Seconds(start));
    Disown(tree);
  }
}

// Copying and comparing. The source (and for ==, its copy) is built before
// the clock starts; copies take the source's allocator, so all of them
// draw on the same resource.

template <typename Setup>
void Copy(benchmark::State& state, Case c) {
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<Node*> handles(plan.parent.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    Setup setup(ArenaBytes(c.n, 2));
    TreeOn<Setup> source(setup.template Get<std::int32_t>());
    BuildTree(source, plan, handles);
    std::optional<TreeOn<Setup>> copy;
    const auto start = Clock::now();
    copy.emplace(source, source.get_allocator());
    state.SetIterationTime(Seconds(start));
    if (copy->count != source.count) state.SkipWithError("copy of another size");
  }
}

// The floor of copying: one pre-order walk of the source that makes a node
// with each value, kept in an array, linked to nothing.
template <typename Setup>
void CopyFloor(benchmark::State& state, Case c) {
  using Tree = TreeOn<Setup>;
  using Traits = NodeTraitsOf<Tree>;
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<Node*> handles(plan.parent.size());
  std::vector<Node*> made(plan.parent.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    Setup setup(ArenaBytes(c.n, 2));
    Tree source(setup.template Get<std::int32_t>());
    BuildTree(source, plan, handles);
    NodeAllocatorOf<Tree> allocator(source.get_allocator());
    const Node* const top = source.root;
    const auto start = Clock::now();
    Node** out = made.data();
    for (const Node* at = top; at != nullptr; at = PreOrderSteps::Next(at, top)) {
      Node* node = Traits::allocate(allocator, 1);
      Traits::construct(allocator, node, at->value);
      *out++ = node;
    }
    state.SetIterationTime(Seconds(start));
    for (Node* node : made) {
      Traits::destroy(allocator, node);
      Traits::deallocate(allocator, node, 1);
    }
  }
}

template <typename Setup>
void Equal(benchmark::State& state, Case c) {
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<Node*> handles(plan.parent.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    Setup setup(ArenaBytes(c.n, 2));
    TreeOn<Setup> source(setup.template Get<std::int32_t>());
    BuildTree(source, plan, handles);
    const TreeOn<Setup> copy(source, source.get_allocator());
    const auto start = Clock::now();
    const bool same = source == copy;
    state.SetIterationTime(Seconds(start));
    if (!same) state.SkipWithError("a copy compares unequal");
  }
}

// The floor of ==: one pre-order walk of both trees side by side, reading
// every value, comparing nothing.
template <typename Setup>
void WalkBoth(benchmark::State& state, Case c) {
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<Node*> handles(plan.parent.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    Setup setup(ArenaBytes(c.n, 2));
    TreeOn<Setup> source(setup.template Get<std::int32_t>());
    BuildTree(source, plan, handles);
    const TreeOn<Setup> copy(source, source.get_allocator());
    const Node* const top_a = source.root;
    const Node* const top_b = copy.root;
    const auto start = Clock::now();
    std::int32_t mix = 0;
    for (const Node *a = top_a, *b = top_b; a != nullptr;
         a = PreOrderSteps::Next(a, top_a), b = PreOrderSteps::Next(b, top_b)) {
      mix ^= a->value ^ b->value;
    }
    benchmark::DoNotOptimize(mix);
    state.SetIterationTime(Seconds(start));
  }
}

// Extract of a subtree and Attach of it back in its place, which leaves the
// tree as it was: one tree serves every iteration. Counters: the two times
// apart (each includes one reading of the clock) and the subtree's size.
template <typename Setup>
void ExtractAttach(benchmark::State& state, Case c) {
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<Node*> handles(plan.parent.size());
  Setup setup(ArenaBytes(c.n, 1));
  TreeOn<Setup> tree(setup.template Get<std::int32_t>());
  BuildTree(tree, plan, handles);
  const auto at = static_cast<std::size_t>(c.small ? plan.small : plan.half);
  Node* const node = handles[at];
  Node* const parent = handles[static_cast<std::size_t>(plan.parent[at])];
  const bool left = plan.left[at];
  double extract_s = 0;
  double attach_s = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    const auto start = Clock::now();
    TreeOn<Setup> cut = tree.Extract(node);
    const auto cut_at = Clock::now();
    const bool attached =
        left ? tree.AttachLeft(parent, std::move(cut)) : tree.AttachRight(parent, std::move(cut));
    const auto end = Clock::now();
    extract_s += Seconds(start, cut_at);
    attach_s += Seconds(cut_at, end);
    state.SetIterationTime(Seconds(start, end));
    if (!attached || tree.current != node || tree.count != c.n) {
      state.SkipWithError("Extract/Attach did not restore the tree");
    }
  }
  state.counters["extract"] = benchmark::Counter(extract_s, benchmark::Counter::kAvgIterations);
  state.counters["attach"] = benchmark::Counter(attach_s, benchmark::Counter::kAvgIterations);
  state.counters["extracted"] = c.small ? plan.small_size : plan.half_size;
}

// The standard containers hold the tree's in-order positions, inserted in
// the order the tree's nodes were: the same keys, sorted the same way, with
// the same relation between allocation order and key order. One iteration
// goes through a container's life on one resource: fill it (the time
// reported), copy it, compare the two, release the copy (untimed), release
// the original. Counters: the copy, == and release times. With kCold (the
// peer of the walks benchmark below), each timed region starts with cold
// caches, and an iteration over the original is timed too, before the copy.
template <typename Container>
void Insert(Container& container, std::int32_t key) {
  if constexpr (std::is_same_v<typename Container::key_type, typename Container::value_type>) {
    container.insert(key);
  } else {
    container.emplace(key, key);
  }
}

template <typename Setup, template <typename> class ContainerOn, bool kCold = false>
void Standard(benchmark::State& state, Case c) {
  using Container = ContainerOn<Setup>;
  const Plan& plan = PlanFor(c.shape, c.n);
  double copy_s = 0;
  double equal_s = 0;
  double release_s = 0;
  double iterate_s = 0;
  auto evict = [&] {
    if constexpr (kCold) EvictCaches(c.n);
  };
  if (kCold && std::is_same_v<Setup, bench::DefaultHeap>) bench::PrepareHeap(ArenaBytes(c.n, 2));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    Setup setup(ArenaBytes(c.n, 2));
    std::optional<Container> original(std::in_place,
                                      setup.template Get<typename Container::value_type>());
    auto start = Clock::now();
    for (std::int32_t key : plan.keys) Insert(*original, key);
    state.SetIterationTime(Seconds(start));
    if constexpr (kCold) {
      evict();
      start = Clock::now();
      std::int64_t sum = 0;
      for (const auto& element : *original) sum += element;
      benchmark::DoNotOptimize(sum);
      iterate_s += Seconds(start);
    }
    {
      std::optional<Container> copy;
      evict();
      start = Clock::now();
      copy.emplace(*original, original->get_allocator());
      copy_s += Seconds(start);
      evict();
      start = Clock::now();
      const bool same = *original == *copy;
      equal_s += Seconds(start);
      if (!same) state.SkipWithError("a copy compares unequal");
    }
    evict();
    start = Clock::now();
    original.reset();
    release_s += Seconds(start);
  }
  state.counters["copy"] = benchmark::Counter(copy_s, benchmark::Counter::kAvgIterations);
  state.counters["equal"] = benchmark::Counter(equal_s, benchmark::Counter::kAvgIterations);
  state.counters["release"] = benchmark::Counter(release_s, benchmark::Counter::kAvgIterations);
  if constexpr (kCold) {
    state.counters["iterate"] = benchmark::Counter(iterate_s, benchmark::Counter::kAvgIterations);
  }
}

// Whether the library offers ForEach(walk, f) for this walk: found by
// argument-dependent lookup, so this compiles before it exists and measures
// it once it does.
template <typename Walk, typename F, typename = void>
struct HasForEach : std::false_type {};
template <typename Walk, typename F>
struct HasForEach<Walk, F, std::void_t<decltype(ForEach(std::declval<Walk>(), std::declval<F>()))>>
    : std::true_type {};

template <typename Walk, typename F>
void CallForEach(Walk walk, const F& f) {
  if constexpr (HasForEach<Walk, F>::value) ForEach(walk, f);
}

// The median of `samples`, which is not empty.
double Median(std::vector<double> samples) {
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  if (samples.size() % 2 == 1) return *middle;
  return (*middle + *std::max_element(samples.begin(), middle)) / 2;
}

// A range-for of the earlier iterators over a tree.
template <typename Steps>
using OldWalk = bench::baseline::Walk<const Node, Steps>;

// The library's whole-tree loops beside the same loops done by recursion
// and by the earlier implementation (baseline.h), on the same nodes: one
// iteration builds three trees from the plan, times each read-only
// operation (the walks of all three orders as range-for, ForEach,
// recursion and the earlier steps; Traverse; the three ==) in an order
// shuffled anew each iteration, then the three copies, each into a resource of its own,
// then releases the three trees one way each, the way given to each tree
// turning from one iteration to the next. Every timed region starts with
// cold caches (from kColdFrom nodes). Counters: each operation's median
// over the iterations, in ns per node, named w_<operation> (_rec the
// recursion, _old the earlier code, _again the earlier code timed once more;
// no recursion where the tree is deeper than kMaxRecursionDepth).
template <typename Setup>
void Walks(benchmark::State& state, Case c) {
  using Tree = TreeOn<Setup>;
  using bench::baseline::InOrderSteps;
  using bench::baseline::PostOrderSteps;
  using bench::baseline::PreOrderSteps;
  const Plan& plan = PlanFor(c.shape, c.n);
  const bool recursion = plan.height <= kMaxRecursionDepth;
  std::vector<Node*> handles(plan.parent.size());
  std::map<std::string, std::vector<double>> samples;
  // Shared by every run of this benchmark, so that the order of the
  // operations and the tree each release gets change from one repetition
  // to the next as from one iteration to the next.
  static std::mt19937 random(7);
  static std::size_t round = 0;
  std::int64_t sum = 0;
  auto visit = [&sum](const Node& node) { sum += node.value; };
  double total = 0;
  if (std::is_same_v<Setup, bench::DefaultHeap>) bench::PrepareHeap(ArenaBytes(c.n, 4));
  std::vector<Node*> in_post_order;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    // One tree for each way of releasing (three without recursion), and
    // `a` and `b` for the reads are the first two.
    Setup setup(ArenaBytes(c.n, 4));
    std::optional<Tree> trees[4];
    for (int k = 0; k < (recursion ? 4 : 3); ++k) {
      trees[k].emplace(setup.template Get<std::int32_t>());
      BuildTree(*trees[k], plan, handles);
    }
    const Tree& a = *trees[0];
    const Tree& b = *trees[1];
    auto time = [&](const std::string& name, auto&& operation) {
      EvictCaches(c.n);
      const auto start = Clock::now();
      operation();
      const double seconds = Seconds(start);
      samples[name].push_back(seconds);
      total += seconds;
    };
    auto check = [&state](bool same) {
      if (!same) state.SkipWithError("trees built alike compare unequal");
    };

    std::vector<std::pair<std::string, std::function<void()>>> reads = {
        {"pre_for",
         [&] {
           for (const Node& node : binary_tree::PreOrder(a)) visit(node);
         }},
        {"in_for",
         [&] {
           for (const Node& node : binary_tree::InOrder(a)) visit(node);
         }},
        {"post_for",
         [&] {
           for (const Node& node : binary_tree::PostOrder(a)) visit(node);
         }},
        {"pre_old",
         [&] {
           for (const Node& node : OldWalk<PreOrderSteps>(&a.root)) visit(node);
         }},
        {"in_old",
         [&] {
           for (const Node& node : OldWalk<InOrderSteps>(&a.root)) visit(node);
         }},
        {"post_old",
         [&] {
           for (const Node& node : OldWalk<PostOrderSteps>(&a.root)) visit(node);
         }},
        {"eq", [&] { check(a == b); }},
        {"eq_old", [&] { check(bench::baseline::SameSubtrees<Node>(a.root, b.root)); }},
        // The earlier code timed a second time: the ratio of the two is the
        // noise of this run.
        {"pre_again",
         [&] {
           for (const Node& node : OldWalk<PreOrderSteps>(&a.root)) visit(node);
         }},
        {"in_again",
         [&] {
           for (const Node& node : OldWalk<InOrderSteps>(&a.root)) visit(node);
         }},
        {"post_again",
         [&] {
           for (const Node& node : OldWalk<PostOrderSteps>(&a.root)) visit(node);
         }},
        {"eq_again", [&] { check(bench::baseline::SameSubtrees<Node>(a.root, b.root)); }},
    };
    if constexpr (HasForEach<decltype(binary_tree::PreOrder(a)), decltype(visit)>::value) {
      reads.emplace_back("pre_each", [&] { CallForEach(binary_tree::PreOrder(a), visit); });
      reads.emplace_back("in_each", [&] { CallForEach(binary_tree::InOrder(a), visit); });
      reads.emplace_back("post_each", [&] { CallForEach(binary_tree::PostOrder(a), visit); });
    }
    // The Euler tour with the same work on entering: beside pre_each, what
    // the between and leave events and the depth cost.
    reads.emplace_back("tour", [&] {
      binary_tree::Traverse(
          a, [&visit](const Node& node, binary_tree::TraverseEvent event, std::size_t) {
            if (event == binary_tree::TraverseEvent::kEnter) visit(node);
          });
    });
    if (recursion) {
      reads.emplace_back("pre_rec", [&] { bench::recursive::PreOrder(a.root, visit); });
      reads.emplace_back("in_rec", [&] { bench::recursive::InOrder(a.root, visit); });
      reads.emplace_back("post_rec", [&] { bench::recursive::PostOrder(a.root, visit); });
      reads.emplace_back("eq_rec", [&] { check(bench::recursive::Same<Node>(a.root, b.root)); });
    }
    std::shuffle(reads.begin(), reads.end(), random);
    for (auto& [name, operation] : reads) time(name, operation);

    // Copies of `a`, each into a resource of its own, released untimed.
    std::vector<std::string> copies = {"copy", "copy_old", "copy_again"};
    if (recursion) copies.emplace_back("copy_rec");
    std::shuffle(copies.begin(), copies.end(), random);
    for (const std::string& name : copies) {
      ResetHeap();
      Setup target(ArenaBytes(c.n, 1), 1);
      std::optional<Tree> copy;
      auto make = [&copy](const std::int32_t& value) { return copy->NewNode(value); };
      if (name == "copy") {
        time(name, [&] { copy.emplace(a, target.template Get<std::int32_t>()); });
      } else {
        copy.emplace(target.template Get<std::int32_t>());
        if (name == "copy_old" || name == "copy_again") {
          time(name, [&] {
            bench::baseline::CopyNodes(static_cast<const Node*>(a.root),
                                       static_cast<const Node*>(a.current), copy->root, copy->count,
                                       copy->current, make);
          });
        } else {
          time(name, [&] { copy->root = bench::recursive::Copy<Node>(a.root, nullptr, make); });
          copy->count = a.count;
          copy->current = copy->root;
        }
      }
      // The full comparison is left out at 10M nodes, where it would cost
      // more than the copy.
      if (copy->count != a.count || (c.n < 10'000'000 && !(*copy == a))) {
        state.SkipWithError("a copy differs");
      }
    }

    // Each tree released one way, in turns.
    // release_array: the same nodes freed in the same order from an array
    // (gathered untimed), the floor where the processor can run ahead.
    std::vector<std::string> releases = {"release", "release_old", "release_array"};
    if (recursion) releases.emplace_back("release_rec");
    std::rotate(releases.begin(),
                releases.begin() + static_cast<std::ptrdiff_t>(round++ % releases.size()),
                releases.end());
    for (std::size_t k = 0; k < releases.size(); ++k) {
      Tree& tree = *trees[k];
      auto free_node = [&tree](Node* node) { tree.DeleteNode(node); };
      const std::string& name = releases[k];
      if (name == "release") {
        time(name, [&] { benchmark::DoNotOptimize(tree.Remove(tree.root)); });
      } else if (name == "release_old") {
        time(name, [&] {
          Node* const top = tree.root;
          tree.root = nullptr;
          bench::baseline::ReleaseSubtree(top, tree.count, free_node);
        });
      } else if (name == "release_array") {
        in_post_order.clear();
        for (Node& node : binary_tree::PostOrder(tree)) in_post_order.push_back(&node);
        time(name, [&] {
          for (Node* node : in_post_order) tree.DeleteNode(node);
        });
      } else {
        time(name, [&] { bench::recursive::Release(tree.root, free_node); });
      }
      Disown(tree);
    }
    state.SetIterationTime(total);
    total = 0;
  }
  benchmark::DoNotOptimize(sum);
  for (const auto& [name, seconds] : samples) {
    state.counters["w_" + name] = Median(seconds) * 1e9 / c.n;
  }
}

// The hand-rolled unique_ptr tree on the plan's shape, its nodes made in
// the plan's order as the container's are: the build is the time reported;
// counters u_build, u_copy (recursive), u_equal (recursive, against that
// copy) and u_destroy (its destructor), medians in ns per node, each timed
// region starting with cold caches.
void HandRolled(benchmark::State& state, Case c) {
  using HandNode = bench::hand_rolled::Node<std::int32_t>;
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<HandNode*> handles(plan.parent.size());
  std::map<std::string, std::vector<double>> samples;
  bench::PrepareHeap(ArenaBytes(c.n, 2));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    EvictCaches(c.n);
    auto start = Clock::now();
    std::unique_ptr<HandNode> root(new HandNode{0, nullptr, nullptr, nullptr});
    handles[0] = root.get();
    for (std::size_t i = 1; i < handles.size(); ++i) {
      HandNode* parent = handles[static_cast<std::size_t>(plan.parent[i])];
      std::unique_ptr<HandNode>& slot = plan.left[i] ? parent->left : parent->right;
      // An aggregate, which std::make_unique cannot build before C++20.
      // NOLINTNEXTLINE(modernize-make-unique)
      slot.reset(new HandNode{static_cast<std::int32_t>(i), nullptr, nullptr, parent});
      handles[i] = slot.get();
    }
    double seconds = Seconds(start);
    state.SetIterationTime(seconds);
    samples["build"].push_back(seconds);
    {
      EvictCaches(c.n);
      start = Clock::now();
      std::unique_ptr<HandNode> copy = bench::hand_rolled::Copy<std::int32_t>(*root, nullptr);
      samples["copy"].push_back(Seconds(start));
      EvictCaches(c.n);
      start = Clock::now();
      const bool same = bench::hand_rolled::Same(root.get(), copy.get());
      samples["equal"].push_back(Seconds(start));
      if (!same) state.SkipWithError("a copy compares unequal");
    }
    EvictCaches(c.n);
    start = Clock::now();
    root.reset();
    samples["destroy"].push_back(Seconds(start));
  }
  for (const auto& [name, seconds] : samples) {
    state.counters["u_" + name] = Median(seconds) * 1e9 / c.n;
  }
}

// Few iterations at the large sizes: each one builds its tree afresh.
benchmark::IterationCount IterationsFor(std::int32_t n) {
  if (n <= 1'000) return 2'000;
  if (n <= 100'000) return 20;
  if (n <= 1'000'000) return 3;
  return 1;
}

// Extract/Attach reuse one tree, so they can afford more.
benchmark::IterationCount ExtractIterationsFor(std::int32_t n) {
  if (n <= 1'000) return 20'000;
  if (n <= 100'000) return 200;
  if (n <= 1'000'000) return 20;
  return 5;
}

// The walks benchmark times about twenty operations per iteration.
benchmark::IterationCount WalkIterationsFor(std::int32_t n) {
  if (n <= 1'000) return 20;
  if (n <= 100'000) return 3;
  return 1;
}

using Function = void (*)(benchmark::State&, Case);
struct Kind {
  const char* name;
  Function function;
  benchmark::IterationCount (*iterations)(std::int32_t) = IterationsFor;
  bool small = false;
  bool recursive = false;  // not run on trees deeper than kMaxRecursionDepth
};

template <typename Setup>
std::vector<Kind> KindsOn() {
  std::vector<Kind> kinds = {
      {"build", Build<Setup>},
      {"new", NewNodes<Setup>},
      {"remove", RemoveRoot<Setup>},
      {"destroy", Destroy<Setup>},
      {"floor", Floor<Setup>},
      {"copy", Copy<Setup>},
      {"copy_floor", CopyFloor<Setup>},
      {"equal", Equal<Setup>},
      {"walk_both", WalkBoth<Setup>},
      {"xa", ExtractAttach<Setup>, ExtractIterationsFor},
      {"xa_small", ExtractAttach<Setup>, ExtractIterationsFor, true},
      {"set", Standard<Setup, SetOn>},
      {"walks", Walks<Setup>, WalkIterationsFor},
      {"set_cold", Standard<Setup, SetOn, true>},
  };
  if (std::is_same_v<Setup, bench::DefaultHeap>) {
    kinds.push_back({"recursive", Recursive, IterationsFor, false, true});
    kinds.push_back({"map", Standard<Setup, MapOn>});
    kinds.push_back({"uptr", HandRolled, IterationsFor, false, true});
  }
  return kinds;
}

// One benchmark: a function and the case it measures.
class CaseBenchmark : public benchmark::internal::Benchmark {
 public:
  CaseBenchmark(const std::string& name, Function function, Case c)
      : Benchmark(name.c_str()), function_(function), case_(c) {}
  void Run(benchmark::State& state) override { function_(state, case_); }

 private:
  Function function_;
  Case case_;
};

// Every benchmark runs `repetitions` times, those of 10 million nodes (whose
// every iteration takes seconds) `large_repetitions` times.
void Register(int repetitions, int large_repetitions) {
  std::vector<std::pair<const char*, std::vector<Kind>>> setups = {
      {bench::DefaultHeap::kName, KindsOn<bench::DefaultHeap>()},
      {bench::Monotonic::kName, KindsOn<bench::Monotonic>()},
      {bench::Pool::kName, KindsOn<bench::Pool>()},
  };
  for (std::int32_t n : kSizes) {
    for (Shape shape : kShapes) {
      const bool deep =
          shape == Shape::kLeftChain || shape == Shape::kRightChain || shape == Shape::kZigZag;
      for (const auto& [setup, kinds] : setups) {
        for (const Kind& kind : kinds) {
          if (kind.recursive && deep && n > kMaxRecursionDepth) continue;
          const std::string name = std::string(kind.name) + "/" + setup + "/" + bench::Name(shape) +
                                   "/" + std::to_string(n);
          // The library owns what it registers.
          // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
          benchmark::internal::RegisterBenchmarkInternal(
              new CaseBenchmark(name, kind.function, Case{shape, n, kind.small}))
              ->UseManualTime()
              ->Unit(benchmark::kMicrosecond)
              ->Iterations(kind.iterations(n))
              ->Repetitions(n >= 10'000'000 ? large_repetitions : repetitions);
        }
      }
    }
  }
}

// Peak resident memory of this process so far, in KiB.
long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// `bench --peak-rss tree|set N`: builds one container of N elements and
// prints the peak resident memory before and after, in KiB. Run in a process
// of its own so that nothing else has raised the peak.
int PeakRss(const char* what, std::int32_t n) {
  const long before = PeakResidentKiB();
  if (std::strcmp(what, "tree") == 0) {
    tree_shapes::Tree tree;
    for (auto* last = tree.EmplaceRoot(0); tree.count < n;) {
      last = tree.EmplaceRight(last, tree.count);
    }
    benchmark::DoNotOptimize(tree.count);
    std::printf("%ld %ld\n", before, PeakResidentKiB());
  } else if (std::strcmp(what, "set") == 0) {
    std::set<std::int32_t> set;
    for (std::int32_t i = 0; i < n; ++i) set.insert(set.end(), i);
    benchmark::DoNotOptimize(&set);
    std::printf("%ld %ld\n", before, PeakResidentKiB());
  } else {
    std::fprintf(stderr, "--peak-rss takes tree or set\n");
    return 2;
  }
  return 0;
}

// One probe of the hand-rolled tree's recursion, in a child process: a left
// chain of `depth` nodes (built by a loop), then `what` (destroy, copy or
// compare) on a thread whose stack is 8 MiB, the usual main-thread stack
// on Linux. True when the child finished; false when it died, as a stack
// overflow kills it (SIGSEGV on the guard page).
bool SurvivesDepth(const char* what, std::int32_t depth) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    struct Probe {
      const char* what;
      std::int32_t depth;
    } probe{what, depth};
    auto run = [](void* argument) -> void* {
      const auto& p = *static_cast<const Probe*>(argument);
      using HandNode = bench::hand_rolled::Node<std::int32_t>;
      auto chain = [&p] {
        std::unique_ptr<HandNode> root(new HandNode{0, nullptr, nullptr, nullptr});
        HandNode* last = root.get();
        for (std::int32_t i = 1; i < p.depth; ++i) {
          // NOLINTNEXTLINE(modernize-make-unique): an aggregate, as above
          last->left.reset(new HandNode{i, nullptr, nullptr, last});
          last = last->left.get();
        }
        return root;
      };
      std::unique_ptr<HandNode> root = chain();
      if (std::strcmp(p.what, "destroy") == 0) {
        root.reset();
        return nullptr;
      }
      std::unique_ptr<HandNode> other;
      if (std::strcmp(p.what, "copy") == 0) {
        other = bench::hand_rolled::Copy<std::int32_t>(*root, nullptr);
      } else {
        other = chain();
        benchmark::DoNotOptimize(bench::hand_rolled::Same(root.get(), other.get()));
      }
      // Taken apart by a loop: a destructor would recurse as deep.
      for (std::unique_ptr<HandNode>* chain_root : {&root, &other}) {
        std::unique_ptr<HandNode> node = std::move(*chain_root);
        while (node) node = std::move(node->left);
      }
      return nullptr;
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, std::size_t{8} << 20);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, run, &probe) != 0) _exit(3);
    pthread_join(thread, nullptr);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `bench --overflow-depth destroy|copy|compare [MAX]`: the smallest depth
// of a left chain at which the hand-rolled tree's destructor (recursive
// copy, recursive ==) overflows an 8 MiB stack, to within 0.5%, found by
// doubling from 1024 and then bisecting; "> MAX" when MAX nodes (default
// 16M) still pass. Each probe is a child process of its own.
int OverflowDepth(const char* what, std::int32_t max) {
  if (std::strcmp(what, "destroy") != 0 && std::strcmp(what, "copy") != 0 &&
      std::strcmp(what, "compare") != 0) {
    std::fprintf(stderr, "--overflow-depth takes destroy, copy or compare\n");
    return 2;
  }
  std::int32_t passes = 1;
  std::int32_t fails = 1024;
  while (SurvivesDepth(what, fails)) {
    passes = fails;
    if (fails >= max) {
      std::printf("%s > %d\n", what, max);
      return 0;
    }
    fails = fails > max / 2 ? max : fails * 2;
  }
  while (fails - passes > fails / 200) {
    const std::int32_t middle = passes + (fails - passes) / 2;
    (SurvivesDepth(what, middle) ? passes : fails) = middle;
  }
  std::printf("%s %d\n", what, fails);
  return 0;
}

// Our own flag --large_repetitions=N is taken out before the library sees
// the rest; --benchmark_repetitions=N is read too, as the repetitions of
// all other sizes (1 when not given).
int Main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--peak-rss") == 0) {
    return PeakRss(argv[2], static_cast<std::int32_t>(std::atol(argv[3])));
  }
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--overflow-depth") == 0) {
    return OverflowDepth(argv[2], argc == 4 ? static_cast<std::int32_t>(std::atol(argv[3]))
                                            : std::int32_t{16} << 20);
  }
  if (argc == 2 && std::strcmp(argv[1], "--sizes") == 0) {
    std::printf("sizeof(TreeNode<std::int32_t>) %zu\n", sizeof(TreeNode<std::int32_t>));
#ifdef __GLIBCXX__
    std::printf("sizeof(std::set<std::int32_t> node) %zu\n",
                sizeof(std::_Rb_tree_node<std::int32_t>));
#endif
    return 0;
  }
  constexpr const char kLarge[] = "--large_repetitions=";
  constexpr const char kRepetitions[] = "--benchmark_repetitions=";
  int repetitions = 1;
  int large_repetitions = 0;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kLarge, sizeof kLarge - 1) == 0) {
      large_repetitions = std::atoi(argv[i] + sizeof kLarge - 1);
      continue;
    }
    if (std::strncmp(argv[i], kRepetitions, sizeof kRepetitions - 1) == 0) {
      repetitions = std::atoi(argv[i] + sizeof kRepetitions - 1);
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  if (repetitions < 1) repetitions = 1;
  if (large_repetitions < 1) large_repetitions = repetitions;
  bench::TuneHeap();
  Register(repetitions, large_repetitions);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace

// Running out of memory ends the run with a message rather than an
// unhandled exception.
int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench: %s\n", error.what());
    return 1;
  }
}
