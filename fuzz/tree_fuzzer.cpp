// The fuzz target: decodes its input into operations on two BinaryTree
// containers, runs each one on a plain reference model as well, and checks
// the containers against their invariants and their models after every step.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "alloc_hook.h"
#include <binary_tree/binary_tree.h>

namespace {

using binary_tree::BinaryTree;
using binary_tree::LinkedList;
using binary_tree::ListEntry;

// A failed check reports where and traps, so that libFuzzer (or the replay
// program, or a debugger) stops right at the fault.
[[noreturn]] void Fail(int line, const char* what) {
  std::fprintf(stderr, "tree_fuzzer.cpp:%d: check failed: %s\n", line, what);
  std::fflush(stderr);
  __builtin_trap();
}
#define FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : Fail(__LINE__, #condition))

// A node value whose copy may allocate: a heavy value keeps its payload on
// the heap, so copying it into a node is a second allocation that can fail.
// Owns its payload.
class Value {
 public:
  Value(std::int32_t k, bool heavy) : key(k), payload(heavy ? new std::int32_t(~k) : nullptr) {}
  Value(const Value& other)
      : key(other.key), payload(other.payload ? new std::int32_t(*other.payload) : nullptr) {}
  Value& operator=(const Value&) = delete;
  ~Value() = default;

  bool Heavy() const noexcept { return payload != nullptr; }
  // Allocations a node holding this value owns: the node and the payload.
  std::int64_t Holdings() const noexcept { return Heavy() ? 2 : 1; }

  std::int32_t key;
  std::unique_ptr<std::int32_t> payload;
};

using Tree = BinaryTree<Value>;
using Node = Tree::Node;

// Keeps the cost of the checks after each operation (a walk of both trees)
// bounded; insertions beyond it are skipped.
constexpr std::size_t kMaxNodes = 2000;
constexpr std::size_t kMaxListItems = 16;
constexpr int kMaxOperations = 20000;
constexpr int kLists = 3;

LinkedList*& ListSlot(Tree& tree, int slot) noexcept {
  return slot == 0 ? tree.auxList1 : slot == 1 ? tree.auxList2 : tree.auxList3;
}
const LinkedList* ListSlot(const Tree& tree, int slot) noexcept {
  return slot == 0 ? tree.auxList1 : slot == 1 ? tree.auxList2 : tree.auxList3;
}

// The input as a stream of bytes; past its end every byte reads as 0.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) noexcept : data_(data), size_(size) {}
  bool Done() const noexcept { return pos_ >= size_; }
  std::uint8_t Byte() noexcept { return pos_ < size_ ? data_[pos_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

struct ModelNode {
  std::int32_t key;
  bool heavy;
  int left = -1;
  int right = -1;
  int parent = -1;
  bool live = true;
  Node* handle = nullptr;  // the container's node in the same place
};

// The reference container: nodes by index in a vector, never reused, so a
// removed node's index stays dead. Lists are vectors of items, head first;
// no vector means no list held.
class Model {
 public:
  std::vector<ModelNode> nodes;
  int root = -1;
  int current = -1;
  std::size_t size = 0;
  std::array<std::optional<std::vector<std::int32_t>>, kLists> lists;
  std::vector<int> order;  // live nodes in pre-order, refreshed by each check

  int Add(const Value& value, int parent, bool left) {
    nodes.push_back(ModelNode{value.key, value.Heavy()});
    const int index = static_cast<int>(nodes.size() - 1);
    nodes.back().parent = parent;
    if (parent < 0) {
      root = index;
    } else {
      (left ? nodes[parent].left : nodes[parent].right) = index;
    }
    current = index;
    ++size;
    return index;
  }

  // The allocations the subtree at `top` owns.
  std::int64_t SubtreeHoldings(int top) const {
    std::int64_t total = 0;
    std::vector<int> stack;
    if (top >= 0) stack.push_back(top);
    while (!stack.empty()) {
      const ModelNode& node = nodes[stack.back()];
      stack.pop_back();
      total += node.heavy ? 2 : 1;
      if (node.left >= 0) stack.push_back(node.left);
      if (node.right >= 0) stack.push_back(node.right);
    }
    return total;
  }

  std::int64_t ListHoldings(int slot) const {
    return lists[slot] ? 1 + static_cast<std::int64_t>(lists[slot]->size()) : 0;
  }

  // Everything the container owns: the tree and the lists.
  std::int64_t Holdings() const {
    std::int64_t total = SubtreeHoldings(root);
    for (int slot = 0; slot < kLists; ++slot) total += ListHoldings(slot);
    return total;
  }

  // Unlinks the subtree at `top` and marks it dead; `current` moves to the
  // former parent.
  void Remove(int top) {
    const int parent = nodes[top].parent;
    if (parent < 0) {
      root = -1;
    } else if (nodes[parent].left == top) {
      nodes[parent].left = -1;
    } else {
      nodes[parent].right = -1;
    }
    std::vector<int> stack{top};
    while (!stack.empty()) {
      ModelNode& node = nodes[stack.back()];
      stack.pop_back();
      node.live = false;
      --size;
      if (node.left >= 0) stack.push_back(node.left);
      if (node.right >= 0) stack.push_back(node.right);
    }
    current = parent;
  }
};

// What a caller can observe of a container, by value and by identity: taken
// before an operation that is to fail, compared after it.
struct Snapshot {
  struct Entry {
    const Node* node;
    const Node* left;
    const Node* right;
    const Node* parent;
    std::int32_t key;
    const std::int32_t* payload;
    bool operator==(const Entry& o) const {
      return std::tie(node, left, right, parent, key, payload) ==
             std::tie(o.node, o.left, o.right, o.parent, o.key, o.payload);
    }
  };

  explicit Snapshot(const Tree& tree) : root(tree.root), current(tree.current), count(tree.count) {
    for (int slot = 0; slot < kLists; ++slot) {
      lists[slot] = ListSlot(tree, slot);
      heads[slot] = lists[slot] != nullptr ? lists[slot]->head : nullptr;
    }
    std::vector<const Node*> stack;
    if (tree.root != nullptr) stack.push_back(tree.root);
    while (!stack.empty() && nodes.size() <= kMaxNodes) {
      const Node* node = stack.back();
      stack.pop_back();
      nodes.push_back(Entry{node, node->left, node->right, node->parent, node->value.key,
                            node->value.payload.get()});
      if (node->right != nullptr) stack.push_back(node->right);
      if (node->left != nullptr) stack.push_back(node->left);
    }
  }

  bool operator==(const Snapshot& o) const {
    for (int slot = 0; slot < kLists; ++slot) {
      if (lists[slot] != o.lists[slot] || heads[slot] != o.heads[slot]) return false;
    }
    return root == o.root && current == o.current && count == o.count && nodes == o.nodes;
  }

  const Node* root;
  const Node* current;
  std::int32_t count;
  const LinkedList* lists[kLists];
  const ListEntry* heads[kLists];
  std::vector<Entry> nodes;
};

// Checks the container against its invariants and its model: the same
// nodes (by identity) in the same places with the same values, parent
// links that lead back, `count` and `current` as the model has them, and
// the same lists. Refreshes the model's pre-order list of nodes.
void CheckAgainstModel(const Tree& tree, Model& model) {
  FUZZ_CHECK(tree.Verify());
  model.order.clear();
  if (model.root < 0) {
    FUZZ_CHECK(tree.root == nullptr);
  } else {
    FUZZ_CHECK(tree.root != nullptr);
    FUZZ_CHECK(tree.root->parent == nullptr);
    FUZZ_CHECK(tree.root == model.nodes[model.root].handle);
    std::vector<std::pair<const Node*, int>> stack{{tree.root, model.root}};
    while (!stack.empty()) {
      const auto [node, index] = stack.back();
      stack.pop_back();
      const ModelNode& expected = model.nodes[index];
      FUZZ_CHECK(expected.live);
      FUZZ_CHECK(node == expected.handle);
      FUZZ_CHECK(node->value.key == expected.key);
      FUZZ_CHECK(node->value.Heavy() == expected.heavy);
      FUZZ_CHECK(!expected.heavy || *node->value.payload == ~expected.key);
      model.order.push_back(index);
      // A wrong link ends the walk at the identity check above, so even a
      // cycle cannot keep it going.
      const std::pair<const Node*, int> children[] = {{node->right, expected.right},
                                                      {node->left, expected.left}};
      for (const auto& [child, child_index] : children) {
        if (child_index < 0) {
          FUZZ_CHECK(child == nullptr);
        } else {
          FUZZ_CHECK(child != nullptr);
          FUZZ_CHECK(child->parent == node);
          stack.emplace_back(child, child_index);
        }
      }
    }
  }
  FUZZ_CHECK(model.order.size() == model.size);
  FUZZ_CHECK(tree.count == static_cast<std::int32_t>(model.size));
  FUZZ_CHECK(tree.current == (model.current < 0 ? nullptr : model.nodes[model.current].handle));

  for (int slot = 0; slot < kLists; ++slot) {
    const LinkedList* list = ListSlot(tree, slot);
    const auto& expected = model.lists[slot];
    FUZZ_CHECK((list != nullptr) == expected.has_value());
    if (list == nullptr) continue;
    FUZZ_CHECK(list->current == nullptr);
    FUZZ_CHECK(list->extra1 == 0 && list->extra2 == 0);
    const ListEntry* entry = list->head;
    for (const std::int32_t item : *expected) {
      FUZZ_CHECK(entry != nullptr);
      FUZZ_CHECK(entry->item == item);
      entry = entry->next;
    }
    FUZZ_CHECK(entry == nullptr);
  }
}

// The operations an input byte selects (its low bit picks the container).
enum class Op : std::uint8_t {
  kCreateRoot,
  kInsertLeft,
  kInsertRight,
  kRemove,          // of a picked node, or of none
  kRemoveDetached,  // of a node that belongs to no tree
  kListReplace,     // a new list, built with Prepend, replaces the held one
  kListExtend,      // Prepend through the container's list, made if none held
  kMoveConstruct,   // into the other container, destroyed first
  kMoveAssign,      // onto the other container, or onto itself
  kDestroy,
  kFailNext,  // the next operation's k-th allocation fails
  kCount
};

// Two containers and their models, driven by one input. A failure armed by
// kFailNext is in force only while the operation's own container calls run.
class Session {
 public:
  explicit Session(Input& input) : input_(input) {
    for (auto& tree : trees_) tree.emplace();
  }

  void Run() {
    for (int step = 0; step < kMaxOperations && !input_.Done(); ++step) {
      const std::uint8_t byte = input_.Byte();
      const int t = byte & 1;
      switch (static_cast<Op>((byte >> 1) % static_cast<int>(Op::kCount))) {
        case Op::kCreateRoot:
          CreateRoot(t);
          break;
        case Op::kInsertLeft:
          Insert(t, true);
          break;
        case Op::kInsertRight:
          Insert(t, false);
          break;
        case Op::kRemove:
          Remove(t);
          break;
        case Op::kRemoveDetached:
          RemoveDetached(t);
          break;
        case Op::kListReplace:
          ListOp(t, true);
          break;
        case Op::kListExtend:
          ListOp(t, false);
          break;
        case Op::kMoveConstruct:
          MoveConstruct(t);
          break;
        case Op::kMoveAssign:
          MoveAssign(t, (input_.Byte() & 1) != 0);
          break;
        case Op::kDestroy:
          Destroy(t);
          break;
        case Op::kFailNext:
          fail_at_ = static_cast<std::int64_t>(input_.Byte() % (kMaxListItems + 2));
          continue;  // armed for the next operation, nothing to check yet
        case Op::kCount:
          break;
      }
      fail_at_ = -1;
      CheckAll();
    }
    Destroy(0);
    Destroy(1);
    CheckAll();
  }

 private:
  void CheckAll() {
    FUZZ_CHECK(!alloc_hook::FailureArmed());
    for (int t = 0; t < 2; ++t) CheckAgainstModel(*trees_[t], models_[t]);
  }

  Value ReadValue() {
    const std::uint8_t byte = input_.Byte();
    return Value(static_cast<std::int32_t>(byte >> 1) - 64, (byte & 1) != 0);
  }

  // A live node of the model by a byte of input, or none (-1).
  int Pick(const Model& model) {
    const std::size_t choice = input_.Byte() % (model.order.size() + 1);
    return choice == model.order.size() ? -1 : model.order[choice];
  }

  Node* Handle(const Model& model, int index) const {
    return index < 0 ? nullptr : model.nodes[index].handle;
  }

  // Runs `op` with the armed failure, if any, in force, and checks that it
  // threw std::bad_alloc exactly when the failure fell within the `needed`
  // allocations the operation makes, and that it made exactly those.
  // Returns whether it threw.
  template <typename Operation>
  bool RunArmed(Operation&& op, std::int64_t needed) {
    const bool armed = fail_at_ >= 0;
    const std::int64_t made = alloc_hook::Made();
    if (armed) alloc_hook::FailAfter(fail_at_);
    bool threw = false;
    try {
      op();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    alloc_hook::NeverFail();
    FUZZ_CHECK(threw == (armed && fail_at_ < needed));
    FUZZ_CHECK(alloc_hook::Made() - made == (threw ? fail_at_ : needed));
    return threw;
  }

  void CreateRoot(int t) {
    Tree& tree = *trees_[t];
    Model& model = models_[t];
    const Value value = ReadValue();
    const std::optional<Snapshot> before =
        fail_at_ >= 0 ? std::optional<Snapshot>(tree) : std::nullopt;
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t released = model.SubtreeHoldings(model.root);
    bool result = false;
    if (RunArmed([&] { result = tree.CreateRoot(value); }, value.Holdings())) {
      FUZZ_CHECK(Snapshot(tree) == *before);
      FUZZ_CHECK(alloc_hook::Live() == live);
      return;
    }
    FUZZ_CHECK(result);
    FUZZ_CHECK(alloc_hook::Live() - live == value.Holdings() - released);
    if (model.root >= 0) model.Remove(model.root);
    model.nodes[model.Add(value, -1, false)].handle = tree.root;
  }

  void Insert(int t, bool left) {
    Tree& tree = *trees_[t];
    Model& model = models_[t];
    const int at = Pick(model);
    const Value value = ReadValue();
    const bool expected = at >= 0 && (left ? model.nodes[at].left : model.nodes[at].right) < 0;
    if (expected && model.size >= kMaxNodes) return;
    Node* const node = Handle(model, at);
    const std::optional<Snapshot> before =
        fail_at_ >= 0 ? std::optional<Snapshot>(tree) : std::nullopt;
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t needed = expected ? value.Holdings() : 0;
    bool result = !expected;
    const bool threw = RunArmed(
        [&] { result = left ? tree.InsertLeft(node, value) : tree.InsertRight(node, value); },
        needed);
    if (threw) {
      FUZZ_CHECK(Snapshot(tree) == *before);
      FUZZ_CHECK(alloc_hook::Live() == live);
      return;
    }
    FUZZ_CHECK(result == expected);
    FUZZ_CHECK(alloc_hook::Live() - live == needed);
    if (!expected) return;
    // The new node is the one the slot now holds; the check that follows
    // sees whether `current` moved to it.
    model.nodes[model.Add(value, at, left)].handle = left ? node->left : node->right;
  }

  void Remove(int t) {
    Tree& tree = *trees_[t];
    Model& model = models_[t];
    const int at = Pick(model);
    Node* const node = Handle(model, at);
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t released = model.SubtreeHoldings(at);
    bool result = false;
    RunArmed([&] { result = tree.Remove(node); }, 0);
    FUZZ_CHECK(result);
    FUZZ_CHECK(live - alloc_hook::Live() == released);
    if (at >= 0) model.Remove(at);
  }

  void RemoveDetached(int t) {
    Node loose(Value(7, false));
    const std::int64_t live = alloc_hook::Live();
    bool result = true;
    RunArmed([&] { result = trees_[t]->Remove(&loose); }, 0);
    FUZZ_CHECK(!result);
    FUZZ_CHECK(alloc_hook::Live() == live);
  }

  // Prepends up to kMaxListItems items to a list that the container holds
  // (kListExtend; made first when the slot is empty) or to a new list that
  // then replaces the held one, which the caller releases (kListReplace).
  // The armed failure may hit the list's allocation or any Prepend; a
  // failing Prepend must leave its list as it was.
  void ListOp(int t, bool replace) {
    Tree& tree = *trees_[t];
    Model& model = models_[t];
    const int slot = input_.Byte() % kLists;
    const std::size_t n = input_.Byte() % (kMaxListItems + 1);
    std::int32_t items[kMaxListItems];
    for (std::size_t i = 0; i < n; ++i) items[i] = static_cast<std::int32_t>(input_.Byte()) - 128;

    LinkedList*& held = ListSlot(tree, slot);
    const bool make = replace || held == nullptr;
    const std::optional<Snapshot> before =
        replace && fail_at_ >= 0 ? std::optional<Snapshot>(tree) : std::nullopt;
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t released = replace ? model.ListHoldings(slot) : 0;
    LinkedList* target = make ? nullptr : held;
    std::size_t done = 0;
    const ListEntry* head_before = nullptr;
    // Nothing in here but the list's own allocations.
    const bool threw = RunArmed(
        [&] {
          if (make) {
            target = new LinkedList;
            if (!replace) held = target;
          }
          for (; done < n; ++done) {
            head_before = target->head;
            target->Prepend(items[done]);
          }
        },
        (make ? 1 : 0) + static_cast<std::int64_t>(n));
    if (threw && target != nullptr) FUZZ_CHECK(target->head == head_before);

    if (replace && threw) {
      delete target;  // never handed over
      FUZZ_CHECK(Snapshot(tree) == *before);
      FUZZ_CHECK(alloc_hook::Live() == live);
      return;
    }
    if (replace) {
      delete held;
      held = target;
    }
    const std::int64_t made = (make && target != nullptr ? 1 : 0) + static_cast<std::int64_t>(done);
    FUZZ_CHECK(alloc_hook::Live() - live == made - released);

    if (make && target != nullptr) model.lists[slot].emplace();
    if (target != nullptr) {
      auto& list = *model.lists[slot];
      list.insert(list.begin(), std::make_reverse_iterator(items + done),
                  std::make_reverse_iterator(items));
    }
  }

  // The source of a move must be left empty.
  static void CheckEmpty(const Tree& tree) {
    FUZZ_CHECK(tree.root == nullptr && tree.current == nullptr && tree.count == 0);
    FUZZ_CHECK(tree.auxList1 == nullptr && tree.auxList2 == nullptr && tree.auxList3 == nullptr);
  }

  void MoveConstruct(int t) {
    const int o = 1 - t;
    Destroy(o);
    const std::int64_t live = alloc_hook::Live();
    RunArmed([&] { trees_[o].emplace(std::move(*trees_[t])); }, 0);
    FUZZ_CHECK(alloc_hook::Live() == live);
    CheckEmpty(*trees_[t]);
    models_[o] = std::move(models_[t]);
    models_[t] = Model();
  }

  void MoveAssign(int t, bool self) {
    const int o = self ? t : 1 - t;
    Tree& source = *trees_[t];
    Tree& target = *trees_[o];
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t released = self ? 0 : models_[o].Holdings();
    RunArmed([&] { target = std::move(source); }, 0);
    FUZZ_CHECK(live - alloc_hook::Live() == released);
    if (self) return;  // the model stays as it is
    CheckEmpty(source);
    models_[o] = std::move(models_[t]);
    models_[t] = Model();
  }

  void Destroy(int t) {
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t released = models_[t].Holdings();
    RunArmed([&] { trees_[t].reset(); }, 0);
    FUZZ_CHECK(live - alloc_hook::Live() == released);
    trees_[t].emplace();
    models_[t] = Model();
  }

  Input& input_;
  std::optional<Tree> trees_[2];
  Model models_[2];
  std::int64_t fail_at_ = -1;  // none armed
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::int64_t live = alloc_hook::Live();
  {
    Input input(data, size);
    Session session(input);
    session.Run();
  }
  // Everything the containers and the models held is released again.
  FUZZ_CHECK(alloc_hook::Live() == live);
  return 0;
}
