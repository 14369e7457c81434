// The fuzz target: decodes its input into operations on two BinaryTree
// containers, runs each one on a plain reference model as well, and checks
// the containers against their invariants and their models after every step.
// The containers run over the default allocator or over a counting one,
// shared or distinct, propagating or not, as the input chooses.
#include <binary_tree/binary_tree.h>
#include <binary_tree/serialize.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "alloc_hook.h"
#include "summary_policies.h"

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
// A move takes the payload along, so a moved value keeps its payload's
// address and leaves a light value with the same key behind. Owns its
// payload.
class Value {
 public:
  Value(std::int32_t k, bool heavy) : key(k), payload(heavy ? new std::int32_t(~k) : nullptr) {}
  Value(const Value& other)
      : key(other.key), payload(other.payload ? new std::int32_t(*other.payload) : nullptr) {}
  Value(Value&& other) noexcept : key(other.key), payload(std::move(other.payload)) {}
  Value& operator=(const Value&) = delete;
  Value& operator=(Value&&) = delete;
  ~Value() = default;

  bool Heavy() const noexcept { return payload != nullptr; }
  // Allocations a node holding this value owns: the node and the payload.
  std::int64_t Holdings() const noexcept { return Heavy() ? 2 : 1; }

  bool operator==(const Value& other) const noexcept {
    return key == other.key && Heavy() == other.Heavy();
  }

  std::int32_t key;
  std::unique_ptr<std::int32_t> payload;
};

using Node = binary_tree::TreeNode<Value>;

// The live blocks of every CountingAllocator that shares it.
struct AllocCounter {
  std::int64_t live = 0;
};

// A stateful allocator: allocates through ::operator new (so the hook
// counts its blocks and can make them fail), counts them in the counter it
// shares with its copies and rebinds, and is equal to another exactly when
// they share the counter. Each block records its counter and length, so a
// block released through an allocator that did not make it (or with the
// wrong length) fails a check. kPropagate sets all three
// propagate_on_container_* traits.
template <typename T, bool kPropagate>
class CountingAllocator {
 public:
  using value_type = T;
  using propagate_on_container_copy_assignment = std::bool_constant<kPropagate>;
  using propagate_on_container_move_assignment = std::bool_constant<kPropagate>;
  using propagate_on_container_swap = std::bool_constant<kPropagate>;
  using is_always_equal = std::false_type;
  // The bool parameter keeps allocator_traits from rebinding on its own.
  template <typename U>
  struct rebind {
    using other = CountingAllocator<U, kPropagate>;
  };

  explicit CountingAllocator(AllocCounter* counter) noexcept : counter_(counter) {}
  // Implicit, as rebinding needs.
  template <typename U>
  CountingAllocator(const CountingAllocator<U, kPropagate>& other) noexcept
      : counter_(other.Counter()) {}

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= alignof(Header), "the header keeps the block aligned");
    void* const block = ::operator new(sizeof(Header) + n * sizeof(T));
    new (block) Header{counter_, n};
    ++counter_->live;
    return static_cast<T*>(static_cast<void*>(static_cast<unsigned char*>(block) + sizeof(Header)));
  }

  void deallocate(T* p, std::size_t n) noexcept {
    void* const block = static_cast<unsigned char*>(static_cast<void*>(p)) - sizeof(Header);
    const Header* const header = static_cast<const Header*>(block);
    FUZZ_CHECK(header->counter == counter_);
    FUZZ_CHECK(header->n == n);
    --counter_->live;
    ::operator delete(block);
  }

  AllocCounter* Counter() const noexcept { return counter_; }

  template <typename U>
  bool operator==(const CountingAllocator<U, kPropagate>& other) const noexcept {
    return counter_ == other.Counter();
  }
  template <typename U>
  bool operator!=(const CountingAllocator<U, kPropagate>& other) const noexcept {
    return counter_ != other.Counter();
  }

 private:
  struct alignas(std::max_align_t) Header {
    AllocCounter* counter;
    std::size_t n;
  };

  AllocCounter* counter_;
};

// Keeps the cost of the checks after each operation (a walk of both trees)
// bounded; insertions and grafts beyond it are skipped.
constexpr std::size_t kMaxNodes = 2000;
constexpr std::size_t kMaxListItems = 16;
constexpr int kMaxOperations = 20000;
constexpr int kLists = 3;

template <typename Tree>
LinkedList*& ListSlot(Tree& tree, int slot) noexcept {
  return slot == 0 ? tree.auxList1 : slot == 1 ? tree.auxList2 : tree.auxList3;
}
template <typename Tree>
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
  Node* handle = nullptr;                 // the container's node in the same place
  const std::int32_t* payload = nullptr;  // the address of that node's payload
};

// The reference container: nodes by index in a vector, never reused, so a
// removed node's index stays dead. Lists are vectors of items, head first;
// no vector means no list held. `alloc` names the allocator the container
// holds (an index into the session's counters).
class Model {
 public:
  std::vector<ModelNode> nodes;
  int root = -1;
  int current = -1;
  std::size_t size = 0;
  std::array<std::optional<std::vector<std::int32_t>>, kLists> lists;
  std::vector<int> order;  // live nodes in pre-order, refreshed by each check
  int alloc = 0;

  // Empties the model; the container keeps its allocator.
  void Clear() {
    const int kept = alloc;
    *this = Model();
    alloc = kept;
  }

  int& Child(int index, bool left) { return left ? nodes[index].left : nodes[index].right; }

  int Add(std::int32_t key, bool heavy, int parent, bool left) {
    nodes.push_back(ModelNode{key, heavy});
    const int index = static_cast<int>(nodes.size() - 1);
    nodes.back().parent = parent;
    if (parent < 0) {
      root = index;
    } else {
      Child(parent, left) = index;
    }
    current = index;
    ++size;
    return index;
  }

  // Records the container's node (and its payload) for the model's node.
  void Bind(int index, Node* node) {
    nodes[index].handle = node;
    nodes[index].payload = node->value.payload.get();
  }

  // Adds the subtree at `top` of `source` (another model) below `parent`
  // on the side `left` names, or as the root for none, with the same
  // handles and payloads. Returns where each source node went (-1 for
  // those outside the subtree).
  std::vector<int> Graft(const Model& source, int top, int parent, bool left) {
    std::vector<int> index(source.nodes.size(), -1);
    std::vector<int> stack;
    if (top >= 0) stack.push_back(top);
    while (!stack.empty()) {
      const int from = stack.back();
      stack.pop_back();
      const ModelNode node = source.nodes[from];
      const bool is_top = from == top;
      const int up = is_top ? parent : index[node.parent];
      const bool on_left = is_top ? left : source.nodes[node.parent].left == from;
      const int to = Add(node.key, node.heavy, up, on_left);
      nodes[to].handle = node.handle;
      nodes[to].payload = node.payload;
      index[from] = to;
      if (node.right >= 0) stack.push_back(node.right);
      if (node.left >= 0) stack.push_back(node.left);
    }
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

  std::int32_t SubtreeSize(int top) const {
    std::int32_t total = 0;
    std::vector<int> stack;
    if (top >= 0) stack.push_back(top);
    while (!stack.empty()) {
      const ModelNode& node = nodes[stack.back()];
      stack.pop_back();
      ++total;
      if (node.left >= 0) stack.push_back(node.left);
      if (node.right >= 0) stack.push_back(node.right);
    }
    return total;
  }

  // The live nodes below `top` in pre-order (0), in-order (1) or
  // post-order (2), by recursion (the trees are at most kMaxNodes deep).
  void Walk(int top, int order, std::vector<int>& out) const {
    if (top < 0) return;
    if (order == 0) out.push_back(top);
    Walk(nodes[top].left, order, out);
    if (order == 1) out.push_back(top);
    Walk(nodes[top].right, order, out);
    if (order == 2) out.push_back(top);
  }

  std::int32_t Depth(int index) const {
    std::int32_t depth = 0;
    for (int up = nodes[index].parent; up >= 0; up = nodes[up].parent) ++depth;
    return depth;
  }

  std::int32_t Height(int top) const {
    std::int32_t height = -1;
    std::vector<std::pair<int, std::int32_t>> stack;
    if (top >= 0) stack.emplace_back(top, 0);
    while (!stack.empty()) {
      const auto [index, depth] = stack.back();
      stack.pop_back();
      if (depth > height) height = depth;
      if (nodes[index].left >= 0) stack.emplace_back(nodes[index].left, depth + 1);
      if (nodes[index].right >= 0) stack.emplace_back(nodes[index].right, depth + 1);
    }
    return height;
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
    } else {
      Child(parent, nodes[parent].left == top) = -1;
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

  // The tree is handed away whole; the lists stay.
  void DropTree() {
    nodes.clear();
    order.clear();
    root = -1;
    current = -1;
    size = 0;
  }

  // `node`'s child on the side `up` names takes its place; see RotateLeft.
  void Rotate(int node, bool up_left) {
    const int pivot = Child(node, up_left);
    const int parent = nodes[node].parent;
    const int moved = Child(pivot, !up_left);
    Child(node, up_left) = moved;
    if (moved >= 0) nodes[moved].parent = node;
    Child(pivot, !up_left) = node;
    nodes[node].parent = pivot;
    nodes[pivot].parent = parent;
    if (parent < 0) {
      root = pivot;
    } else {
      Child(parent, nodes[parent].left == node) = pivot;
    }
  }

  // The first `moved` nodes in pre-order gave their values away (a move
  // into another allocator's nodes that then failed): their payloads went
  // with the nodes made for them. Returns how many payloads went.
  std::int64_t TakeValues(std::int64_t moved) {
    std::int64_t released = 0;
    for (std::size_t i = 0; i < order.size() && static_cast<std::int64_t>(i) < moved; ++i) {
      ModelNode& node = nodes[order[i]];
      if (node.heavy) ++released;
      node.heavy = false;
      node.payload = nullptr;
    }
    return released;
  }
};

// Whether two model trees have the same shape and values, as == sees them.
bool SameTrees(const Model& a, const Model& b) {
  std::vector<std::pair<int, int>> stack{{a.root, b.root}};
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    if (x < 0 || y < 0) {
      if (x != y) return false;
      continue;
    }
    const ModelNode& p = a.nodes[x];
    const ModelNode& q = b.nodes[y];
    if (p.key != q.key || p.heavy != q.heavy) return false;
    stack.emplace_back(p.left, q.left);
    stack.emplace_back(p.right, q.right);
  }
  return true;
}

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

  template <typename Tree>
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
// nodes (by identity) in the same places with the same values and
// payloads, parent links that lead back, `count` and `current` as the
// model has them, and the same lists. Refreshes the model's pre-order list
// of nodes.
template <typename Tree>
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
      FUZZ_CHECK(node->value.payload.get() == expected.payload);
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
  FUZZ_CHECK(tree.size() ==
             model.size);  // size_type is std::size_t, as for the standard containers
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

// `model` holds, with the handles and payloads of the tree it was made
// from, the nodes that `tree` now holds fresh copies of (or, with
// `values_moved`, fresh nodes that took the old values over). Checks that
// every node is new and its payload new (or the same one), in the model's
// shape, and records the new handles; the check after the operation does
// the rest.
void BindFresh(Model& model, Node* top, bool values_moved) {
  std::vector<std::pair<Node*, int>> stack;
  if (model.root >= 0) {
    stack.emplace_back(top, model.root);
  } else {
    FUZZ_CHECK(top == nullptr);
  }
  while (!stack.empty()) {
    const auto [node, index] = stack.back();
    stack.pop_back();
    FUZZ_CHECK(node != nullptr);
    ModelNode& expected = model.nodes[index];
    FUZZ_CHECK(node != expected.handle);
    if (values_moved) {
      FUZZ_CHECK(node->value.payload.get() == expected.payload);
    } else {
      FUZZ_CHECK(!expected.heavy || node->value.payload.get() != expected.payload);
    }
    model.Bind(index, node);
    if (expected.left >= 0) stack.emplace_back(node->left, expected.left);
    if (expected.right >= 0) stack.emplace_back(node->right, expected.right);
  }
}

// The three orders of the walks, by recursion over the container's own
// links: the reference for ForEach and for walks held across changes.
enum class Order { kPre, kIn, kPost };

void RecursiveWalk(Order order, const Node* node, std::vector<const Node*>& out) {
  if (node == nullptr) return;
  if (order == Order::kPre) out.push_back(node);
  RecursiveWalk(order, node->left, out);
  if (order == Order::kIn) out.push_back(node);
  RecursiveWalk(order, node->right, out);
  if (order == Order::kPost) out.push_back(node);
}

// The path from `from` down to `target`, `from` first, by recursion over the
// child links alone: empty when `target` is not below `from`.
bool PathTo(const Node* from, const Node* target, std::vector<const Node*>& path) {
  if (from == nullptr) return false;
  path.push_back(from);
  if (from == target || PathTo(from->left, target, path) || PathTo(from->right, target, path)) {
    return true;
  }
  path.pop_back();
  return false;
}

// The Euler tour by recursion: the reference for Traverse. Leaves out the
// subtrees (and the between event) of `skip`.
struct TourEvent {
  const Node* node;
  binary_tree::TraverseEvent event;
  std::size_t depth;
  bool operator==(const TourEvent& other) const {
    return node == other.node && event == other.event && depth == other.depth;
  }
};
void RecursiveTour(const Node* node, std::size_t depth, const Node* skip,
                   std::vector<TourEvent>& out) {
  if (node == nullptr) return;
  out.push_back({node, binary_tree::TraverseEvent::kEnter, depth});
  if (node != skip) {
    RecursiveTour(node->left, depth + 1, skip, out);
    out.push_back({node, binary_tree::TraverseEvent::kBetween, depth});
    RecursiveTour(node->right, depth + 1, skip, out);
  }
  out.push_back({node, binary_tree::TraverseEvent::kLeave, depth});
}

// The rest of a walk after `node` when its top is `top`, by the rule the
// walks keep (traversal.h): the next node in the order of `top`'s subtree
// while the node is in it, otherwise in the order of the whole tree the node
// is in. At most `limit` nodes.
std::vector<const Node*> ExpectedRest(Order order, const Node* node, const Node* top,
                                      std::size_t limit) {
  const Node* root = node;
  while (root->parent != nullptr) root = root->parent;
  std::vector<const Node*> in_top;
  std::vector<const Node*> in_tree;
  RecursiveWalk(order, top, in_top);
  RecursiveWalk(order, root, in_tree);
  std::unordered_map<const Node*, std::size_t> at_top;
  std::unordered_map<const Node*, std::size_t> at_tree;
  for (std::size_t i = 0; i < in_top.size(); ++i) at_top[in_top[i]] = i;
  for (std::size_t i = 0; i < in_tree.size(); ++i) at_tree[in_tree[i]] = i;
  std::vector<const Node*> rest;
  for (const Node* at = node; rest.size() < limit;) {
    const auto below = at_top.find(at);
    const std::vector<const Node*>& within = below != at_top.end() ? in_top : in_tree;
    const std::size_t next = (below != at_top.end() ? below->second : at_tree.at(at)) + 1;
    if (next == within.size()) break;
    at = within[next];
    rest.push_back(at);
  }
  return rest;
}

// The operations an input byte selects (its low bit picks the container).
// The first eleven keep the numbers they have always had, so that saved
// inputs keep their meaning.
enum class Op : std::uint8_t {
  kCreateRoot,
  kInsertLeft,
  kInsertRight,
  kRemove,          // of a picked node, or of none
  kRemoveDetached,  // Remove, Extract and rotations of a node that belongs to no tree
  kListReplace,     // a new list, built with Prepend, replaces the held one
  kListExtend,      // Prepend through the container's list, made if none held
  kMoveConstruct,   // into the other container, destroyed first
  kMoveAssign,      // onto the other container, or onto itself
  kDestroy,
  kFailNext,           // the next operation's k-th allocation fails
  kAllocatorMode,      // ends the session; the rest runs over the allocator chosen
  kInsertMoved,        // CreateRoot, InsertLeft or InsertRight with an rvalue
  kEmplace,            // EmplaceRoot, EmplaceLeft or EmplaceRight
  kCopyConstruct,      // into the other container, destroyed first
  kCopyAssign,         // onto the other container, or onto itself
  kCopySubtree,        // of a picked node (or none), into the other container
  kEquals,             // == and != with the other container, or with itself
  kExtract,            // of a picked node (or none), into the other container
  kAttach,             // the other's tree (or this one) below a picked node
  kRotate,             // left or right at a picked node
  kMeasures,           // SubtreeSize, Depth and Height of a picked node
  kSwap,               // member, free function, or with itself
  kMoveWithAllocator,  // move construction into the other, with its own allocator
  kNewNode,            // NewNode, then linked by hand or given back with DeleteNode
  kForEach,            // ForEach of a picked subtree or the tree, in an order, const or not
  kHeldWalk,           // a walk held across a rotation or Extract, then finished
  kErase,              // erase through a picked walk at a picked node
  kEraseIf,            // erase_if with a predicate on the key
  kClear,              // clear, with empty() and size() before and after
  kNavigate,           // Next, Prev, iterator_to, --, Ancestors, LCA and Traverse from picked nodes
  kCount
};

// How a new value gets into its node.
enum class Make { kCopy, kMove, kEmplace };

// Two containers over `Allocator` and their models, driven by one input
// until it ends or chooses another allocator. With `shared`, both
// containers start on one counter (equal allocators); otherwise each on
// its own. A failure armed by kFailNext is in force only while the
// operation's own container calls run.
template <typename Allocator>
class Session {
  using Tree = BinaryTree<Value, Allocator>;
  using Traits = std::allocator_traits<Allocator>;
  static constexpr bool kCounting = !std::is_same_v<Allocator, std::allocator<Value>>;
  static constexpr bool kAlwaysEqual = Traits::is_always_equal::value;
  static constexpr bool kCopyPropagates = Traits::propagate_on_container_copy_assignment::value;
  static constexpr bool kMovePropagates = Traits::propagate_on_container_move_assignment::value;
  static constexpr bool kSwapPropagates = Traits::propagate_on_container_swap::value;

 public:
  Session(Input& input, bool shared) : input_(input), home_{0, shared ? 0 : 1} {
    for (int t = 0; t < 2; ++t) {
      models_[t].alloc = home_[t];
      trees_[t].emplace(MakeAllocator(home_[t]));
    }
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() = default;

  // Returns the allocator mode the input chose next, or none at its end.
  std::optional<int> Run() {
    std::optional<int> next;
    for (int step = 0; step < kMaxOperations && !input_.Done() && !next; ++step) {
      const std::uint8_t byte = input_.Byte();
      const int t = byte & 1;
      const auto op = static_cast<Op>((byte >> 1) % static_cast<int>(Op::kCount));
      switch (op) {
        case Op::kCreateRoot:
          CreateRoot(t, Make::kCopy);
          break;
        case Op::kInsertLeft:
          Insert(t, true, Make::kCopy);
          break;
        case Op::kInsertRight:
          Insert(t, false, Make::kCopy);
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
        case Op::kAllocatorMode:
          next = input_.Byte();
          break;
        case Op::kInsertMoved:
        case Op::kEmplace: {
          const Make how = op == Op::kInsertMoved ? Make::kMove : Make::kEmplace;
          const int where = input_.Byte() % 3;
          if (where == 0) {
            CreateRoot(t, how);
          } else {
            Insert(t, where == 1, how);
          }
          break;
        }
        case Op::kCopyConstruct:
          CopyConstruct(t);
          break;
        case Op::kCopyAssign:
          CopyAssign(t, (input_.Byte() & 1) != 0);
          break;
        case Op::kCopySubtree:
          CopySubtree(t);
          break;
        case Op::kEquals:
          Equals(t, (input_.Byte() & 1) != 0);
          break;
        case Op::kExtract:
          Extract(t);
          break;
        case Op::kAttach: {
          const std::uint8_t how = input_.Byte();
          Attach(t, (how & 1) != 0, (how & 2) != 0);
          break;
        }
        case Op::kRotate:
          Rotate(t, (input_.Byte() & 1) != 0);
          break;
        case Op::kMeasures:
          Measures(t);
          break;
        case Op::kSwap:
          Swap(t, input_.Byte() % 3);
          break;
        case Op::kMoveWithAllocator:
          MoveWithAllocator(t);
          break;
        case Op::kNewNode:
          NewNode(t);
          break;
        case Op::kForEach:
          ForEachOp(t, input_.Byte());
          break;
        case Op::kHeldWalk:
          HeldWalk(t, input_.Byte());
          break;
        case Op::kErase:
          Erase(t, input_.Byte() % 3);
          break;
        case Op::kEraseIf: {
          const std::uint8_t how = input_.Byte();
          EraseIf(t, 1 + how % 8, (how >> 3) % 8);
          break;
        }
        case Op::kClear:
          Clear(t);
          break;
        case Op::kNavigate:
          Navigate(t, input_.Byte());
          break;
        case Op::kCount:
          break;
      }
      fail_at_ = -1;
      CheckAll();
    }
    Destroy(0);
    Destroy(1);
    CheckAll();
    for (const AllocCounter& counter : counters_) FUZZ_CHECK(counter.live == 0);
    return next;
  }

 private:
  Allocator MakeAllocator(int id) {
    if constexpr (kCounting) {
      return Allocator(&counters_[id]);
    } else {
      (void)id;
      return Allocator();
    }
  }

  // Whether the two containers' allocators compare equal.
  bool EqualAllocators() const { return kAlwaysEqual || models_[0].alloc == models_[1].alloc; }

  void CheckAll() {
    FUZZ_CHECK(!alloc_hook::FailureArmed());
    for (int t = 0; t < 2; ++t) CheckAgainstModel(*trees_[t], models_[t]);
    if constexpr (kCounting) {
      // Each container holds the allocator the model says, and each
      // counter's live blocks are the nodes of the containers holding it.
      for (int c = 0; c < 2; ++c) {
        std::int64_t nodes = 0;
        for (int t = 0; t < 2; ++t) {
          if (models_[t].alloc == c) nodes += static_cast<std::int64_t>(models_[t].size);
        }
        FUZZ_CHECK(counters_[c].live == nodes);
      }
      for (int t = 0; t < 2; ++t) {
        FUZZ_CHECK(trees_[t]->get_allocator().Counter() == &counters_[models_[t].alloc]);
      }
    }
  }

  struct Key {
    std::int32_t key;
    bool heavy;
  };
  Key ReadKey() {
    const std::uint8_t byte = input_.Byte();
    return Key{static_cast<std::int32_t>(byte >> 1) - 64, (byte & 1) != 0};
  }

  // A live node of the model by a byte of input, or none (-1).
  int Pick(const Model& model) {
    const std::size_t choice = input_.Byte() % (model.order.size() + 1);
    return choice == model.order.size() ? -1 : model.order[choice];
  }

  static Node* Handle(const Model& model, int index) {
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

  std::optional<Snapshot> SnapshotIfArmed(const Tree& tree) const {
    return fail_at_ >= 0 ? std::optional<Snapshot>(tree) : std::nullopt;
  }

  // CreateRoot with a copy or a moved value, or EmplaceRoot.
  void CreateRoot(int t, Make how) {
    Tree& tree = *trees_[t];
    Model& model = models_[t];
    const Key key = ReadKey();
    std::optional<Value> value;
    if (how != Make::kEmplace) value.emplace(key.key, key.heavy);
    const std::int32_t* const payload = value ? value->payload.get() : nullptr;
    const std::optional<Snapshot> before = SnapshotIfArmed(tree);
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t released = model.SubtreeHoldings(model.root);
    const std::int64_t needed = how == Make::kMove ? 1 : key.heavy ? 2 : 1;
    Node* made = nullptr;
    const bool threw = RunArmed(
        [&] {
          switch (how) {
            case Make::kCopy:
              FUZZ_CHECK(tree.CreateRoot(std::as_const(*value)));
              break;
            case Make::kMove:
              FUZZ_CHECK(tree.CreateRoot(std::move(*value)));
              break;
            case Make::kEmplace:
              made = tree.EmplaceRoot(key.key, key.heavy);
              FUZZ_CHECK(made != nullptr);
              break;
          }
        },
        needed);
    if (threw) {
      FUZZ_CHECK(Snapshot(tree) == *before);
      FUZZ_CHECK(alloc_hook::Live() == live);
      // A move that did not happen leaves the value where it was.
      // NOLINTNEXTLINE(bugprone-use-after-move)
      FUZZ_CHECK(!value || value->payload.get() == payload);
      return;
    }
    FUZZ_CHECK(alloc_hook::Live() - live == needed - released);
    FUZZ_CHECK(how != Make::kEmplace || made == tree.root);
    CheckNewPayload(tree.root, how, key, payload);
    if (model.root >= 0) model.Remove(model.root);
    model.Bind(model.Add(key.key, key.heavy, -1, false), tree.root);
  }

  // A moved value keeps its payload; a copied or emplaced one has its own.
  static void CheckNewPayload(const Node* node, Make how, Key key,
                              const std::int32_t* source_payload) {
    FUZZ_CHECK(node->value.Heavy() == key.heavy);
    if (how == Make::kMove) {
      FUZZ_CHECK(node->value.payload.get() == source_payload);
    } else {
      FUZZ_CHECK(!key.heavy || node->value.payload.get() != source_payload);
    }
  }

  void Insert(int t, bool left, Make how) {
    Tree& tree = *trees_[t];
    Model& model = models_[t];
    const int at = Pick(model);
    const Key key = ReadKey();
    std::optional<Value> value;
    if (how != Make::kEmplace) value.emplace(key.key, key.heavy);
    const std::int32_t* const payload = value ? value->payload.get() : nullptr;
    const bool expected = at >= 0 && model.Child(at, left) < 0;
    if (expected && model.size >= kMaxNodes) return;
    Node* const node = Handle(model, at);
    const std::optional<Snapshot> before = SnapshotIfArmed(tree);
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t needed = !expected ? 0 : how == Make::kMove ? 1 : key.heavy ? 2 : 1;
    bool result = !expected;
    Node* made = nullptr;
    const bool threw = RunArmed(
        [&] {
          switch (how) {
            case Make::kCopy:
              result = left ? tree.InsertLeft(node, std::as_const(*value))
                            : tree.InsertRight(node, std::as_const(*value));
              break;
            case Make::kMove:
              result = left ? tree.InsertLeft(node, std::move(*value))
                            : tree.InsertRight(node, std::move(*value));
              break;
            case Make::kEmplace:
              made = left ? tree.EmplaceLeft(node, key.key, key.heavy)
                          : tree.EmplaceRight(node, key.key, key.heavy);
              result = made != nullptr;
              break;
          }
        },
        needed);
    if (threw || !result) {
      // A refused or failed move leaves the value where it was.
      // NOLINTNEXTLINE(bugprone-use-after-move)
      FUZZ_CHECK(!value || value->payload.get() == payload);
    }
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
    Node* const fresh = left ? node->left : node->right;
    FUZZ_CHECK(fresh != nullptr);
    FUZZ_CHECK(how != Make::kEmplace || made == fresh);
    CheckNewPayload(fresh, how, key, payload);
    model.Bind(model.Add(key.key, key.heavy, at, left), fresh);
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

  // A node outside any tree, with children of its own: Remove and the
  // rotations refuse it, Extract gives an empty container; none of them
  // touches it or the container.
  void RemoveDetached(int t) {
    Tree& tree = *trees_[t];
    Node loose(Value(7, false));
    Node left(Value(8, false));
    Node right(Value(9, false));
    loose.left = &left;
    loose.right = &right;
    left.parent = &loose;
    right.parent = &loose;
    const std::int64_t live = alloc_hook::Live();
    bool removed = true;
    bool rotated = true;
    std::optional<Tree> cut;
    RunArmed(
        [&] {
          removed = tree.Remove(&loose);
          rotated = tree.RotateLeft(&loose) || tree.RotateRight(&loose);
          cut.emplace(tree.Extract(&loose));
        },
        0);
    FUZZ_CHECK(!removed && !rotated);
    FUZZ_CHECK(cut->root == nullptr && cut->current == nullptr && cut->count == 0);
    FUZZ_CHECK(loose.left == &left && loose.right == &right && loose.parent == nullptr);
    FUZZ_CHECK(left.parent == &loose && right.parent == &loose);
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

  // The model of a container that took `source`'s tree and lists into
  // fresh nodes of its own (a copy, or a move between unequal allocators),
  // with `current` mapped; the container holds allocator `alloc`.
  Model FreshModel(const Model& source, const Tree& tree, bool values_moved, int alloc) {
    Model model;
    const std::vector<int> index = model.Graft(source, source.root, -1, false);
    model.current = source.current < 0 ? -1 : index[source.current];
    model.lists = source.lists;
    model.alloc = alloc;
    BindFresh(model, tree.root, values_moved);
    return model;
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
    models_[t].alloc = models_[o].alloc;  // a moved-from allocator is still a copy
  }

  // Between unequal allocators that do not propagate, the values move into
  // nodes from the target's allocator; a failure there leaves the target
  // as it was and the source with the values moved so far taken.
  void MoveAssign(int t, bool self) {
    const int o = self ? t : 1 - t;
    Tree& source = *trees_[t];
    Tree& target = *trees_[o];
    const bool steals = self || kMovePropagates || EqualAllocators();
    const std::int64_t needed = steals ? 0 : static_cast<std::int64_t>(models_[t].size);
    const std::optional<Snapshot> before = SnapshotIfArmed(target);
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t released = self ? 0 : models_[o].Holdings();
    if (RunArmed([&] { target = std::move(source); }, needed)) {
      FUZZ_CHECK(Snapshot(target) == *before);
      const std::int64_t moved_payloads = models_[t].TakeValues(fail_at_);
      FUZZ_CHECK(live - alloc_hook::Live() == moved_payloads);
      return;
    }
    FUZZ_CHECK(live - alloc_hook::Live() == released);
    if (self) return;  // the model stays as it is
    CheckEmpty(source);
    if (steals) {
      const int alloc = kMovePropagates ? models_[t].alloc : models_[o].alloc;
      models_[o] = std::move(models_[t]);
      models_[o].alloc = alloc;
    } else {
      models_[o] = FreshModel(models_[t], target, true, models_[o].alloc);
    }
    models_[t].Clear();
  }

  // Move construction with the other container's own allocator: takes the
  // tree when that equals the source's, moves the values otherwise.
  void MoveWithAllocator(int t) {
    const int o = 1 - t;
    Destroy(o);
    const Allocator allocator = MakeAllocator(home_[o]);
    const bool steals = kAlwaysEqual || models_[t].alloc == home_[o];
    const std::int64_t needed = steals ? 0 : static_cast<std::int64_t>(models_[t].size);
    const std::int64_t live = alloc_hook::Live();
    if (RunArmed([&] { trees_[o].emplace(std::move(*trees_[t]), allocator); }, needed)) {
      FUZZ_CHECK(!trees_[o].has_value());
      trees_[o].emplace(MakeAllocator(home_[o]));
      const std::int64_t moved_payloads = models_[t].TakeValues(fail_at_);
      FUZZ_CHECK(live - alloc_hook::Live() == moved_payloads);
      return;
    }
    FUZZ_CHECK(alloc_hook::Live() == live);
    CheckEmpty(*trees_[t]);
    if (steals) {
      models_[o] = std::move(models_[t]);
    } else {
      models_[o] = FreshModel(models_[t], *trees_[o], true, home_[o]);
    }
    models_[o].alloc = home_[o];
    models_[t].Clear();
  }

  void CopyConstruct(int t) {
    const int o = 1 - t;
    Destroy(o);
    const Tree& source = *trees_[t];
    const std::optional<Snapshot> before = SnapshotIfArmed(source);
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t needed = models_[t].Holdings();
    if (RunArmed([&] { trees_[o].emplace(source); }, needed)) {
      FUZZ_CHECK(!trees_[o].has_value());
      trees_[o].emplace(MakeAllocator(home_[o]));
      FUZZ_CHECK(Snapshot(source) == *before);
      FUZZ_CHECK(alloc_hook::Live() == live);
      return;
    }
    FUZZ_CHECK(alloc_hook::Live() - live == needed);
    FUZZ_CHECK(*trees_[o] == source);
    models_[o] = FreshModel(models_[t], *trees_[o], false, models_[t].alloc);
  }

  // Strong guarantee: on a failure the target is as it was and nothing
  // leaked.
  void CopyAssign(int t, bool self) {
    const int o = self ? t : 1 - t;
    const Tree& source = *trees_[t];
    Tree& target = *trees_[o];
    const std::optional<Snapshot> before = SnapshotIfArmed(target);
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t needed = self ? 0 : models_[t].Holdings();
    const std::int64_t released = self ? 0 : models_[o].Holdings();
    if (RunArmed([&] { target = source; }, needed)) {
      FUZZ_CHECK(Snapshot(target) == *before);
      FUZZ_CHECK(alloc_hook::Live() == live);
      return;
    }
    FUZZ_CHECK(alloc_hook::Live() - live == needed - released);
    FUZZ_CHECK(target == source);
    if (self) return;
    const int alloc = kCopyPropagates ? models_[t].alloc : models_[o].alloc;
    models_[o] = FreshModel(models_[t], target, false, alloc);
  }

  void CopySubtree(int t) {
    const int o = 1 - t;
    const int at = Pick(models_[t]);
    Destroy(o);
    const Tree& source = *trees_[t];
    const Node* const node = Handle(models_[t], at);
    const std::optional<Snapshot> before = SnapshotIfArmed(source);
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t needed = models_[t].SubtreeHoldings(at);
    // A failing copy throws before the slot is touched.
    if (RunArmed([&] { trees_[o].emplace(source.CopySubtree(node)); }, needed)) {
      FUZZ_CHECK(Snapshot(source) == *before);
      FUZZ_CHECK(alloc_hook::Live() == live);
      return;
    }
    FUZZ_CHECK(alloc_hook::Live() - live == needed);
    Model copy;
    copy.Graft(models_[t], at, -1, false);
    copy.current = copy.root;
    copy.alloc = models_[t].alloc;
    BindFresh(copy, trees_[o]->root, false);
    models_[o] = std::move(copy);
  }

  void Equals(int t, bool self) {
    const int o = self ? t : 1 - t;
    const bool expected = SameTrees(models_[t], models_[o]);
    bool equal = !expected;
    bool unequal = expected;
    RunArmed(
        [&] {
          equal = std::as_const(*trees_[t]) == std::as_const(*trees_[o]);
          unequal = std::as_const(*trees_[t]) != std::as_const(*trees_[o]);
        },
        0);
    FUZZ_CHECK(equal == expected);
    FUZZ_CHECK(unequal == !expected);
  }

  // The cut replaces the other container's tree; it keeps this
  // container's allocator, and every handle in it stays valid.
  void Extract(int t) {
    const int o = 1 - t;
    const int at = Pick(models_[t]);
    Destroy(o);
    Node* const node = Handle(models_[t], at);
    const std::int64_t live = alloc_hook::Live();
    RunArmed([&] { trees_[o].emplace(trees_[t]->Extract(node)); }, 0);
    FUZZ_CHECK(alloc_hook::Live() == live);
    Model cut;
    cut.Graft(models_[t], at, -1, false);
    cut.current = cut.root;
    cut.alloc = models_[t].alloc;
    if (at >= 0) models_[t].Remove(at);
    models_[o] = std::move(cut);
  }

  // Refused (changing neither container) below none or a taken slot, with
  // an empty other, with itself, or across unequal allocators.
  void Attach(int t, bool left, bool self) {
    const int o = self ? t : 1 - t;
    Tree& tree = *trees_[t];
    Model& model = models_[t];
    const int at = Pick(model);
    const bool expected =
        at >= 0 && model.Child(at, left) < 0 && models_[o].root >= 0 && !self && EqualAllocators();
    if (expected && model.size + models_[o].size > kMaxNodes) return;
    Node* const node = Handle(model, at);
    const std::int64_t live = alloc_hook::Live();
    bool result = !expected;
    RunArmed(
        [&] {
          result = left ? tree.AttachLeft(node, std::move(*trees_[o]))
                        : tree.AttachRight(node, std::move(*trees_[o]));
        },
        0);
    FUZZ_CHECK(result == expected);
    FUZZ_CHECK(alloc_hook::Live() == live);
    if (!expected) return;
    const int top = models_[o].root;
    model.current = model.Graft(models_[o], top, at, left)[top];
    models_[o].DropTree();
  }

  void Rotate(int t, bool left) {
    Model& model = models_[t];
    const int at = Pick(model);
    // RotateLeft lifts the right child.
    const bool expected = at >= 0 && model.Child(at, !left) >= 0;
    Node* const node = Handle(model, at);
    bool result = !expected;
    RunArmed([&] { result = left ? trees_[t]->RotateLeft(node) : trees_[t]->RotateRight(node); },
             0);
    FUZZ_CHECK(result == expected);
    if (expected) model.Rotate(at, !left);
  }

  // ForEach visits the nodes of a recursive walk in its order, allocating
  // nothing, and so does a range-based for over the same walk.
  void ForEachOp(int t, std::uint8_t how) {
    Tree& tree = *trees_[t];
    const int at = Pick(models_[t]);
    Node* const top = at < 0 ? tree.root : Handle(models_[t], at);
    const auto order = static_cast<Order>((how & 3) % 3);
    const bool as_const = (how & 4) != 0;
    const bool whole_tree = at < 0;
    std::vector<const Node*> expected;
    RecursiveWalk(order, top, expected);
    const auto check = [&](auto walk) {
      std::vector<const Node*> seen;
      seen.reserve(expected.size());
      const std::int64_t made = alloc_hook::Made();
      ForEach(walk, [&seen](auto& node) { seen.push_back(&node); });
      FUZZ_CHECK(alloc_hook::Made() == made);
      FUZZ_CHECK(seen == expected);
      seen.clear();
      for (auto& node : walk) seen.push_back(&node);
      FUZZ_CHECK(seen == expected);
    };
    const Tree& const_tree = tree;
    const Node* const const_top = top;
    switch (order) {
      case Order::kPre:
        if (whole_tree) {
          as_const ? check(PreOrder(const_tree)) : check(PreOrder(tree));
        } else {
          as_const ? check(binary_tree::PreOrder(const_top)) : check(binary_tree::PreOrder(top));
        }
        break;
      case Order::kIn:
        if (whole_tree) {
          as_const ? check(InOrder(const_tree)) : check(InOrder(tree));
        } else {
          as_const ? check(binary_tree::InOrder(const_top)) : check(binary_tree::InOrder(top));
        }
        break;
      case Order::kPost:
        if (whole_tree) {
          as_const ? check(PostOrder(const_tree)) : check(PostOrder(tree));
        } else {
          as_const ? check(binary_tree::PostOrder(const_top)) : check(binary_tree::PostOrder(top));
        }
        break;
    }
  }

  // A walk of a picked subtree (or the tree), held some steps in while a
  // rotation or Extract (of picked nodes) changes the links, then finished:
  // it goes on by the rule ExpectedRest models, and ends.
  void HeldWalk(int t, std::uint8_t how) {
    const auto order = static_cast<Order>((how & 3) % 3);
    const int change = (how >> 2) % 3;  // RotateLeft, RotateRight or Extract
    const int at = Pick(models_[t]);
    Node* const top = at < 0 ? trees_[t]->root : Handle(models_[t], at);
    const std::size_t steps = input_.Byte();
    switch (order) {
      case Order::kPre:
        HoldAcross(t, binary_tree::PreOrder(top), order, change, steps, top);
        break;
      case Order::kIn:
        HoldAcross(t, binary_tree::InOrder(top), order, change, steps, top);
        break;
      case Order::kPost:
        HoldAcross(t, binary_tree::PostOrder(top), order, change, steps, top);
        break;
    }
  }

  template <typename Walk>
  void HoldAcross(int t, Walk walk, Order order, int change, std::size_t steps, const Node* top) {
    auto it = walk.begin();
    for (std::size_t i = 0; i < steps && it != walk.end(); ++i) ++it;
    // The change is made (and its pick read) even when the walk has ended.
    const Node* const node = it == walk.end() ? nullptr : &*it;
    if (change == 2) {
      Extract(t);  // the cut, and the walk's nodes in it, live on in the other container
    } else {
      Rotate(t, change == 0);
    }
    CheckAll();  // the links are as the models say
    if (node == nullptr) return;
    // A walk may repeat nodes after such a change, but not without end.
    const std::size_t limit = 4 * kMaxNodes;
    std::vector<const Node*> rest;
    for (++it; it != walk.end() && rest.size() < limit; ++it) rest.push_back(&*it);
    FUZZ_CHECK(rest.size() < limit);
    FUZZ_CHECK(rest == ExpectedRest(order, node, top, limit));
  }

  void Measures(int t) {
    const Model& model = models_[t];
    const int at = Pick(model);
    const Node* const node = Handle(model, at);
    std::int32_t size = -1;
    std::int32_t height = -2;
    std::int32_t depth = -1;
    RunArmed(
        [&] {
          size = binary_tree::SubtreeSize(node);
          height = binary_tree::Height(node);
          if (node != nullptr) depth = binary_tree::Depth(node);
        },
        0);
    FUZZ_CHECK(size == model.SubtreeSize(at));
    FUZZ_CHECK(height == model.Height(at));
    FUZZ_CHECK(at < 0 || depth == model.Depth(at));
  }

  // Unequal allocators that do not propagate may not be swapped: skipped.
  void Swap(int t, int how) {
    const bool self = how == 2;
    const int o = self ? t : 1 - t;
    if (!self && !kSwapPropagates && !EqualAllocators()) return;
    const std::int64_t live = alloc_hook::Live();
    RunArmed(
        [&] {
          if (how == 0) {
            trees_[t]->swap(*trees_[o]);
          } else {
            using std::swap;
            swap(*trees_[t], *trees_[o]);
          }
        },
        0);
    FUZZ_CHECK(alloc_hook::Live() == live);
    if (!self) std::swap(models_[t], models_[o]);
  }

  // A node from NewNode, linked by hand into a free slot (raising `count`)
  // or handed back with DeleteNode.
  void NewNode(int t) {
    Tree& tree = *trees_[t];
    Model& model = models_[t];
    const std::uint8_t how = input_.Byte();
    const bool left = (how & 1) != 0;
    const int at = Pick(model);
    const Key key = ReadKey();
    const bool link =
        (how & 2) != 0 && at >= 0 && model.Child(at, left) < 0 && model.size < kMaxNodes;
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t needed = key.heavy ? 2 : 1;
    Node* fresh = nullptr;
    if (RunArmed([&] { fresh = tree.NewNode(key.key, key.heavy); }, needed)) {
      FUZZ_CHECK(alloc_hook::Live() == live);
      return;
    }
    FUZZ_CHECK(alloc_hook::Live() - live == needed);
    FUZZ_CHECK(fresh->left == nullptr && fresh->right == nullptr && fresh->parent == nullptr);
    CheckNewPayload(fresh, Make::kEmplace, key, nullptr);
    if (!link) {
      RunArmed([&] { tree.DeleteNode(fresh); }, 0);
      FUZZ_CHECK(alloc_hook::Live() == live);
      return;
    }
    Node* const node = Handle(model, at);
    (left ? node->left : node->right) = fresh;
    fresh->parent = node;
    ++tree.count;
    const int current = model.current;
    model.Bind(model.Add(key.key, key.heavy, at, left), fresh);
    model.current = current;  // linking by hand leaves `current` alone
  }

  // Navigation from picked nodes against recursion over the child links,
  // allocating nothing: Next and Prev; the walk of a picked order from
  // iterator_to on the node (whole tree or the node's subtree); an in-order
  // iterator stepped back from there and from the end; Ancestors; the
  // lowest common ancestor with a node of this tree or the other; and
  // Traverse from the node (or the tree) skipping below a picked node and
  // stopping at a picked event.
  void Navigate(int t, std::uint8_t how) {
    Tree& tree = *trees_[t];
    const int at = Pick(models_[t]);
    const int o = (how & 1) != 0 ? 1 - t : t;
    const int other_at = Pick(models_[o]);
    const int skip_at = Pick(models_[t]);
    const std::size_t stop = input_.Byte();
    const auto order = static_cast<Order>(((how >> 1) & 3) % 3);
    const bool from_node = (how & 8) != 0;
    Node* const node = Handle(models_[t], at);
    const Node* const other = Handle(models_[o], other_at);

    std::vector<const Node*> in_order;
    RecursiveWalk(Order::kIn, tree.root, in_order);
    const std::size_t n = in_order.size();
    if (node != nullptr) {
      std::size_t i = 0;
      while (in_order[i] != node) ++i;
      const std::int64_t made = alloc_hook::Made();
      const Node* const next = binary_tree::Next(node);
      const Node* const prev = binary_tree::Prev(static_cast<const Node*>(node));
      const Node* const meeting =
          binary_tree::LowestCommonAncestor(static_cast<const Node*>(node), other);
      FUZZ_CHECK(alloc_hook::Made() == made);
      FUZZ_CHECK(next == (i + 1 < n ? in_order[i + 1] : nullptr));
      FUZZ_CHECK(prev == (i > 0 ? in_order[i - 1] : nullptr));
      auto back = InOrder(tree).iterator_to(node);
      if (i > 0) FUZZ_CHECK(&*--back == in_order[i - 1]);
      FUZZ_CHECK(&*std::prev(InOrder(std::as_const(tree)).end()) == in_order.back());

      // iterator_to on the walk of the tree, or of the node's subtree.
      Node* const top = from_node ? node : tree.root;
      std::vector<const Node*> sequence;
      RecursiveWalk(order, top, sequence);
      std::size_t k = 0;
      while (sequence[k] != node) ++k;
      const std::vector<const Node*> expected(sequence.begin() + static_cast<std::ptrdiff_t>(k),
                                              sequence.end());
      const auto rest = [&](auto walk) {
        std::vector<const Node*> seen;
        for (auto it = walk.iterator_to(node); it != walk.end(); ++it) seen.push_back(&*it);
        FUZZ_CHECK(seen == expected);
      };
      if (order == Order::kPre) rest(binary_tree::PreOrder(top));
      if (order == Order::kIn) rest(binary_tree::InOrder(top));
      if (order == Order::kPost) rest(binary_tree::PostOrder(std::as_const(top)));

      std::vector<const Node*> path;
      FUZZ_CHECK(PathTo(tree.root, node, path));
      std::vector<const Node*> ancestors;
      for (const Node& up : binary_tree::Ancestors(static_cast<const Node*>(node))) {
        ancestors.push_back(&up);
      }
      FUZZ_CHECK(ancestors == std::vector<const Node*>(path.rbegin() + 1, path.rend()));
      const Node* expected_meeting = nullptr;
      std::vector<const Node*> other_path;
      if (other != nullptr && PathTo(tree.root, other, other_path)) {
        std::size_t common = 0;
        while (common < path.size() && common < other_path.size() &&
               path[common] == other_path[common]) {
          ++common;
        }
        expected_meeting = path[common - 1];
      }
      FUZZ_CHECK(meeting == expected_meeting);
    }

    // Traverse, against the recursive tour.
    const Node* const tour_top = from_node && node != nullptr ? node : tree.root;
    const Node* const skip = Handle(models_[t], skip_at);
    std::vector<TourEvent> expected_tour;
    RecursiveTour(tour_top, 0, skip, expected_tour);
    const bool stops = stop < expected_tour.size();
    if (stops) expected_tour.resize(stop + 1);
    std::vector<TourEvent> tour;
    tour.reserve(expected_tour.size() + 1);
    const std::int64_t made = alloc_hook::Made();
    const bool finished = binary_tree::Traverse(
        tour_top, [&](const Node& at_node, binary_tree::TraverseEvent event, std::size_t depth) {
          tour.push_back({&at_node, event, depth});
          if (tour.size() == stop + 1) return binary_tree::Visit::kStop;
          if (&at_node == skip && event == binary_tree::TraverseEvent::kEnter) {
            return binary_tree::Visit::kSkipChildren;
          }
          return binary_tree::Visit::kContinue;
        });
    FUZZ_CHECK(finished == !stops);
    FUZZ_CHECK(tour == expected_tour);
    FUZZ_CHECK(alloc_hook::Made() == made);
  }

  // erase through a walk of the whole tree in `order` (as Model::Walk) at a
  // picked node: removes as Remove does and returns the walk's next node
  // outside the removed subtree. The end is a debug check: not picked.
  void Erase(int t, int order) {
    Tree& tree = *trees_[t];
    Model& model = models_[t];
    const int at = Pick(model);
    if (at < 0) return;
    std::vector<int> walk;
    model.Walk(model.root, order, walk);
    std::vector<int> removed;
    model.Walk(at, 0, removed);
    std::vector<bool> gone(model.nodes.size(), false);
    for (const int index : removed) gone[static_cast<std::size_t>(index)] = true;
    std::size_t position = 0;
    while (walk[position] != at) ++position;
    while (position < walk.size() && gone[static_cast<std::size_t>(walk[position])]) ++position;
    Node* const expected = position < walk.size() ? Handle(model, walk[position]) : nullptr;

    Node* const node = Handle(model, at);
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t released = model.SubtreeHoldings(at);
    Node* next = node;
    auto erase_in = [&](auto range) {
      // Found by iterator_to or by walking there: the same iterator.
      auto it = range.begin();
      while (&*it != node) ++it;
      if (at % 2 == 0) {
        FUZZ_CHECK(range.iterator_to(node) == it);
        it = range.iterator_to(node);
      }
      const auto after = tree.erase(it);
      next = after == range.end() ? nullptr : &*after;
    };
    RunArmed(
        [&] {
          if (order == 0) {
            erase_in(PreOrder(tree));
          } else if (order == 1) {
            erase_in(InOrder(tree));
          } else {
            erase_in(PostOrder(tree));
          }
        },
        0);
    FUZZ_CHECK(next == expected);
    FUZZ_CHECK(live - alloc_hook::Live() == released);
    model.Remove(at);
  }

  // erase_if (found by argument-dependent lookup, as for the standard
  // containers) removing the subtrees whose top's key is `remainder` modulo
  // `modulus`, tested in pre-order and not below a removed top.
  void EraseIf(int t, std::int32_t modulus, std::int32_t remainder) {
    Tree& tree = *trees_[t];
    Model& model = models_[t];
    auto hit = [&](std::int32_t key) { return ((key % modulus) + modulus) % modulus == remainder; };
    std::vector<int> tops;
    std::vector<const Node*> expected_tested;
    std::vector<int> stack;
    if (model.root >= 0) stack.push_back(model.root);
    while (!stack.empty()) {
      const int index = stack.back();
      stack.pop_back();
      const ModelNode& node = model.nodes[index];
      expected_tested.push_back(node.handle);
      if (hit(node.key)) {
        tops.push_back(index);
        continue;
      }
      if (node.right >= 0) stack.push_back(node.right);
      if (node.left >= 0) stack.push_back(node.left);
    }
    std::int32_t expected_removed = 0;
    std::int64_t released = 0;
    for (const int top : tops) {
      expected_removed += model.SubtreeSize(top);
      released += model.SubtreeHoldings(top);
    }
    std::vector<const Node*> tested;
    tested.reserve(expected_tested.size());
    const std::int64_t live = alloc_hook::Live();
    typename Tree::size_type removed = 0;
    bool returned = false;
    RunArmed(
        [&] {
          removed = erase_if(tree, [&](const Node& node) {
            tested.push_back(&node);
            return hit(node.value.key);
          });
          returned = true;
        },
        0);
    FUZZ_CHECK(returned && removed == static_cast<std::size_t>(expected_removed));
    FUZZ_CHECK(tested == expected_tested);
    FUZZ_CHECK(live - alloc_hook::Live() == released);
    for (const int top : tops) model.Remove(top);
  }

  void Clear(int t) {
    Tree& tree = *trees_[t];
    Model& model = models_[t];
    FUZZ_CHECK(tree.empty() == (model.root < 0));
    FUZZ_CHECK(tree.size() == model.size);
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t released = model.SubtreeHoldings(model.root);
    RunArmed([&] { tree.clear(); }, 0);
    FUZZ_CHECK(live - alloc_hook::Live() == released);
    FUZZ_CHECK(tree.empty());  // count 0 is checked after every operation
    if (model.root >= 0) model.Remove(model.root);
    model.current = -1;
  }

  void Destroy(int t) {
    const std::int64_t live = alloc_hook::Live();
    const std::int64_t released = models_[t].Holdings();
    RunArmed([&] { trees_[t].reset(); }, 0);
    FUZZ_CHECK(live - alloc_hook::Live() == released);
    trees_[t].emplace(MakeAllocator(home_[t]));
    models_[t] = Model();
    models_[t].alloc = home_[t];
  }

  Input& input_;
  // Declared before the containers, so it outlives them.
  AllocCounter counters_[2];
  // Each container's own allocator, which it gets back when destroyed.
  const int home_[2];
  std::optional<Tree> trees_[2];
  Model models_[2];
  std::int64_t fail_at_ = -1;  // none armed
};

// ----- Trees with a summary policy -------------------------------------------
using summary_policies::EraseAt;
using summary_policies::EraseWhere;
using summary_policies::SumMax;

// Two trees with the policy `Summary`, driven by the input until it ends or
// chooses another mode: every operation that changes links, then the
// summaries checked whole (Verify, a recomputation from the values with an
// explicit stack and, for the counts, Select and Rank against the in-order
// sequence). A failure armed by the input makes the next allocating
// operation fail there; the tree it ran on must then be as before,
// summaries included.
template <typename Summary>
class SummarySession {
  using Tree = BinaryTree<std::int32_t, std::allocator<std::int32_t>, Summary>;
  using SummaryNode = typename Tree::Node;

 public:
  explicit SummarySession(Input& input) : input_(input) {}

  std::optional<int> Run() {
    for (int step = 0; step < kMaxOperations && !input_.Done(); ++step) {
      const std::uint8_t byte = input_.Byte();
      const int t = byte & 1;
      const int op = (byte >> 1) % 18;
      if (op == 17) return input_.Byte();  // another mode
      Tree& tree = trees_[t];
      Tree& other = trees_[1 - t];
      SummaryNode* const node = Pick(tree);
      const std::string before = Snapshot(tree);
      if (fail_at_ >= 0) alloc_hook::FailAfter(fail_at_);
      bool failed = false;
      try {
        Apply(op, tree, other, node);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      alloc_hook::NeverFail();
      fail_at_ = -1;
      if (failed) FUZZ_CHECK(Snapshot(tree) == before);
      Check(trees_[0]);
      Check(trees_[1]);
    }
    return std::nullopt;
  }

 private:
  void Apply(int op, Tree& tree, Tree& other, SummaryNode* node) {
    const std::int32_t value = static_cast<std::int32_t>(input_.Byte()) - 128;
    switch (op) {
      case 0:
        (void)tree.CreateRoot(value);
        break;
      case 1:
      case 2:
        if (tree.count < static_cast<std::int32_t>(kMaxNodes)) {
          if (op == 1) {
            (void)tree.InsertLeft(node, value);
          } else {
            (void)tree.EmplaceRight(node, value);
          }
        }
        break;
      case 3:
        (void)tree.Remove(node);
        break;
      case 4:
        if (node != nullptr) {
          auto it = binary_tree::InOrder(tree).begin();
          while (&*it != node) ++it;
          (void)EraseAt(tree, it);
        }
        break;
      case 5: {
        const int modulus = 2 + (value & 7);
        (void)EraseWhere(tree, [modulus](const SummaryNode& n) { return n.value % modulus == 0; });
        break;
      }
      case 6: {
        // Cut from one tree and grafted below a picked node of the other
        // (released if the graft is refused).
        Tree cut = tree.Extract(node);
        SummaryNode* const at = Pick(other);
        if (cut.root == nullptr) break;
        if (other.root == nullptr) {
          other = std::move(cut);
        } else {
          (void)((value & 1) != 0 ? other.AttachLeft(at, std::move(cut))
                                  : other.AttachRight(at, std::move(cut)));
        }
        break;
      }
      case 7:
        (void)((value & 1) != 0 ? tree.RotateLeft(node) : tree.RotateRight(node));
        break;
      case 8:
        other = tree;
        break;
      case 9:
        other = tree.CopySubtree(node);
        break;
      case 10: {
        Tree copy(tree);
        other = std::move(copy);
        break;
      }
      case 11:
        std::swap(tree, other);
        break;
      case 12: {
        std::stringstream bytes;
        Write(bytes, other);
        binary_tree::Read(bytes, tree);
        break;
      }
      case 13:
        if (node != nullptr) {
          node->value = value;
          tree.Refresh(node);
        }
        break;
      case 14:
        tree.clear();
        break;
      case 15:
        fail_at_ = value & 15;
        break;
      default:
        if (node != nullptr && node->parent != nullptr) {
          // Cut and put back in the same place.
          SummaryNode* const parent = node->parent;
          const bool left = parent->left == node;
          Tree cut = tree.Extract(node);
          FUZZ_CHECK(left ? tree.AttachLeft(parent, std::move(cut))
                          : tree.AttachRight(parent, std::move(cut)));
        }
        break;
    }
  }

  // A node of `tree` by pre-order index, or none.
  SummaryNode* Pick(Tree& tree) {
    const std::uint8_t byte = input_.Byte();
    if (tree.count == 0 || byte == 255) return nullptr;
    std::int32_t index = byte % tree.count;
    for (SummaryNode& n : binary_tree::PreOrder(tree)) {
      if (index-- == 0) return &n;
    }
    return nullptr;
  }

  static std::string Snapshot(const Tree& tree) {
    std::string out;
    for (const SummaryNode& n : binary_tree::PreOrder(tree)) {
      out += std::to_string(n.value) + (n.left ? "L" : "") + (n.right ? "R" : "") + ":" +
             Describe(n.summary) + " ";
    }
    return out + std::to_string(tree.count);
  }
  static std::string Describe(std::int32_t count) { return std::to_string(count); }
  static std::string Describe(const SumMax::summary_type& s) {
    return std::to_string(s.sum) + "/" + std::to_string(s.max);
  }

  static void Check(const Tree& tree) {
    FUZZ_CHECK(tree.Verify());
    // Recomputed from the values, children before parents, on a heap stack.
    std::unordered_map<const SummaryNode*, typename Summary::summary_type> made;
    std::vector<std::pair<const SummaryNode*, bool>> stack;
    if (tree.root != nullptr) stack.emplace_back(tree.root, false);
    while (!stack.empty()) {
      auto [n, children_done] = stack.back();
      stack.pop_back();
      if (!children_done) {
        stack.emplace_back(n, true);
        if (n->right != nullptr) stack.emplace_back(n->right, false);
        if (n->left != nullptr) stack.emplace_back(n->left, false);
        continue;
      }
      const auto* left = n->left != nullptr ? &made.at(n->left) : nullptr;
      const auto* right = n->right != nullptr ? &made.at(n->right) : nullptr;
      const auto summary = Summary::Summarize(n->value, left, right);
      FUZZ_CHECK(n->summary == summary);
      made.emplace(n, summary);
    }
    if constexpr (std::is_same_v<Summary, binary_tree::OrderStatistics>) {
      std::int32_t k = 0;
      for (const SummaryNode& n : binary_tree::InOrder(tree)) {
        FUZZ_CHECK(binary_tree::Select(tree, k) == &n);
        FUZZ_CHECK(binary_tree::Rank(tree, &n) == k);
        ++k;
      }
      FUZZ_CHECK(k == tree.count);
      FUZZ_CHECK(binary_tree::Select(tree, k) == nullptr);
    }
  }

  Input& input_;
  Tree trees_[2];
  std::int64_t fail_at_ = -1;
};

// The allocator modes kAllocatorMode chooses from, and the two summary
// sessions.
std::optional<int> RunSession(int mode, Input& input) {
  switch (mode % 7) {
    case 5:
      return SummarySession<binary_tree::OrderStatistics>(input).Run();
    case 6:
      return SummarySession<SumMax>(input).Run();
    case 1:
      return Session<CountingAllocator<Value, false>>(input, true).Run();
    case 2:
      return Session<CountingAllocator<Value, false>>(input, false).Run();
    case 3:
      return Session<CountingAllocator<Value, true>>(input, true).Run();
    case 4:
      return Session<CountingAllocator<Value, true>>(input, false).Run();
    default:
      return Session<std::allocator<Value>>(input, true).Run();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::int64_t live = alloc_hook::Live();
  {
    Input input(data, size);
    // Every input starts on the default allocator.
    for (std::optional<int> mode = 0; mode.has_value();) mode = RunSession(*mode, input);
  }
  // Everything the containers and the models held is released again.
  FUZZ_CHECK(alloc_hook::Live() == live);
  return 0;
}
