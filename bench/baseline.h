// The earlier implementation of the whole-tree loops, kept unchanged for
// comparison: the stackless walk steps, release, copy and == as the library
// had them before its shared walker, over the same TreeNode records, so that
// one benchmark run measures the earlier code and the present one side by
// side on the same nodes. Only the container's bookkeeping around them
// (allocation, `count`, `current`) is passed in; the loops are as they were.
#ifndef BENCH_BASELINE_H_
#define BENCH_BASELINE_H_

#include <binary_tree/binary_tree.h>

#include <cstdint>
#include <limits>

namespace bench::baseline {

// Each order supplies the first node of the walk below `top` and the node
// after `node`, both staying within the subtree of `top`.
struct PreOrderSteps {
  template <typename N>
  static N* First(N* top) noexcept {
    return top;
  }
  template <typename N>
  static N* Next(N* node, N* top) noexcept {
    if (node->left != nullptr) return node->left;
    if (node->right != nullptr) return node->right;
    for (; node != top; node = node->parent) {
      N* up = node->parent;
      if (up->left == node && up->right != nullptr) return up->right;
    }
    return nullptr;
  }
};

struct InOrderSteps {
  template <typename N>
  static N* First(N* top) noexcept {
    return top == nullptr ? nullptr : Leftmost(top);
  }
  template <typename N>
  static N* Next(N* node, N* top) noexcept {
    if (node->right != nullptr) return Leftmost(node->right);
    for (; node != top; node = node->parent) {
      N* up = node->parent;
      if (up->left == node) return up;
    }
    return nullptr;
  }
  template <typename N>
  static N* Leftmost(N* node) noexcept {
    while (node->left != nullptr) node = node->left;
    return node;
  }
};

struct PostOrderSteps {
  template <typename N>
  static N* First(N* top) noexcept {
    return top == nullptr ? nullptr : FirstBelow(top);
  }
  template <typename N>
  static N* Next(N* node, N* top) noexcept {
    if (node == top) return nullptr;
    N* up = node->parent;
    if (up->left == node && up->right != nullptr) return FirstBelow(up->right);
    return up;
  }
  template <typename N>
  static N* FirstBelow(N* node) noexcept {
    for (;;) {
      if (node->left != nullptr) {
        node = node->left;
      } else if (node->right != nullptr) {
        node = node->right;
      } else {
        return node;
      }
    }
  }
};

// The earlier iterator and range, cut down to what a range-for uses: the
// node it is on (none at the end) and the top of its walk.
template <typename N, typename Steps>
class Iterator {
 public:
  Iterator() noexcept = default;
  Iterator(N* node, N* top) noexcept : node_(node), top_(top) {}
  N& operator*() const noexcept { return *node_; }
  Iterator& operator++() noexcept {
    node_ = Steps::Next(node_, top_);
    return *this;
  }
  friend bool operator!=(const Iterator& a, const Iterator& b) noexcept {
    return a.node_ != b.node_;
  }

 private:
  N* node_ = nullptr;
  N* top_ = nullptr;
};

template <typename N, typename Steps>
class Walk {
 public:
  explicit Walk(N* const* root) noexcept : root_(root) {}
  Iterator<N, Steps> begin() const noexcept { return {Steps::First(*root_), *root_}; }
  Iterator<N, Steps> end() const noexcept { return {}; }

 private:
  N* const* root_;  // the container's `root`, read by begin()
};

// The earlier post-order release of a subtree already unlinked from its
// parent; `free_node` destroys and deallocates one node (through the
// container, as the container's own loop did), and `count` (the
// container's) falls by one for each.
template <typename N, typename Free>
void ReleaseSubtree(N* top, std::int32_t& count, Free&& free_node) noexcept {
  N* node = top;
  for (;;) {
    for (;;) {
      N* left = node->left;
      N* right = node->right;
      if (left != nullptr) {
#if defined(__GNUC__)
        __builtin_prefetch(right);
#endif
        node->left = nullptr;
        node = left;
      } else if (right != nullptr) {
        node->right = nullptr;
        node = right;
      } else {
        break;
      }
    }
    for (;;) {
      N* up = node == top ? nullptr : node->parent;
      free_node(node);
      --count;
      if (up == nullptr) return;
      node = up;
      if (N* right = node->right) {
        node->right = nullptr;
        node = right;
        break;
      }
    }
  }
}

// The earlier copy of the subtree below `top`: one pre-order walk of the
// source in lockstep with the copy; `make` allocates a node holding a copy
// of a value (through the container, as the container's own loop did). Sets `root`, `count` and
// `current` (the image of `mark`), as the container's did; after a throw, `root` holds the partial
// copy.
template <typename N, typename SourceNode, typename Make>
void CopyNodes(SourceNode* top, const N* mark, N*& root, std::int32_t& count, N*& current,
               Make&& make) {
  root = make(top->value);
  count = 1;
  SourceNode* from = top;
  N* to = root;
  for (;;) {
    if (from == mark) current = to;
    N* N::*slot = nullptr;
    if (from->left != nullptr) {
      slot = &N::left;
    } else if (from->right != nullptr) {
      slot = &N::right;
    } else {
      for (;;) {
        if (from == top) return;
        SourceNode* up = from->parent;
        to = to->parent;  // NOLINT(clang-analyzer-core.NullDereference): climbs with `from`
        const bool came_from_left = up->left == from;
        from = up;
        if (came_from_left && up->right != nullptr) {
          slot = &N::right;
          break;
        }
      }
    }
    N* child = make((from->*slot)->value);
    child->parent = to;
    to->*slot = child;  // NOLINT(clang-analyzer-core.NullDereference): as above
    ++count;
    from = from->*slot;
    to = child;
  }
}

// The earlier ==: one pre-order walk of both subtrees in lockstep.
template <typename N>
bool SameSubtrees(const N* a, const N* b) {
  if (a == nullptr || b == nullptr) return a == b;
  const N* const top_a = a;
  const N* const top_b = b;
  while (a != nullptr) {
    if ((a->left == nullptr) != (b->left == nullptr)) return false;
    if ((a->right == nullptr) != (b->right == nullptr)) return false;
    if (!(a->value == b->value)) return false;
    a = PreOrderSteps::Next(a, top_a);
    b = PreOrderSteps::Next(b, top_b);
  }
  return true;
}

// The container's own link operations as they were before per-subtree
// summaries, over the same library link algorithms (detail/links.h,
// detail/subtree_algorithms.h): insertion, Remove, the rotations, the copy
// and the release, with their refusals and bookkeeping, so that a tree
// without a policy can be measured against them. Owns its nodes.
template <typename T>
class PlainContainer {
 public:
  using Node = binary_tree::TreeNode<T>;

  PlainContainer() = default;
  PlainContainer(const PlainContainer& other) {
    if (other.root == nullptr) return;
    std::int32_t made = 0;
    const auto copy = binary_tree::detail::CloneSubtree<binary_tree::detail::kWayBackSize, Node>(
        static_cast<const Node*>(other.root), other.current,
        [&made](const Node& from) {
          Node* node = new Node(from.value);
          ++made;
          return node;
        },
        [](Node* node) { delete node; });
    root = copy.top;
    current = copy.image;
    count = made;
  }
  PlainContainer& operator=(const PlainContainer&) = delete;
  ~PlainContainer() { ReleaseTree(); }

  bool CreateRoot(const T& value) {
    Node* fresh = new Node(value);
    ReleaseTree();
    root = current = fresh;
    count = 1;
    return true;
  }
  Node* EmplaceLeft(Node* node, const T& value) { return Emplace(node, &Node::left, value); }
  Node* EmplaceRight(Node* node, const T& value) { return Emplace(node, &Node::right, value); }

  bool Remove(Node* node) noexcept {
    if (node == nullptr) return true;
    Node* const parent = node->parent;
    if (!binary_tree::detail::UnlinkSubtree(node, &root)) return false;
    ReleaseSubtree(node);
    current = parent;
    return true;
  }
  bool RotateLeft(Node* node) noexcept { return Rotate(node, &Node::right, &Node::left); }
  bool RotateRight(Node* node) noexcept { return Rotate(node, &Node::left, &Node::right); }

  Node* current = nullptr;
  Node* root = nullptr;
  std::int32_t count = 0;

 private:
  Node* Emplace(Node* node, Node* Node::*slot, const T& value) {
    if (node == nullptr || node->*slot != nullptr) return nullptr;
    binary_tree::detail::Expects(node == root || node->parent != nullptr,
                                 "insertion below a node that is neither root nor has a parent");
    if (count == std::numeric_limits<std::int32_t>::max()) {
      binary_tree::detail::ThrowLengthError("binary_tree: count would overflow");
    }
    Node* child = new Node(value);
    binary_tree::detail::LinkChild(node, slot, child);
    ++count;
    current = child;
    return child;
  }
  bool Rotate(Node* node, Node* Node::*up, Node* Node::*down) noexcept {
    if (node == nullptr || node->*up == nullptr) return false;
    if (node != root && node->parent == nullptr) return false;
    binary_tree::detail::Rotate(node, up, down, &root);
    return true;
  }
  void ReleaseSubtree(Node* top) noexcept {
    binary_tree::detail::DisposeSubtree(top, [this](Node* node) {
      delete node;
      --count;
    });
  }
  void ReleaseTree() noexcept {
    if (root != nullptr) {
      Node* const top = root;
      root = nullptr;
      ReleaseSubtree(top);
    }
    current = nullptr;
    count = 0;
  }
};

}  // namespace bench::baseline

#endif  // BENCH_BASELINE_H_
