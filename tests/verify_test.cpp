// Verify() on trees broken by hand: one case per invariant it checks, each
// of which it must report, and end on, without touching anything.
#include <binary_tree/binary_tree.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "alloc_hook.h"
#include "tree_shapes.h"

namespace {

using tree_shapes::Shape;
using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;

// Every field Verify reads, saved so that a broken tree can be mended before
// its destructor walks it.
class Snapshot {
 public:
  explicit Snapshot(Tree& tree)
      : tree_(tree), root_(tree.root), current_(tree.current), count_(tree.count) {
    Save(tree.root);
  }
  void Restore() const {
    tree_.root = root_;
    tree_.current = current_;
    tree_.count = count_;
    for (const auto& [node, left, right, parent] : links_) {
      node->left = left;
      node->right = right;
      node->parent = parent;
    }
  }

 private:
  void Save(Node* node) {
    if (node == nullptr) return;
    links_.emplace_back(node, node->left, node->right, node->parent);
    Save(node->left);
    Save(node->right);
  }

  Tree& tree_;
  Node* root_;
  Node* current_;
  std::int32_t count_;
  std::vector<std::tuple<Node*, Node*, Node*, Node*>> links_;
};

// The tree all cases break, by position:
//        0
//      /   \   .
//     1     2
//    / \     \ .
//   3   4     5
//            /
//           6
// Climbing from 6, the pre-order step reaches the top through 5 and 2 and
// leaves at once, so a wrong parent link of 6 or of 5 that names a node on
// that climb changes nothing in the walk: only the parent check sees it.
// `At(i)` is the node at position i; `stray` is a node of no tree.
struct Scene {
  Scene() {
    EXPECT_TRUE(tree.CreateRoot(0));
    Add(0, 1, true);
    Add(0, 2, false);
    Add(1, 3, true);
    Add(1, 4, false);
    Add(2, 5, false);
    Add(5, 6, true);
  }
  void Add(int parent, int position, bool left) {
    EXPECT_TRUE(left ? tree.InsertLeft(At(parent), position)
                     : tree.InsertRight(At(parent), position));
    nodes[static_cast<std::size_t>(position)] = tree.current;
  }
  Node* At(int i) const { return i == 0 ? tree.root : nodes[static_cast<std::size_t>(i)]; }
  Tree tree;
  std::vector<Node*> nodes = std::vector<Node*>(7);
  Node stray{99};
};

// A node's address as Verify writes it.
std::string At(const Node* node) {
  std::ostringstream text;
  text << static_cast<const void*>(node);
  return text.str();
}

struct Corruption {
  const char* name;
  void (*apply)(Scene&);
  // The line Verify(std::ostream&) writes, without its newline.
  std::string (*message)(const Scene&);

  friend void PrintTo(const Corruption& c, std::ostream* out) { *out << c.name; }
};

class VerifyTest : public testing::TestWithParam<Corruption> {};

TEST_P(VerifyTest, ReportsTheBrokenInvariant) {
  Scene scene;
  ASSERT_TRUE(scene.tree.Verify());
  const Snapshot snapshot(scene.tree);
  GetParam().apply(scene);
  static_assert(noexcept(scene.tree.Verify()));
  const std::int64_t made = alloc_hook::Made();
  EXPECT_FALSE(scene.tree.Verify());
  EXPECT_EQ(alloc_hook::Made(), made);  // Verify() allocates nothing
  std::ostringstream why;
  EXPECT_FALSE(scene.tree.Verify(why));
  EXPECT_EQ(why.str(), GetParam().message(scene) + "\n");
  snapshot.Restore();
  EXPECT_TRUE(scene.tree.Verify());
  std::ostringstream nothing;
  EXPECT_TRUE(scene.tree.Verify(nothing));
  EXPECT_EQ(nothing.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Invariants, VerifyTest,
    testing::Values(
        // Each child's parent link names its parent.
        Corruption{"LeftChildNamesItsGrandparent", [](Scene& s) { s.At(6)->parent = s.At(2); },
                   [](const Scene& s) {
                     return "left child " + At(s.At(6)) + " of node " + At(s.At(5)) +
                            " has parent " + At(s.At(2));
                   }},
        Corruption{"LeftChildNamesNoParent", [](Scene& s) { s.At(1)->parent = nullptr; },
                   [](const Scene& s) {
                     return "left child " + At(s.At(1)) + " of node " + At(s.At(0)) +
                            " has no parent";
                   }},
        Corruption{"RightChildNamesItsGrandparent", [](Scene& s) { s.At(5)->parent = s.tree.root; },
                   [](const Scene& s) {
                     return "right child " + At(s.At(5)) + " of node " + At(s.At(2)) +
                            " has parent " + At(s.At(0));
                   }},
        Corruption{"RightChildNamesNoParent", [](Scene& s) { s.At(4)->parent = nullptr; },
                   [](const Scene& s) {
                     return "right child " + At(s.At(4)) + " of node " + At(s.At(1)) +
                            " has no parent";
                   }},
        // The root has no parent.
        Corruption{"RootHasAParent", [](Scene& s) { s.tree.root->parent = s.At(4); },
                   [](const Scene& s) {
                     return "root " + At(s.At(0)) + " has parent " + At(s.At(4)) +
                            " (a root has none)";
                   }},
        // Links that lead back up must be reported, not walked for ever. A
        // child link to an ancestor or to the node itself is caught by that
        // node's parent link; one node in both child slots of its parent has
        // a right parent link either way, and only the count of nodes seen
        // ends the walk.
        Corruption{"LeftLinkBackToTheRoot", [](Scene& s) { s.At(3)->left = s.tree.root; },
                   [](const Scene& s) {
                     return "left child " + At(s.At(0)) + " of node " + At(s.At(3)) +
                            " has no parent";
                   }},
        Corruption{"RightLinkBackToItsParent", [](Scene& s) { s.At(4)->right = s.At(1); },
                   [](const Scene& s) {
                     return "right child " + At(s.At(1)) + " of node " + At(s.At(4)) +
                            " has parent " + At(s.At(0));
                   }},
        Corruption{"LinkToItself", [](Scene& s) { s.At(6)->right = s.At(6); },
                   [](const Scene& s) {
                     return "right child " + At(s.At(6)) + " of node " + At(s.At(6)) +
                            " has parent " + At(s.At(5));
                   }},
        Corruption{"OneNodeInBothSlots", [](Scene& s) { s.At(2)->left = s.At(5); },
                   [](const Scene& s) {
                     return "node " + At(s.At(2)) + " has " + At(s.At(5)) +
                            " as both its left and right child";
                   }},
        Corruption{"RootsChildInBothSlots", [](Scene& s) { s.tree.root->right = s.At(1); },
                   [](const Scene& s) {
                     return "node " + At(s.At(0)) + " has " + At(s.At(1)) +
                            " as both its left and right child";
                   }},
        // `count` is the number of nodes reached from the root.
        Corruption{"CountOneTooMany", [](Scene& s) { ++s.tree.count; },
                   [](const Scene& s) {
                     return "count is 8 but 7 nodes are reachable from root " + At(s.At(0));
                   }},
        Corruption{"CountOneTooFew", [](Scene& s) { --s.tree.count; },
                   [](const Scene& s) {
                     return "more nodes reachable from root than count 6 (node " + At(s.At(6)) +
                            " is one too many)";
                   }},
        Corruption{"CountZeroWithARoot", [](Scene& s) { s.tree.count = 0; },
                   [](const Scene& s) { return "count is 0 but there is a root " + At(s.At(0)); }},
        Corruption{"CountNegative", [](Scene& s) { s.tree.count = -7; },
                   [](const Scene& s) { return "count is -7 but there is a root " + At(s.At(0)); }},
        Corruption{"CountOfALostSubtree", [](Scene& s) { s.At(2)->right = nullptr; },
                   [](const Scene& s) {
                     return "count is 7 but 5 nodes are reachable from root " + At(s.At(0));
                   }},
        Corruption{"CountWithoutARoot",
                   [](Scene& s) {
                     s.tree.root = nullptr;
                     s.tree.current = nullptr;
                   },
                   [](const Scene&) { return std::string("count is 7 but there is no root"); }},
        // `current` is none or a node of the tree.
        Corruption{"CurrentOnANodeOfNoTree", [](Scene& s) { s.tree.current = &s.stray; },
                   [](const Scene& s) {
                     return "current " + At(&s.stray) + " is not a node of the tree";
                   }},
        Corruption{
            "CurrentInACutSubtree",
            [](Scene& s) {
              s.tree.current = s.At(6);
              s.At(5)->left = nullptr;
              s.tree.count = 6;
            },
            [](const Scene& s) { return "current " + At(s.At(6)) + " is not a node of the tree"; }},
        Corruption{"CurrentWithoutARoot",
                   [](Scene& s) {
                     s.tree.root = nullptr;
                     s.tree.count = 0;
                     s.tree.current = &s.stray;
                   },
                   [](const Scene& s) {
                     return "current " + At(&s.stray) + " is set but there is no root";
                   }}),
    [](const testing::TestParamInfo<Corruption>& info) { return info.param.name; });

// The other side of each case: what Verify accepts.
TEST(VerifyTest, AcceptsEveryShapeWithAnyCurrent) {
  Tree empty;
  EXPECT_TRUE(empty.Verify());
  for (const Shape shape : {Shape::kOne, Shape::kLeftChain, Shape::kRightChain, Shape::kZigZag,
                            Shape::kComplete, Shape::kRandom}) {
    SCOPED_TRACE(tree_shapes::Name(shape));
    Tree tree;
    tree_shapes::Build(tree, shape, 25);
    std::vector<Node*> nodes;
    for (Node& node : PreOrder(tree)) nodes.push_back(&node);
    tree.current = nullptr;
    EXPECT_TRUE(tree.Verify());
    for (Node* node : nodes) {
      tree.current = node;
      EXPECT_TRUE(tree.Verify()) << node->value;
    }
  }
}

// A cycle with `count` at its type's maximum: Verify still ends, having
// counted every node up to that maximum without overflowing. Two billion
// steps round a one-node cycle (about 15 s in a Debug build), so the suite
// runs with the ten-million-node ones.
TEST(DeepVerifyTest, EndsOnACycleWhenCountIsAtItsMaximum) {
  Tree tree;
  EXPECT_TRUE(tree.CreateRoot(0));
  EXPECT_TRUE(tree.InsertLeft(tree.root, 1));
  Node* const child = tree.root->left;
  tree.root->right = child;  // the child in both slots: the walk goes round it
  tree.count = std::numeric_limits<std::int32_t>::max();
  EXPECT_FALSE(tree.Verify());
  tree.root->right = nullptr;
  tree.count = 2;
  EXPECT_TRUE(tree.Verify());
}

}  // namespace
