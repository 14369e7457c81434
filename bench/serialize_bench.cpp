// Write and Read of 1M and 10M-node trees (complete, random, left chain)
// against their references. Write: one pre-order walk that writes the same
// bytes (the shape and the values gathered into buffers made beforehand),
// and a hand-written dump with an explicit stack. Read: a hand-written
// loader of the same bytes from a std::string (read_hand), the same loader
// through the stream buffer Read takes (read_hand_stream: the difference is
// the stream buffer's cost), and the copy constructor, which makes the same
// nodes; Read and the loaders on the default heap and on a monotonic
// resource (_mono). Every run writes into, and reads from, a buffer made
// before the clock starts, so neither side pays for a growing stream; the
// trees made are released after the clock stops. Run with
// --benchmark_repetitions and compare medians: serialize/write/<shape>/<n>
// against serialize/write_hand/..., serialize/read[_mono]/... against
// serialize/read_hand[_mono]/...
#include <benchmark/benchmark.h>
#include <binary_tree/binary_tree.h>
#include <binary_tree/serialize.h>

#include <cstdint>
#include <cstring>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "allocation.h"
#include "plan.h"
#include "tree_shapes.h"

namespace {

using bench::Clock;
using bench::Seconds;
using tree_shapes::Node;
using tree_shapes::Shape;
using tree_shapes::Tree;

// A stream buffer over a block made once: output fills it from the start,
// input reads it from the start. Owns the block.
class Block : public std::streambuf {
 public:
  explicit Block(std::size_t size) : bytes_(size) {}
  void StartOutput() { setp(bytes_.data(), bytes_.data() + bytes_.size()); }
  void StartInput(std::size_t size) { setg(bytes_.data(), bytes_.data(), bytes_.data() + size); }
  std::size_t Written() const { return static_cast<std::size_t>(pptr() - pbase()); }
  char* data() { return bytes_.data(); }

 private:
  std::vector<char> bytes_;
};

// The tree of each shape and size, built once with values 0..n-1 and
// `current` on its last node, and its bytes.
struct Source {
  Tree tree;
  std::string bytes;
};
const Source& SourceFor(Shape shape, std::int32_t n) {
  static std::map<std::pair<Shape, std::int32_t>, std::unique_ptr<Source>> sources;
  std::unique_ptr<Source>& slot = sources[{shape, n}];
  if (!slot) {
    slot = std::make_unique<Source>();
    tree_shapes::Build(slot->tree, shape, n);
    std::ostringstream out;
    binary_tree::Write(out, slot->tree);
    slot->bytes = out.str();
  }
  return *slot;
}

void WriteTree(benchmark::State& state, Shape shape, std::int32_t n) {
  const Source& source = SourceFor(shape, n);
  Block block(source.bytes.size());
  std::ostream out(&block);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    block.StartOutput();
    const auto start = Clock::now();
    binary_tree::Write(out, source.tree);
    state.SetIterationTime(Seconds(start));
    if (!out.good() || block.Written() != source.bytes.size()) state.SkipWithError("short write");
  }
}

// The floor of Write: one walk gathering the shape bits and the values into
// buffers sized beforehand, then the header, both buffers and the trailer
// handed to the stream buffer: the same bytes Write makes.
void WriteFloor(benchmark::State& state, Shape shape, std::int32_t n) {
  const Source& source = SourceFor(shape, n);
  Block block(source.bytes.size());
  std::vector<unsigned char> bits(static_cast<std::size_t>(n + 3) / 4);
  std::vector<unsigned char> values(static_cast<std::size_t>(n) * 4);
  const std::string header = source.bytes.substr(0, 11);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    block.StartOutput();
    const auto start = Clock::now();
    std::memset(bits.data(), 0, bits.size());
    std::uint32_t i = 0;
    std::uint32_t mark = 0xFFFFFFFF;
    const Node* const top = source.tree.root;
    for (const Node* node = top; node != nullptr;
         node = binary_tree::detail::PreOrderSteps::Next(node, top), ++i) {
      const unsigned pair = (node->left != nullptr ? 1U : 0U) | (node->right != nullptr ? 2U : 0U);
      bits[i / 4] = static_cast<unsigned char>(bits[i / 4] | pair << (2 * (i % 4)));
      binary_tree::detail::format::Store(values.data() + 4 * static_cast<std::size_t>(i),
                                         node->value);
      if (node == source.tree.current) mark = i;
    }
    unsigned char trailer[7] = {0, 0, 0, 0, 0, 0, 0};
    binary_tree::detail::format::StoreU32(trailer, mark);
    block.sputn(header.data(), static_cast<std::streamsize>(header.size()));
    block.sputn(reinterpret_cast<const char*>(bits.data()),
                static_cast<std::streamsize>(bits.size()));
    block.sputn(reinterpret_cast<const char*>(values.data()),
                static_cast<std::streamsize>(values.size()));
    block.sputn(reinterpret_cast<const char*>(trailer), sizeof trailer);
    state.SetIterationTime(Seconds(start));
    if (std::memcmp(block.data(), source.bytes.data(), source.bytes.size()) != 0) {
      state.SkipWithError("the floor wrote other bytes");
    }
  }
}

// The hand-written dump the targets name: a pre-order walk with an explicit
// stack of pending right children (made beforehand), shape bytes stored
// whole and values as they stand, into buffers made beforehand, then the
// same bytes through the same stream buffer as Write.
void WriteHand(benchmark::State& state, Shape shape, std::int32_t n) {
  const Source& source = SourceFor(shape, n);
  Block block(source.bytes.size());
  std::vector<unsigned char> bits(static_cast<std::size_t>(n + 3) / 4);
  std::vector<std::int32_t> values(static_cast<std::size_t>(n));
  std::vector<const Node*> stack(static_cast<std::size_t>(n));
  const std::string header = source.bytes.substr(0, 11);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    block.StartOutput();
    const auto start = Clock::now();
    std::size_t i = 0;
    std::size_t pending = 0;
    std::uint32_t mark = 0xFFFFFFFF;
    unsigned byte = 0;
    const Node* node = source.tree.root;
    while (node != nullptr) {
      const Node* const left = node->left;
      const Node* const right = node->right;
      byte |= ((left != nullptr ? 1U : 0U) | (right != nullptr ? 2U : 0U)) << (2 * (i % 4));
      if (i % 4 == 3) {
        bits[i / 4] = static_cast<unsigned char>(byte);
        byte = 0;
      }
      values[i] = node->value;
      if (node == source.tree.current) mark = static_cast<std::uint32_t>(i);
      ++i;
      if (left != nullptr) {
        if (right != nullptr) stack[pending++] = right;
        node = left;
      } else if (right != nullptr) {
        node = right;
      } else {
        node = pending == 0 ? nullptr : stack[--pending];
      }
    }
    if (i % 4 != 0) bits[i / 4] = static_cast<unsigned char>(byte);
    unsigned char trailer[7] = {0, 0, 0, 0, 0, 0, 0};
    std::memcpy(trailer, &mark, 4);
    block.sputn(header.data(), static_cast<std::streamsize>(header.size()));
    block.sputn(reinterpret_cast<const char*>(bits.data()),
                static_cast<std::streamsize>(bits.size()));
    block.sputn(reinterpret_cast<const char*>(values.data()),
                static_cast<std::streamsize>(values.size() * 4));
    block.sputn(reinterpret_cast<const char*>(trailer), sizeof trailer);
    state.SetIterationTime(Seconds(start));
    if (std::memcmp(block.data(), source.bytes.data(), source.bytes.size()) != 0) {
      state.SkipWithError("the hand-written dump wrote other bytes");
    }
  }
}

// The trees Read makes: on the default heap and on a monotonic resource
// (over an arena touched beforehand, bench/allocation.h).
template <typename Setup>
using TreeOn =
    binary_tree::BinaryTree<std::int32_t, typename Setup::template Allocator<std::int32_t>>;

// Links the nodes of a tree of `count` nodes in pre-order from the shape
// bits, making each from value(i), with an explicit stack; `current` is
// node `mark`. No checks.
template <typename Tree, typename Value>
void LinkByHand(Tree& tree, const unsigned char* bits, std::uint32_t count, std::uint32_t mark,
                std::vector<typename Tree::Node*>& stack, Value value) {
  using N = typename Tree::Node;
  std::size_t pending = 0;
  N* parent = nullptr;
  bool left_slot = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    N* const node = tree.NewNode(value(i));
    if (parent == nullptr) {
      tree.root = node;
    } else {
      node->parent = parent;
      (left_slot ? parent->left : parent->right) = node;
    }
    if (i == mark) tree.current = node;
    const unsigned pair = (bits[i / 4] >> (2 * (i % 4))) & 3U;
    if ((pair & 1U) != 0) {
      if ((pair & 2U) != 0) stack[pending++] = node;
      parent = node;
      left_slot = true;
    } else if ((pair & 2U) != 0) {
      parent = node;
      left_slot = false;
    } else if (pending != 0) {
      parent = stack[--pending];
      left_slot = false;
    }
  }
  tree.count = static_cast<decltype(tree.count)>(count);
}

// The reference of Read: a hand-written loader of the same bytes from a
// std::string, as a user who holds the file in memory would write it. It
// reads the header, the shape bits and each value in place (no copy, no
// stream buffer) and links the nodes in pre-order with an explicit stack
// made beforehand; no checks.
template <typename Setup>
void ReadHand(benchmark::State& state, Shape shape, std::int32_t n) {
  using T = TreeOn<Setup>;
  const Source& source = SourceFor(shape, n);
  const std::string& bytes = source.bytes;
  std::vector<typename T::Node*> stack(static_cast<std::size_t>(n));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    bench::ResetHeap();
    Setup setup(bench::ArenaBytes(n, 1));
    std::optional<T> read;
    const auto start = Clock::now();
    read.emplace(setup.template Get<std::int32_t>());
    const auto* const at = reinterpret_cast<const unsigned char*>(bytes.data());
    std::uint32_t count = 0;
    std::memcpy(&count, at + 7, 4);
    const unsigned char* const bits = at + 11;
    const unsigned char* const values = bits + (count + 3) / 4;
    std::uint32_t mark = 0;
    std::memcpy(&mark, values + 4 * static_cast<std::size_t>(count), 4);
    LinkByHand(*read, bits, count, mark, stack, [values](std::uint32_t i) {
      std::int32_t value = 0;
      std::memcpy(&value, values + 4 * static_cast<std::size_t>(i), 4);
      return value;
    });
    state.SetIterationTime(Seconds(start));
    if (read->count != n) state.SkipWithError("read another size");
  }
}

// The same loader through the stream buffer Read takes (a get area over the
// same bytes): the header, the shape and the values taken whole into
// buffers made beforehand with sgetn, then linked as above. Beside ReadHand
// it is the stream buffer's cost.
template <typename Setup>
void ReadHandStream(benchmark::State& state, Shape shape, std::int32_t n) {
  using T = TreeOn<Setup>;
  const Source& source = SourceFor(shape, n);
  Block block(source.bytes.size());
  std::memcpy(block.data(), source.bytes.data(), source.bytes.size());
  std::vector<unsigned char> bits(static_cast<std::size_t>(n + 3) / 4);
  std::vector<std::int32_t> values(static_cast<std::size_t>(n));
  std::vector<typename T::Node*> stack(static_cast<std::size_t>(n));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    bench::ResetHeap();
    Setup setup(bench::ArenaBytes(n, 1));
    block.StartInput(source.bytes.size());
    std::optional<T> read;
    const auto start = Clock::now();
    read.emplace(setup.template Get<std::int32_t>());
    char header[11];
    block.sgetn(header, sizeof header);
    std::uint32_t count = 0;
    std::memcpy(&count, header + 7, 4);
    block.sgetn(reinterpret_cast<char*>(bits.data()),
                static_cast<std::streamsize>((count + 3) / 4));
    block.sgetn(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(count) * 4);
    std::uint32_t mark = 0;
    block.sgetn(reinterpret_cast<char*>(&mark), 4);
    LinkByHand(*read, bits.data(), count, mark, stack,
               [&values](std::uint32_t i) { return values[i]; });
    char lists[3];
    block.sgetn(lists, 3);
    state.SetIterationTime(Seconds(start));
    if (read->count != n) state.SkipWithError("read another size");
  }
}

template <typename Setup>
void ReadTree(benchmark::State& state, Shape shape, std::int32_t n) {
  using T = TreeOn<Setup>;
  const Source& source = SourceFor(shape, n);
  Block block(source.bytes.size());
  std::memcpy(block.data(), source.bytes.data(), source.bytes.size());
  std::istream in(&block);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    bench::ResetHeap();
    Setup setup(bench::ArenaBytes(n, 1));
    block.StartInput(source.bytes.size());
    std::optional<T> read;
    const auto start = Clock::now();
    read.emplace(binary_tree::Read<std::int32_t>(in, setup.template Get<std::int32_t>()));
    state.SetIterationTime(Seconds(start));
    if (read->count != n) state.SkipWithError("read another size");
  }
}

// The floor of Read: the copy constructor, which makes the same nodes with
// the same values and links.
void CopyTree(benchmark::State& state, Shape shape, std::int32_t n) {
  const Source& source = SourceFor(shape, n);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    bench::ResetHeap();
    std::optional<Tree> copy;
    const auto start = Clock::now();
    copy.emplace(source.tree);
    state.SetIterationTime(Seconds(start));
    if (copy->count != n) state.SkipWithError("copied another size");
  }
}

using Function = void (*)(benchmark::State&, Shape, std::int32_t);

// One benchmark of one shape and size; Google Benchmark owns it once
// registered.
class SerializeBenchmark : public benchmark::internal::Benchmark {
 public:
  SerializeBenchmark(const std::string& name, Function function, Shape shape, std::int32_t n)
      : Benchmark(name.c_str()), function_(function), shape_(shape), n_(n) {}
  void Run(benchmark::State& state) override { function_(state, shape_, n_); }

 private:
  Function function_;
  Shape shape_;
  std::int32_t n_;
};

void Register() {
  const std::pair<Shape, const char*> shapes[] = {
      {Shape::kComplete, "complete"}, {Shape::kRandom, "random"}, {Shape::kLeftChain, "chain"}};
  const std::pair<const char*, Function> kinds[] = {
      {"write", WriteTree},
      {"write_floor", WriteFloor},
      {"write_hand", WriteHand},
      {"read", ReadTree<bench::DefaultHeap>},
      {"read_hand", ReadHand<bench::DefaultHeap>},
      {"read_hand_stream", ReadHandStream<bench::DefaultHeap>},
      {"read_mono", ReadTree<bench::Monotonic>},
      {"read_hand_mono", ReadHand<bench::Monotonic>},
      {"read_hand_stream_mono", ReadHandStream<bench::Monotonic>},
      {"copy", CopyTree}};
  for (const std::int32_t n : {1'000'000, 10'000'000}) {
    for (const auto& [shape, shape_name] : shapes) {
      for (const auto& [kind, run] : kinds) {
        const std::string name =
            std::string("serialize/") + kind + "/" + shape_name + "/" + std::to_string(n);
        // The library owns what it registers.
        // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
        benchmark::internal::RegisterBenchmarkInternal(new SerializeBenchmark(name, run, shape, n))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(n > 1'000'000 ? 2 : 10);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench::TuneHeap();
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
