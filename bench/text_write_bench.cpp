// The text writers (WriteText, WriteLevelOrder, WriteJson) of a 1M-node tree
// of random shape, each against a hand writer of the same text: a loop
// written for that one form and int32_t values, with an explicit stack (the
// bracket form and JSON) or two level vectors (the level-order list, made
// afresh by each run as the library's are), the stack made beforehand, numbers by std::to_chars
// into a 1 KiB block of its own that goes to the same stream buffer with sputn, as the library's
// sink does. Every run writes into a buffer made before the clock starts, so no side pays for a
// growing stream, and each hand writer's text is checked against the library's. Run with
// --benchmark_repetitions and compare medians: text_write/<form>/... against
// text_write/<form>_hand/...
#include <benchmark/benchmark.h>
#include <binary_tree/binary_tree.h>
#include <binary_tree/level_order_text.h>
#include <binary_tree/text.h>
#if __has_include(<nlohmann/json.hpp>)
#include <binary_tree/json.h>
#define BENCH_HAVE_JSON 1
#else
#define BENCH_HAVE_JSON 0
#endif

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "plan.h"
#include "tree_shapes.h"

namespace {

using bench::Clock;
using bench::Seconds;
using tree_shapes::Node;
using tree_shapes::Shape;
using tree_shapes::Tree;

constexpr std::int32_t kNodes = 1'000'000;

// A stream buffer over a block made once, which output fills from the
// start. Owns the block.
class Block : public std::streambuf {
 public:
  explicit Block(std::size_t size) : bytes_(size) {}
  void StartOutput() { setp(bytes_.data(), bytes_.data() + bytes_.size()); }
  std::string Written() const { return std::string(pbase(), pptr()); }

 private:
  std::vector<char> bytes_;
};

// The hand writers' output: a 1 KiB block handed to the stream buffer
// whenever it fills.
class HandSink {
 public:
  explicit HandSink(std::streambuf* to) : to_(to) {}
  void Write(const char* text, std::size_t size) {
    if (used_ + size > sizeof block_) Flush();
    std::memcpy(block_ + used_, text, size);
    used_ += size;
  }
  template <std::size_t kSize>
  void Literal(const char (&text)[kSize]) {
    Write(text, kSize - 1);
  }
  void Put(char c) {
    if (used_ == sizeof block_) Flush();
    block_[used_++] = c;
  }
  void Number(std::int32_t value) {
    if (used_ + 16 > sizeof block_) Flush();
    used_ = static_cast<std::size_t>(
        std::to_chars(block_ + used_, block_ + sizeof block_, value).ptr - block_);
  }
  void Flush() {
    to_->sputn(block_, static_cast<std::streamsize>(used_));
    used_ = 0;
  }

 private:
  std::streambuf* to_;
  char block_[1024];
  std::size_t used_ = 0;
};

const Tree& Source() {
  static const Tree tree = [] {
    Tree built;
    tree_shapes::Build(built, Shape::kRandom, kNodes);
    return built;
  }();
  return tree;
}

// Each ancestor of the node being written, and whether its left side
// (false) or its right side (true) is the one being written: what a
// recursion keeps on its stack.
struct Frame {
  const Node* node;
  bool right;
};

// The bracket form, as a recursion writes it: `(v` and, unless a leaf, each
// side (`()` when missing) after a space, then `)`.
void HandBrackets(HandSink& sink, const Node* root, std::vector<Frame>& stack) {
  std::size_t pending = 0;
  const Node* node = root;
  for (;;) {
    // Down the left sides, as far as they go.
    for (;;) {
      sink.Put('(');
      sink.Number(node->value);
      if (node->left == nullptr && node->right == nullptr) {
        sink.Put(')');
        break;
      }
      sink.Put(' ');
      stack[pending++] = {node, false};
      if (node->left == nullptr) {
        sink.Literal("()");
        break;
      }
      node = node->left;
    }
    // Up to the first right side still to write.
    for (;;) {
      if (pending == 0) return;
      Frame& up = stack[pending - 1];
      if (up.right) {
        --pending;
        sink.Put(')');
        continue;
      }
      up.right = true;
      sink.Put(' ');
      if (up.node->right != nullptr) {
        node = up.node->right;
        break;
      }
      sink.Literal("()");
    }
  }
}

void HandLevels(HandSink& sink, const Node* root, std::vector<const Node*>& level,
                std::vector<const Node*>& next) {
  sink.Put('[');
  sink.Number(root->value);
  level.assign(1, root);
  std::uint64_t nulls = 0;
  while (!level.empty()) {
    next.clear();
    for (const Node* node : level) {
      for (const Node* child : {node->left, node->right}) {
        if (child == nullptr) {
          ++nulls;
          continue;
        }
        for (; nulls > 0; --nulls) sink.Literal(",null");
        sink.Put(',');
        sink.Number(child->value);
        next.push_back(child);
      }
    }
    level.swap(next);
  }
  sink.Put(']');
}

// JSON, as a recursion writes it: `{"value":v,"left":`, the left side or
// `null`, `,"right":`, the right side or `null`, `}`.
void HandJson(HandSink& sink, const Node* root, std::vector<Frame>& stack) {
  std::size_t pending = 0;
  const Node* node = root;
  for (;;) {
    for (;;) {
      sink.Literal("{\"value\":");
      sink.Number(node->value);
      sink.Literal(",\"left\":");
      stack[pending++] = {node, false};
      if (node->left == nullptr) {
        sink.Literal("null");
        break;
      }
      node = node->left;
    }
    for (;;) {
      if (pending == 0) return;
      Frame& up = stack[pending - 1];
      if (up.right) {
        --pending;
        sink.Put('}');
        continue;
      }
      up.right = true;
      sink.Literal(",\"right\":");
      if (up.node->right != nullptr) {
        node = up.node->right;
        break;
      }
      sink.Literal("null");
    }
  }
}

template <typename Write>
void Run(benchmark::State& state, Write write) {
  const Tree& tree = Source();
  Block block(64 << 20);
  std::ostream out(&block);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    block.StartOutput();
    const auto start = Clock::now();
    write(out, block, tree);
    state.SetIterationTime(Seconds(start));
    if (!out.good()) state.SkipWithError("the stream failed");
  }
}

// The hand writer's text must be the library's.
template <typename Library, typename Hand>
void Check(const char* form, Library library, Hand hand) {
  Block a(64 << 20);
  Block b(64 << 20);
  std::ostream out(&a);
  a.StartOutput();
  b.StartOutput();
  library(out, a, Source());
  hand(out, b, Source());
  if (a.Written() != b.Written()) {
    std::fprintf(stderr, "the hand writer of %s writes other text\n", form);
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench::TuneHeap();
  std::vector<Frame> stack(static_cast<std::size_t>(kNodes) + 1);
  const auto text = [](std::ostream& out, Block&, const Tree& tree) { WriteText(out, tree); };
  const auto text_hand = [&](std::ostream&, Block& block, const Tree& tree) {
    HandSink sink(&block);
    HandBrackets(sink, tree.root, stack);
    sink.Flush();
  };
  const auto levels = [](std::ostream& out, Block&, const Tree& tree) {
    WriteLevelOrder(out, tree);
  };
  const auto levels_hand = [](std::ostream&, Block& block, const Tree& tree) {
    // Made afresh each time, as the library's are.
    std::vector<const Node*> level;
    std::vector<const Node*> next;
    HandSink sink(&block);
    HandLevels(sink, tree.root, level, next);
    sink.Flush();
  };
  Check("the bracket form", text, text_hand);
  Check("the level-order list", levels, levels_hand);
  const std::pair<const char*, std::function<void(std::ostream&, Block&, const Tree&)>> kinds[] = {
    {"text", text},
    {"text_hand", text_hand},
    {"level_order", levels},
    {"level_order_hand", levels_hand},
#if BENCH_HAVE_JSON
    {"json",
     [](std::ostream& out, Block&, const Tree& tree) { binary_tree::WriteJson(out, tree); }},
    {"json_hand",
     [&](std::ostream&, Block& block, const Tree& tree) {
       HandSink sink(&block);
       HandJson(sink, tree.root, stack);
       sink.Flush();
     }},
#endif
  };
#if BENCH_HAVE_JSON
  Check("JSON", kinds[4].second, kinds[5].second);
#endif
  for (const auto& [name, write] : kinds) {
    benchmark::RegisterBenchmark(
        (std::string("text_write/") + name + "/random/" + std::to_string(kNodes)).c_str(),
        [write = write](benchmark::State& state) { Run(state, write); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
