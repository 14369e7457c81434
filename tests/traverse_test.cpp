// Traverse, the Euler tour: its events against a recursive model on every
// shape of the suite (deeper than the walker's record too), from the whole
// tree and from every subtree, with the walker's record at tiny sizes; a
// skip of the children at every node; a stop at every event; visitors that
// return nothing; a throwing visitor; and ten-million-node chains on a
// 256 KiB thread stack.
#include <binary_tree/binary_tree.h>
#include <binary_tree/detail/walker.h>
#include <binary_tree/traverse.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "shapes_for.h"
#include "small_stack.h"
#include "tree_shapes.h"

namespace {

using binary_tree::TraverseEvent;
using binary_tree::Visit;
using tree_shapes::Order;
using tree_shapes::Reference;
using tree_shapes::Shape;
using Tree = tree_shapes::Tree;
using Node = tree_shapes::Node;

struct Event {
  const Node* node;
  TraverseEvent event;
  std::size_t depth;

  bool operator==(const Event& other) const {
    return node == other.node && event == other.event && depth == other.depth;
  }
  friend void PrintTo(const Event& e, std::ostream* out) {
    const char* names[] = {"enter", "between", "leave"};
    *out << names[static_cast<int>(e.event)] << " " << e.node->value << " @" << e.depth;
  }
};
using Events = std::vector<Event>;

// The tour by recursion; `skip`'s subtrees are left out (and its between).
void Model(const Node* node, std::size_t depth, const Node* skip, Events& out) {
  if (node == nullptr) return;
  out.push_back({node, TraverseEvent::kEnter, depth});
  if (node != skip) {
    Model(node->left, depth + 1, skip, out);
    out.push_back({node, TraverseEvent::kBetween, depth});
    Model(node->right, depth + 1, skip, out);
  }
  out.push_back({node, TraverseEvent::kLeave, depth});
}
Events Model(const Node* top, const Node* skip = nullptr) {
  Events out;
  Model(top, 0, skip, out);
  return out;
}

// The events of Traverse from `top`, skipping below `skip` and stopping at
// the event numbered `stop` (none past the end).
Events Tour(const Node* top, const Node* skip = nullptr, std::size_t stop = SIZE_MAX,
            bool* finished = nullptr) {
  Events seen;
  const bool done =
      binary_tree::Traverse(top, [&](const Node& node, TraverseEvent event, std::size_t depth) {
        seen.push_back({&node, event, depth});
        if (seen.size() - 1 == stop) return Visit::kStop;
        if (&node == skip && event == TraverseEvent::kEnter) return Visit::kSkipChildren;
        return Visit::kContinue;
      });
  if (finished != nullptr) *finished = done;
  return seen;
}

// The same on the walker itself with a record of kSize entries.
template <int kSize>
Events TourWithRecord(const Node* top) {
  Events seen;
  namespace detail = binary_tree::detail;
  detail::TourVisit<true, true, true, kSize>(
      top, [&](detail::TourEvent event, const Node& node, std::size_t depth) {
        seen.push_back({&node, static_cast<TraverseEvent>(event), depth});
        return detail::TourAnswer::kContinue;
      });
  return seen;
}

class TraverseTest : public testing::TestWithParam<std::tuple<Shape, std::int32_t>> {
 protected:
  void SetUp() override {
    tree_shapes::Build(tree_, std::get<0>(GetParam()), std::get<1>(GetParam()));
    nodes_ = Reference(Order::kPre, tree_.root);
  }
  Tree tree_;
  std::vector<const Node*> nodes_;
};

TEST_P(TraverseTest, EventsMatchTheRecursiveModelFromTheTreeAndEverySubtree) {
  const Events expected = Model(tree_.root);
  bool finished = false;
  EXPECT_EQ(Tour(tree_.root, nullptr, SIZE_MAX, &finished), expected);
  EXPECT_TRUE(finished);
  EXPECT_EQ(expected.size(), 3 * nodes_.size());
  // From the container, const and not: the same events, nodes as constant
  // as the tree.
  Events from_tree;
  binary_tree::Traverse(tree_, [&](auto& node, TraverseEvent event, std::size_t depth) {
    static_assert(std::is_same_v<decltype(node), Node&>);
    from_tree.push_back({&node, event, depth});
    return Visit::kContinue;
  });
  EXPECT_EQ(from_tree, expected);
  // A visitor that returns nothing goes on everywhere.
  Events from_const_tree;
  binary_tree::Traverse(std::as_const(tree_), [&](auto& node, TraverseEvent event, std::size_t d) {
    static_assert(std::is_same_v<decltype(node), const Node&>);
    from_const_tree.push_back({&node, event, d});
  });
  EXPECT_EQ(from_const_tree, expected);
  // With the record of the way back at tiny sizes, and at the library's.
  EXPECT_EQ(TourWithRecord<1>(tree_.root), expected);
  EXPECT_EQ(TourWithRecord<2>(tree_.root), expected);
  EXPECT_EQ(TourWithRecord<8>(tree_.root), expected);
  for (const Node* top : nodes_) {
    EXPECT_EQ(Tour(top), Model(top)) << top->value;
    EXPECT_EQ(TourWithRecord<1>(top), Model(top)) << top->value;
  }
}

TEST_P(TraverseTest, SkippingTheChildrenOfEveryNode) {
  for (const Node* skip : nodes_) {
    EXPECT_EQ(Tour(tree_.root, skip), Model(tree_.root, skip)) << skip->value;
  }
}

TEST_P(TraverseTest, StoppingAtEveryEventEndsTheTourThere) {
  const Events expected = Model(tree_.root);
  // Every event on the small trees, a spread of them on the large.
  const std::size_t step = expected.size() > 300 ? expected.size() / 97 : 1;
  for (std::size_t stop = 0; stop < expected.size(); stop += step) {
    bool finished = true;
    const Events seen = Tour(tree_.root, nullptr, stop, &finished);
    EXPECT_FALSE(finished) << stop;
    EXPECT_EQ(seen,
              Events(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(stop) + 1))
        << stop;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TraverseTest,
                         testing::Combine(testing::ValuesIn(shapes_for::kAllShapes),
                                          testing::Values(1, 2, 5, 70, 150)),
                         [](const testing::TestParamInfo<TraverseTest::ParamType>& info) {
                           return std::string(tree_shapes::Name(std::get<0>(info.param))) +
                                  std::to_string(std::get<1>(info.param));
                         });

TEST(TraverseEdgeTest, AnEmptyTreeOrNoNodeVisitsNothing) {
  Tree empty;
  int calls = 0;
  const auto count = [&calls](const Node&, TraverseEvent, std::size_t) { ++calls; };
  EXPECT_TRUE(binary_tree::Traverse(empty, count));
  EXPECT_TRUE(binary_tree::Traverse(static_cast<const Node*>(nullptr), count));
  EXPECT_EQ(calls, 0);
}

#if defined(__cpp_exceptions)
TEST(TraverseEdgeTest, AThrowingVisitorEndsTheTourAndPropagates) {
  Tree tree;
  tree_shapes::Build(tree, Shape::kComplete, 15);
  const Tree before = tree;
  int entered = 0;
  EXPECT_THROW(binary_tree::Traverse(tree,
                                     [&](Node& node, TraverseEvent event, std::size_t) {
                                       if (event != TraverseEvent::kEnter) return;
                                       if (++entered == 5) throw std::runtime_error("visitor");
                                       node.value += 100;
                                     }),
               std::runtime_error);
  EXPECT_EQ(entered, 5);
  EXPECT_TRUE(tree.Verify());
  // The four nodes entered first (pre-order) were changed, the rest not.
  std::int32_t changed = 0;
  for (const Node& node : PreOrder(tree)) changed += node.value >= 100 ? 1 : 0;
  EXPECT_EQ(changed, 4);
  EXPECT_EQ(tree.count, before.count);
}
#endif

#if defined(TESTS_HAVE_SMALL_STACK)
class DeepTraverseTest : public testing::TestWithParam<Shape> {};

TEST_P(DeepTraverseTest, TheWholeTourOnASmallStack) {
  constexpr std::int32_t kDeep = 10'000'000;
  std::int64_t events[3] = {0, 0, 0};
  std::size_t deepest = 0;
  std::size_t skipped_at = 0;
  small_stack::Run([&] {
    Tree tree;
    tree_shapes::Build(tree, GetParam(), kDeep);
    binary_tree::Traverse(std::as_const(tree),
                          [&](const Node&, TraverseEvent event, std::size_t depth) {
                            ++events[static_cast<int>(event)];
                            if (depth > deepest) deepest = depth;
                          });
    // Skipping half way down, and the tour climbs back from there.
    std::int64_t left_after_skip = 0;
    binary_tree::Traverse(tree, [&](Node&, TraverseEvent event, std::size_t depth) {
      if (event == TraverseEvent::kLeave) ++left_after_skip;
      if (event == TraverseEvent::kEnter && depth == kDeep / 2) {
        skipped_at = depth;
        return Visit::kSkipChildren;
      }
      return Visit::kContinue;
    });
    EXPECT_EQ(left_after_skip, kDeep / 2 + 1);
  });
  for (const std::int64_t count : events) EXPECT_EQ(count, kDeep);
  EXPECT_EQ(deepest, static_cast<std::size_t>(kDeep - 1));
  EXPECT_EQ(skipped_at, static_cast<std::size_t>(kDeep / 2));
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeepTraverseTest,
                         testing::Values(Shape::kLeftChain, Shape::kRightChain, Shape::kZigZag),
                         [](const testing::TestParamInfo<Shape>& info) {
                           return tree_shapes::Name(info.param);
                         });
#endif

}  // namespace
