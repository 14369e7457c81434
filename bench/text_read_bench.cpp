// The text readers against hand-written references, on a 1M-node tree of
// random shape with values 0..n-1: ReadText and ReadLevelOrder against a
// hand-written parser of the same text (an explicit stack for the bracket
// form, a queue for the level-order list) reading straight from the
// std::string; ReadJson against nlohmann's own SAX parse of the same bytes
// with a handler that does nothing. Every library read and the SAX parse
// read from a std::istringstream filled before the clock starts; every
// parser makes the same nodes (the hand parsers through NewNode, as the
// readers do), released after the clock stops. The clock is the thread's
// CPU time, so that a shared machine's descheduling falls on no side. Run with
// --benchmark_repetitions and compare medians: text_read/<form>/... against
// text_read/<form>_hand/... (json_sax for JSON).
#include <benchmark/benchmark.h>
#include <binary_tree/binary_tree.h>
#include <binary_tree/level_order_text.h>
#include <binary_tree/text.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#if __has_include(<nlohmann/json.hpp>)
#include <binary_tree/json.h>
#define TEXT_READ_BENCH_JSON 1
#endif

#include "plan.h"
#include "tree_shapes.h"

namespace {

using tree_shapes::Node;
using tree_shapes::Shape;
using tree_shapes::Tree;

constexpr std::int32_t kNodes = 1'000'000;

// The CPU time this thread has run, in seconds.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

enum class Form { kBracket, kLevelOrder, kJson };

// The text of the random tree in `form`, made once.
const std::string& TextOf(Form form) {
  static std::string texts[3];
  std::string& text = texts[static_cast<int>(form)];
  if (text.empty()) {
    Tree tree;
    tree_shapes::Build(tree, Shape::kRandom, kNodes);
    std::ostringstream out;
    if (form == Form::kBracket) {
      binary_tree::WriteText(out, tree);
    } else if (form == Form::kLevelOrder) {
      binary_tree::WriteLevelOrder(out, tree);
    } else {
#if TEXT_READ_BENCH_JSON
      binary_tree::WriteJson(out, tree);
#endif
    }
    text = out.str();
  }
  return text;
}

// ---- The hand-written references ------------------------------------------------------------

[[noreturn]] void Malformed() { throw std::runtime_error("malformed"); }

void Take(const char*& at, char c) {
  if (*at != c) Malformed();
  ++at;
}

std::int32_t TakeInteger(const char*& at) {
  const bool negative = *at == '-';
  if (negative) ++at;
  if (*at < '0' || *at > '9') Malformed();
  std::int64_t value = 0;
  while (*at >= '0' && *at <= '9') {
    value = value * 10 + (*at - '0');
    if (value > 2147483648LL) Malformed();
    ++at;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

Node* LinkNew(Tree& tree, Node* parent, bool left, std::int32_t value) {
  Node* const node = tree.NewNode(value);
  if (parent == nullptr) {
    tree.root = node;
  } else {
    node->parent = parent;
    (left ? parent->left : parent->right) = node;
  }
  ++tree.count;
  return node;
}

// The bracket form by recursive descent with an explicit stack: each open
// node with the child it waits for.
void HandBrackets(const std::string& text, Tree& tree) {
  const char* at = text.c_str();
  struct Frame {
    Node* node;
    int next;  // 0: the left child, 1: the right child, 2: ')'
  };
  std::vector<Frame> stack;
  // At '(': a child below `parent`; true when an open node was pushed.
  const auto open = [&](Node* parent, bool left) {
    Take(at, '(');
    if (*at == ')') {
      ++at;
      return false;
    }
    Node* const node = LinkNew(tree, parent, left, TakeInteger(at));
    if (*at == ')') {
      ++at;
      return false;
    }
    Take(at, ' ');
    stack.push_back({node, 0});
    return true;
  };
  open(nullptr, true);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    Node* const node = frame.node;
    if (frame.next == 0) {
      frame.next = 1;
      if (open(node, true)) continue;
    }
    if (stack.back().next == 1) {
      stack.back().next = 2;
      Take(at, ' ');
      if (open(node, false)) continue;
    }
    Take(at, ')');
    stack.pop_back();
  }
  tree.current = tree.root;
}

// The level-order list with a queue of the nodes whose children come next.
void HandLevels(const std::string& text, Tree& tree) {
  const char* at = text.c_str();
  Take(at, '[');
  if (*at == ']') return;
  std::vector<Node*> queue{LinkNew(tree, nullptr, true, TakeInteger(at))};
  std::size_t head = 0;
  bool left = true;
  while (*at != ']') {
    Take(at, ',');
    if (head == queue.size()) Malformed();
    if (*at == 'n') {
      at += 4;
    } else {
      queue.push_back(LinkNew(tree, queue[head], left, TakeInteger(at)));
    }
    if (!left) ++head;
    left = !left;
  }
  tree.current = tree.root;
}

// ---- The benchmarks -------------------------------------------------------------------------

template <typename Read>
void Run(benchmark::State& state, Form form, Read read) {
  const std::string& text = TextOf(form);
  std::istringstream in;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
    bench::ResetHeap();
    in.clear();
    in.str(text);
    std::optional<Tree> tree;
    tree.emplace();
    const double start = ThreadSeconds();
    read(in, text, *tree);
    state.SetIterationTime(ThreadSeconds() - start);
    if (tree->count != kNodes) state.SkipWithError("read another size");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void Register() {
  using Reader = void (*)(benchmark::State&);
  const std::pair<const char*, Reader> kinds[] = {
    {"bracket",
     [](benchmark::State& state) {
       Run(state, Form::kBracket, [](std::istream& in, const std::string&, Tree& tree) {
         binary_tree::ReadText(in, tree);
       });
     }},
    {"bracket_hand",
     [](benchmark::State& state) {
       Run(state, Form::kBracket,
           [](std::istream&, const std::string& text, Tree& tree) { HandBrackets(text, tree); });
     }},
    {"level_order",
     [](benchmark::State& state) {
       Run(state, Form::kLevelOrder, [](std::istream& in, const std::string&, Tree& tree) {
         binary_tree::ReadLevelOrder(in, tree);
       });
     }},
    {"level_order_hand",
     [](benchmark::State& state) {
       Run(state, Form::kLevelOrder,
           [](std::istream&, const std::string& text, Tree& tree) { HandLevels(text, tree); });
     }},
#if TEXT_READ_BENCH_JSON
    {"json",
     [](benchmark::State& state) {
       Run(state, Form::kJson, [](std::istream& in, const std::string&, Tree& tree) {
         binary_tree::ReadJson(in, tree);
       });
     }},
    {"json_sax",
     [](benchmark::State& state) {
       // nlohmann's lexer and parser alone; the tree stays empty, so the
       // size check is left out.
       const std::string& text = TextOf(Form::kJson);
       std::istringstream in;
       for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): benchmark loop
         in.clear();
         in.str(text);
         struct NoOp : nlohmann::json_sax<nlohmann::json> {
           bool null() override { return true; }
           bool boolean(bool) override { return true; }
           bool number_integer(number_integer_t) override { return true; }
           bool number_unsigned(number_unsigned_t) override { return true; }
           bool number_float(number_float_t, const string_t&) override { return true; }
           bool string(string_t&) override { return true; }
           bool binary(binary_t&) override { return true; }
           bool start_object(std::size_t) override { return true; }
           bool key(string_t&) override { return true; }
           bool end_object() override { return true; }
           bool start_array(std::size_t) override { return true; }
           bool end_array() override { return true; }
           bool parse_error(std::size_t, const std::string&,
                            const nlohmann::detail::exception&) override {
             return false;
           }
         } handler;
         const double start = ThreadSeconds();
         const bool parsed =
             nlohmann::json::sax_parse(in, &handler, nlohmann::json::input_format_t::json, false);
         state.SetIterationTime(ThreadSeconds() - start);
         if (!parsed) state.SkipWithError("not parsed");
       }
       state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
     }},
#endif
  };
  for (const auto& [kind, run] : kinds) {
    const std::string name = std::string("text_read/") + kind + "/random/" + std::to_string(kNodes);
    benchmark::RegisterBenchmark(name.c_str(), run)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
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
