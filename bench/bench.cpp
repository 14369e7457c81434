// Benchmarks of building and releasing a BinaryTree against the allocator
// alone, a recursive walk and the standard containers, plus the helper modes
// that bench/run uses for the memory figures.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <binary_tree/binary_tree.h>
#include "tree_shapes.h"

namespace {

using binary_tree::BinaryTree;
using binary_tree::TreeNode;

using tree_shapes::Node;
using tree_shapes::Shape;
using tree_shapes::Tree;
using Clock = std::chrono::steady_clock;

constexpr Shape kShapes[] = {Shape::kComplete, Shape::kRandom, Shape::kLeftChain,
                             Shape::kRightChain, Shape::kZigZag};
constexpr std::int32_t kSizes[] = {1'000, 100'000, 1'000'000, 10'000'000};

// Deeper trees than this are not walked by recursion: the thread's stack
// would not hold it.
constexpr std::int32_t kMaxRecursionDepth = 10'000;

// Everything about one shape and size that the timed loops need, computed
// once from a tree built by tree_shapes::Build. Nodes are named by their
// value, which is their insertion index.
struct Plan {
  std::vector<std::int32_t> parent;  // parent[i] of node i > 0
  std::vector<bool> left;            // whether node i hangs on the left
  std::vector<std::int32_t> post;    // node indices in post-order
  std::vector<std::int32_t> keys;    // in-order position of node i
  std::int32_t height = 0;
};

// The plan for `shape` and `n`, made on first use and kept: building the
// reference tree of 10 million nodes and walking it takes seconds.
const Plan& PlanFor(Shape shape, std::int32_t n) {
  static std::map<std::pair<Shape, std::int32_t>, std::unique_ptr<Plan>> plans;
  std::unique_ptr<Plan>& slot = plans[{shape, n}];
  if (slot) return *slot;
  slot = std::make_unique<Plan>();
  Plan& plan = *slot;
  Tree tree;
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
  return plan;
}

// Each iteration starts from the same heap: the free chunks of the previous
// one are merged back into the top of the heap (a request this large makes
// glibc's allocator consolidate its fast bins), so every tree lies in memory
// in its allocation order, whatever order the last one was released in.
void ResetHeap() {
  void* volatile block = std::malloc(1 << 16);
  std::free(block);
}

// Keeps the heap's pages mapped between iterations, so that no timed region
// pays page faults that an earlier one did not, and puts the large arrays of
// handles outside the heap, where they do not move the nodes.
void TuneHeap() {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

// Builds the plan's tree into `tree` through the container's insertions;
// `handles` (of the plan's size) receives each node by index.
void BuildTree(Tree& tree, const Plan& plan, std::vector<Node*>& handles) {
  tree.CreateRoot(0);
  handles[0] = tree.root;
  const std::size_t n = plan.parent.size();
  for (std::size_t i = 1; i < n; ++i) {
    Node* parent = handles[static_cast<std::size_t>(plan.parent[i])];
    const auto value = static_cast<std::int32_t>(i);
    plan.left[i] ? tree.InsertLeft(parent, value) : tree.InsertRight(parent, value);
    handles[i] = tree.current;
  }
}

// Forgets the tree without releasing it, after something else released it.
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

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Case {
  Shape shape;
  std::int32_t n;
};

// Release benchmarks: the tree is built before the clock starts.

void RemoveRoot(benchmark::State& state, Case c) {
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<Node*> handles(plan.parent.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    Tree tree;
    BuildTree(tree, plan, handles);
    const auto start = Clock::now();
    tree.Remove(tree.root);
    state.SetIterationTime(Seconds(start));
    if (tree.count != 0) state.SkipWithError("nodes left after Remove");
  }
}

void Destroy(benchmark::State& state, Case c) {
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<Node*> handles(plan.parent.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    std::optional<Tree> tree(std::in_place);
    BuildTree(*tree, plan, handles);
    const auto start = Clock::now();
    tree.reset();
    state.SetIterationTime(Seconds(start));
  }
}

// The floor: the same nodes released in the same order, read from an array,
// with nothing else to do.
void Floor(benchmark::State& state, Case c) {
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<Node*> handles(plan.parent.size());
  std::vector<Node*> order(plan.parent.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    Tree tree;
    BuildTree(tree, plan, handles);
    for (std::size_t k = 0; k < order.size(); ++k) {
      order[k] = handles[static_cast<std::size_t>(plan.post[k])];
    }
    const auto start = Clock::now();
    for (Node* node : order) delete node;
    state.SetIterationTime(Seconds(start));
    Disown(tree);
  }
}

void Recursive(benchmark::State& state, Case c) {
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<Node*> handles(plan.parent.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    Tree tree;
    BuildTree(tree, plan, handles);
    const auto start = Clock::now();
    ReleaseRecursively(tree.root);
    state.SetIterationTime(Seconds(start));
    Disown(tree);
  }
}

// The standard containers hold the tree's in-order positions, inserted in
// the order the tree's nodes were: the same keys, sorted the same way, with
// the same relation between allocation order and key order.
template <typename Container>
void Insert(Container& container, std::int32_t key) {
  if constexpr (std::is_same_v<Container, std::set<std::int32_t>>) {
    container.insert(key);
  } else {
    container.emplace(key, key);
  }
}

template <typename Container>
void DestroyStandard(benchmark::State& state, Case c) {
  const Plan& plan = PlanFor(c.shape, c.n);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    std::optional<Container> container(std::in_place);
    for (std::int32_t key : plan.keys) Insert(*container, key);
    const auto start = Clock::now();
    container.reset();
    state.SetIterationTime(Seconds(start));
  }
}

// Building benchmarks: each released after the clock stops.

void Build(benchmark::State& state, Case c) {
  const Plan& plan = PlanFor(c.shape, c.n);
  std::vector<Node*> handles(plan.parent.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    Tree tree;
    const auto start = Clock::now();
    BuildTree(tree, plan, handles);
    state.SetIterationTime(Seconds(start));
  }
}

void NewOnly(benchmark::State& state, Case c) {
  std::vector<Node*> nodes(static_cast<std::size_t>(c.n));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    const auto start = Clock::now();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      nodes[i] = new Node(static_cast<std::int32_t>(i));
    }
    state.SetIterationTime(Seconds(start));
    benchmark::DoNotOptimize(nodes.data());
    for (Node* node : nodes) delete node;
  }
}

void FillSet(benchmark::State& state, Case c) {
  const Plan& plan = PlanFor(c.shape, c.n);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    ResetHeap();
    std::set<std::int32_t> set;
    const auto start = Clock::now();
    for (std::int32_t key : plan.keys) set.insert(key);
    state.SetIterationTime(Seconds(start));
  }
}

// Few iterations at the large sizes: each one builds its tree afresh.
benchmark::IterationCount IterationsFor(std::int32_t n) {
  if (n <= 1'000) return 2'000;
  if (n <= 100'000) return 20;
  if (n <= 1'000'000) return 3;
  return 1;
}

void Register() {
  using Function = void (*)(benchmark::State&, Case);
  const std::pair<const char*, Function> kinds[] = {
      {"remove", RemoveRoot},
      {"destroy", Destroy},
      {"floor", Floor},
      {"recursive", Recursive},
      {"set_destroy", DestroyStandard<std::set<std::int32_t>>},
      {"map_destroy", DestroyStandard<std::map<std::int32_t, std::int32_t>>},
      {"build", Build},
      {"new", NewOnly},
      {"set_fill", FillSet},
  };
  for (std::int32_t n : kSizes) {
    for (Shape shape : kShapes) {
      const bool deep =
          shape == Shape::kLeftChain || shape == Shape::kRightChain || shape == Shape::kZigZag;
      for (const auto& [kind, function] : kinds) {
        if (std::strcmp(kind, "recursive") == 0 && deep && n > kMaxRecursionDepth) continue;
        const std::string name =
            std::string(kind) + "/" + tree_shapes::Name(shape) + "/" + std::to_string(n);
        benchmark::RegisterBenchmark(name.c_str(), function, Case{shape, n})
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(IterationsFor(n));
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
    Tree tree;
    tree.CreateRoot(0);
    for (std::int32_t i = 1; i < n; ++i) tree.InsertRight(tree.current, i);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--peak-rss") == 0) {
    return PeakRss(argv[2], static_cast<std::int32_t>(std::atol(argv[3])));
  }
  if (argc == 2 && std::strcmp(argv[1], "--sizes") == 0) {
    std::printf("sizeof(TreeNode<std::int32_t>) %zu\n", sizeof(TreeNode<std::int32_t>));
#ifdef __GLIBCXX__
    std::printf("sizeof(std::set<std::int32_t> node) %zu\n",
                sizeof(std::_Rb_tree_node<std::int32_t>));
#endif
    return 0;
  }
  TuneHeap();
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
