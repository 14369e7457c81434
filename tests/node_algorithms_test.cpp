// The link algorithms on raw nodes, apart from any container: linking,
// unlinking, rotating, release through a disposer, copy through a cloner
// (with its rollback), comparison and the measures, with the walker's
// record at several sizes, down to one entry.
#include <binary_tree/detail/links.h>
#include <binary_tree/detail/subtree_algorithms.h>
#include <binary_tree/node_algorithms.h>
#include <binary_tree/tree_node.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "tree_shapes.h"

namespace {

namespace detail = binary_tree::detail;
using Node = binary_tree::TreeNode<std::int32_t>;
using tree_shapes::Describe;

// Owns nodes made one by one and linked by hand; releases them all at the
// end unless a test hands them to a disposer (Forget).
class Nodes {
 public:
  Node* Make(std::int32_t value) {
    owned_.push_back(std::make_unique<Node>(value));
    return owned_.back().get();
  }
  // A node under `parent` (none: a new top) on the given side.
  Node* Add(Node* parent, bool left, std::int32_t value) {
    Node* node = Make(value);
    if (parent != nullptr) detail::LinkChild(parent, left ? &Node::left : &Node::right, node);
    return node;
  }
  void Forget(const Node* node) {
    for (auto& owned : owned_) {
      if (owned.get() == node) static_cast<void>(owned.release());
    }
  }

 private:
  std::vector<std::unique_ptr<Node>> owned_;
};

// 1(2(4,5(7,)),3(,6)): every kind of node, by position.
struct Sample {
  Nodes nodes;
  Node* n1 = nodes.Add(nullptr, true, 1);
  Node* n2 = nodes.Add(n1, true, 2);
  Node* n3 = nodes.Add(n1, false, 3);
  Node* n4 = nodes.Add(n2, true, 4);
  Node* n5 = nodes.Add(n2, false, 5);
  Node* n6 = nodes.Add(n3, false, 6);
  Node* n7 = nodes.Add(n5, true, 7);
};

// The links of every node agree: each child's parent link names its parent.
bool Linked(const Node* node) {
  if (node == nullptr) return true;
  if (node->left != nullptr && node->left->parent != node) return false;
  if (node->right != nullptr && node->right->parent != node) return false;
  return Linked(node->left) && Linked(node->right);
}

void InOrderValues(const Node* node, std::vector<std::int32_t>& out) {
  if (node == nullptr) return;
  InOrderValues(node->left, out);
  out.push_back(node->value);
  InOrderValues(node->right, out);
}

TEST(LinkTest, LinkChildLinksBothWays) {
  Nodes nodes;
  Node* top = nodes.Make(1);
  Node* child = nodes.Make(2);
  detail::LinkChild(top, &Node::right, child);
  EXPECT_EQ(top->right, child);
  EXPECT_EQ(top->left, nullptr);
  EXPECT_EQ(child->parent, top);
}

TEST(LinkTest, UnlinkSubtreeFromItsParentOrTheRootSlot) {
  Sample s;
  Node* root = s.n1;
  ASSERT_TRUE(detail::UnlinkSubtree(s.n5, &root));
  EXPECT_EQ(s.n2->right, nullptr);
  EXPECT_EQ(s.n2->left, s.n4);
  EXPECT_EQ(s.n5->parent, nullptr);
  EXPECT_EQ(s.n5->left, s.n7);  // the subtree stays whole
  ASSERT_TRUE(detail::UnlinkSubtree(s.n4, &root));
  EXPECT_EQ(s.n2->left, nullptr);
  EXPECT_EQ(root, s.n1);
  EXPECT_EQ(Describe(s.n1), "1(2(,),3(,6(,)))");

  // The cut subtree is no root and has no parent: refused.
  EXPECT_FALSE(detail::UnlinkSubtree(s.n5, &root));
  EXPECT_EQ(s.n5->left, s.n7);
  // The root slot itself.
  ASSERT_TRUE(detail::UnlinkSubtree(s.n1, &root));
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(s.n1->left, s.n2);
}

TEST(LinkTest, RotationsKeepTheInOrderSequenceAndEveryLink) {
  for (bool left : {true, false}) {
    for (int at = 1; at <= 3; ++at) {
      Sample s;
      Node* root = s.n1;
      Node* const node = at == 1 ? s.n1 : at == 2 ? s.n2 : s.n3;
      Node* Node::*up = left ? &Node::right : &Node::left;
      Node* Node::*down = left ? &Node::left : &Node::right;
      if (node->*up == nullptr) continue;
      std::vector<std::int32_t> before;
      InOrderValues(root, before);
      Node* const pivot = node->*up;
      Node* const parent = node->parent;
      detail::Rotate(node, up, down, &root);
      std::vector<std::int32_t> after;
      InOrderValues(root, after);
      EXPECT_EQ(after, before) << left << at;
      EXPECT_TRUE(Linked(root)) << left << at;
      EXPECT_EQ(pivot->*down, node);
      EXPECT_EQ(pivot->parent, parent);
      EXPECT_EQ(root, parent == nullptr ? pivot : s.n1);
      EXPECT_EQ(root->parent, nullptr);
    }
  }
}

// The walker's record sizes the algorithms are tried with: one entry, two,
// and the size the library uses.
template <typename Size>
class RecordSizeTest : public testing::Test {};
using RecordSizes = testing::Types<std::integral_constant<int, 1>, std::integral_constant<int, 2>,
                                   std::integral_constant<int, 8>,
                                   std::integral_constant<int, detail::kWayBackSize>>;
struct RecordSizeNames {
  template <typename Size>
  static std::string GetName(int) {
    return "Record" + std::to_string(Size::value);
  }
};
TYPED_TEST_SUITE(RecordSizeTest, RecordSizes, RecordSizeNames);

// A tree deeper than small records, with nodes of every kind: a left and a
// right comb (each spine node with a leaf on its other side) under a
// zig-zag.
Node* DeepSample(Nodes& nodes) {
  std::int32_t value = 0;
  Node* const top = nodes.Add(nullptr, true, value++);
  Node* at = top;
  for (int i = 0; i < 6; ++i) {
    nodes.Add(at, false, value++);
    at = nodes.Add(at, true, value++);
  }
  for (int i = 0; i < 6; ++i) {
    at = nodes.Add(at, i % 2 == 0, value++);
  }
  for (int i = 0; i < 6; ++i) {
    nodes.Add(at, true, value++);
    at = nodes.Add(at, false, value++);
  }
  return top;
}

void PostOrderNodes(Node* node, std::vector<Node*>& out) {
  if (node == nullptr) return;
  PostOrderNodes(node->left, out);
  PostOrderNodes(node->right, out);
  out.push_back(node);
}

TEST(DisposeTest, ReleasesChildrenFirstEachUnlinkedFromItsParent) {
  {
    Nodes nodes;
    Node* const top = DeepSample(nodes);
    std::vector<Node*> expected;
    PostOrderNodes(top, expected);
    std::vector<Node*> released;
    std::string problems;
    std::set<const Node*> gone;
    const auto dispose = [&](Node* node) {
      // Nothing below it is left, and its parent no longer links to it.
      if (node->left != nullptr || node->right != nullptr) problems += " children";
      const Node* parent = node->parent;
      if (node != top && (parent == nullptr || gone.count(parent) != 0)) problems += " parent";
      if (parent != nullptr && (parent->left == node || parent->right == node)) {
        problems += " linked";
      }
      released.push_back(node);
      gone.insert(node);
      nodes.Forget(node);
      delete node;
    };
    detail::DisposeSubtree(top, dispose);
    EXPECT_EQ(released, expected);
    EXPECT_EQ(problems, "");
  }
}

// Releases `top`'s subtree through DisposeSubtree with a record of kSize
// entries, checking each node as it goes: the post-order, no children left,
// its parent not yet released and no longer linking to it. Each node is
// deleted as it is released, so a read of a released one shows under the
// sanitizers.
template <int kSize>
void ExpectDisposedInPostOrder(Nodes& nodes, Node* top, const std::string& what) {
  std::vector<Node*> expected;
  PostOrderNodes(top, expected);
  std::vector<Node*> released;
  std::string problems;
  std::set<const Node*> gone;
  detail::DisposeSubtree<kSize>(top, [&](Node* node) {
    if (node->left != nullptr || node->right != nullptr) problems += " children";
    const Node* parent = node->parent;
    if (node != top && (parent == nullptr || gone.count(parent) != 0)) problems += " parent";
    if (parent != nullptr && (parent->left == node || parent->right == node)) problems += " linked";
    released.push_back(node);
    gone.insert(node);
    nodes.Forget(node);
    delete node;
  });
  EXPECT_EQ(released, expected) << what;
  EXPECT_EQ(problems, "") << what;
}

// The record overflows on paths of kSize - 1, kSize and kSize + 1 links
// below the top, on chains and on combs (a spine whose every node has a
// leaf on its other side, so each pushes an entry that waits), and within a
// subtree whose top still has a parent.
TYPED_TEST(RecordSizeTest, DisposeKeepsItsOrderWhereTheRecordOverflows) {
  constexpr int kSize = TypeParam::value;
  for (const int depth : {kSize - 1, kSize, kSize + 1, 2 * kSize + 3}) {
    if (depth < 0) continue;
    for (const bool comb : {false, true}) {
      for (const bool left : {true, false}) {
        const std::string what = std::string(comb ? "comb " : "chain ") +
                                 (left ? "left " : "right ") + std::to_string(depth);
        Nodes nodes;
        std::int32_t value = 0;
        Node* const top = nodes.Add(nullptr, true, value++);
        Node* at = top;
        for (int i = 0; i < depth; ++i) {
          if (comb) nodes.Add(at, !left, value++);
          at = nodes.Add(at, left, value++);
        }
        ExpectDisposedInPostOrder<kSize>(nodes, top, what);
      }
    }
  }
  {
    Nodes nodes;
    ExpectDisposedInPostOrder<kSize>(nodes, DeepSample(nodes), "deep sample");
  }
  {
    // The left subtree of a parent that stays: the release stops at its top.
    Nodes nodes;
    Node* const parent = nodes.Add(nullptr, true, -1);
    Node* const top = nodes.Add(parent, true, 0);
    Node* at = top;
    for (int i = 0; i < kSize + 2; ++i) {
      nodes.Add(at, false, 100 + i);
      at = nodes.Add(at, true, i + 1);
    }
    parent->left = nullptr;
    ExpectDisposedInPostOrder<kSize>(nodes, top, "below a parent");
    EXPECT_EQ(parent->left, nullptr);
    EXPECT_EQ(parent->right, nullptr);
  }
}

TEST(DisposeTest, StopsAtTheTopOfASubtree) {
  Sample s;
  Node* root = s.n1;
  ASSERT_TRUE(detail::UnlinkSubtree(s.n2, &root));
  std::vector<std::int32_t> released;
  detail::DisposeSubtree(s.n2, [&](Node* node) {
    released.push_back(node->value);
    s.nodes.Forget(node);
    delete node;
  });
  EXPECT_EQ(released, (std::vector<std::int32_t>{4, 7, 5, 2}));
  EXPECT_EQ(Describe(s.n1), "1(,3(,6(,)))");
}

TYPED_TEST(RecordSizeTest, CloneCopiesShapeValuesAndTheMarkedNode) {
  constexpr int kSize = TypeParam::value;
  Nodes nodes;
  const Node* const top = DeepSample(nodes);
  // Every position as the mark, and a mark outside the subtree.
  std::vector<const Node*> marks{nullptr, top->left};
  for (const Node* at = top; at != nullptr; at = at->left != nullptr ? at->left : at->right) {
    marks.push_back(at);
  }
  for (const Node* mark : marks) {
    std::vector<Node*> made;
    const detail::Clone<Node> copy = detail::CloneSubtree<kSize, Node>(
        top, mark,
        [&](const Node& from) {
          made.push_back(new Node(from.value));
          return made.back();
        },
        [](Node* node) { delete node; });
    ASSERT_NE(copy.top, nullptr);
    EXPECT_EQ(Describe(copy.top), Describe(top));
    EXPECT_TRUE(Linked(copy.top));
    EXPECT_EQ(copy.top->parent, nullptr);
    EXPECT_EQ(made.size(), static_cast<std::size_t>(binary_tree::SubtreeSize(top)));
    if (mark == nullptr) {
      EXPECT_EQ(copy.image, nullptr);
    } else {
      // The image sits at the mark's position: the same path from the top.
      ASSERT_NE(copy.image, nullptr);
      const Node* a = mark;
      const Node* b = copy.image;
      while (a != top) {
        ASSERT_NE(b->parent, nullptr);
        EXPECT_EQ(a->parent->left == a, b->parent->left == b);
        a = a->parent;
        b = b->parent;
      }
      EXPECT_EQ(b, copy.top);
    }
    detail::DisposeSubtree(copy.top, [](Node* node) { delete node; });
  }
  const detail::Clone<Node> none = detail::CloneSubtree<kSize, Node>(
      static_cast<const Node*>(nullptr), nullptr,
      [](const Node& from) { return new Node(from.value); }, [](Node* node) { delete node; });
  EXPECT_EQ(none.top, nullptr);
  EXPECT_EQ(none.image, nullptr);
}

TYPED_TEST(RecordSizeTest, CloneRollsBackThroughTheDisposerOnAThrow) {
  constexpr int kSize = TypeParam::value;
  Nodes nodes;
  const Node* const top = DeepSample(nodes);
  const int size = binary_tree::SubtreeSize(top);
  for (int fail_at = 0; fail_at < size; ++fail_at) {
    std::set<Node*> live;
    int made = 0;
    std::vector<Node*> disposed;
    const auto make = [&](const Node& from) {
      if (made == fail_at) throw std::runtime_error("no copy");
      ++made;
      Node* node = new Node(from.value);
      live.insert(node);
      return node;
    };
    const auto dispose = [&](Node* node) {
      disposed.push_back(node);
      live.erase(node);
      delete node;
    };
    EXPECT_THROW((detail::CloneSubtree<kSize, Node>(top, top, make, dispose)), std::runtime_error)
        << fail_at;
    EXPECT_EQ(live.size(), 0U) << fail_at;
    EXPECT_EQ(disposed.size(), static_cast<std::size_t>(fail_at)) << fail_at;
  }
}

TYPED_TEST(RecordSizeTest, CompareTellsShapeAndValuesApart) {
  constexpr int kSize = TypeParam::value;
  const auto equal = [](const Node& a, const Node& b) { return a.value == b.value; };
  Nodes nodes;
  Node* const a = DeepSample(nodes);
  Node* const b = DeepSample(nodes);
  EXPECT_TRUE(detail::SameSubtrees<kSize>(a, b, equal));
  EXPECT_TRUE(
      detail::SameSubtrees<kSize>(static_cast<Node*>(nullptr), static_cast<Node*>(nullptr), equal));
  EXPECT_FALSE(detail::SameSubtrees<kSize>(a, static_cast<Node*>(nullptr), equal));
  EXPECT_FALSE(detail::SameSubtrees<kSize>(static_cast<Node*>(nullptr), b, equal));

  // A different value at any position, the deepest and the last included.
  std::vector<Node*> positions;
  PostOrderNodes(b, positions);
  for (Node* at : positions) {
    ++at->value;
    EXPECT_FALSE(detail::SameSubtrees<kSize>(a, b, equal)) << at->value;
    --at->value;
  }
  EXPECT_TRUE(detail::SameSubtrees<kSize>(a, b, equal));

  // A leaf more, on either side of any leaf: another shape.
  for (Node* at : positions) {
    if (at->left != nullptr || at->right != nullptr) continue;
    for (bool left : {true, false}) {
      Node* extra = nodes.Add(at, left, at->value);
      EXPECT_FALSE(detail::SameSubtrees<kSize>(a, b, equal)) << at->value << left;
      EXPECT_FALSE(detail::SameSubtrees<kSize>(b, a, equal)) << at->value << left;
      (left ? at->left : at->right) = nullptr;
      extra->parent = nullptr;
    }
  }
  EXPECT_TRUE(detail::SameSubtrees<kSize>(a, b, equal));
}

std::int32_t ReferenceHeight(const Node* node) {
  if (node == nullptr) return -1;
  return 1 + std::max(ReferenceHeight(node->left), ReferenceHeight(node->right));
}

TYPED_TEST(RecordSizeTest, MeasuresAgreeWithRecursion) {
  constexpr int kSize = TypeParam::value;
  Nodes nodes;
  Node* const top = DeepSample(nodes);
  std::vector<Node*> every;
  PostOrderNodes(top, every);
  for (const Node* at : every) {
    std::vector<Node*> below;
    PostOrderNodes(const_cast<Node*>(at), below);
    EXPECT_EQ(detail::CountNodes<kSize>(at), static_cast<std::int32_t>(below.size()));
    EXPECT_EQ(detail::SubtreeHeight<kSize>(at), ReferenceHeight(at)) << at->value;
  }
  EXPECT_EQ(detail::CountNodes<kSize>(static_cast<const Node*>(nullptr)), 0);
  EXPECT_EQ(detail::SubtreeHeight<kSize>(static_cast<const Node*>(nullptr)), -1);
  // The public measures are these.
  EXPECT_EQ(binary_tree::SubtreeSize(static_cast<const Node*>(top)),
            static_cast<std::int32_t>(every.size()));
  EXPECT_EQ(binary_tree::Height(static_cast<const Node*>(top)), ReferenceHeight(top));
}

}  // namespace
