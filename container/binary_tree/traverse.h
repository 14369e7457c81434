/// @file
/// Traverse: the Euler tour of a tree or subtree, for printers and
/// evaluators that need more than one order at once. The visitor is called
/// on entering each node (before its subtrees), between its subtrees (after
/// the left one) and on leaving it (after both), with the node's depth below
/// the tour's top; on entering it may skip the node's subtrees or stop.
///
/// @code
///   Traverse(tree, [&](const auto& node, TraverseEvent event, std::size_t depth) {
///     if (event == TraverseEvent::kEnter) out << std::string(2 * depth, ' ') << node.value <<
///     '\n'; return depth < 3 ? Visit::kContinue : Visit::kSkipChildren;
///   });
/// @endcode
///
/// Every node that is entered is also left, so enter and leave pair up as
/// brackets; every node whose subtrees are not skipped gets its between
/// event, also when one side or both are empty (a leaf gets all three, in a
/// row). Runs on the shared walker (detail/walker.h), at the cost of a
/// ForEach walk: constant stack at any depth, no allocation, nothing that
/// throws but the visitor. The visitor may change values, not links.
#ifndef BINARY_TREE_TRAVERSE_H_
#define BINARY_TREE_TRAVERSE_H_

#include <cstddef>
#include <type_traits>
#include <utility>

#include "binary_tree/detail/assertions.h"
#include "binary_tree/detail/config.h"
#include "binary_tree/detail/walker.h"
#include "binary_tree/navigation.h"

// The tour's events and answers are plain enumerations, one type in every
// build mode (detail/config.h).
namespace binary_tree {

/// Where the tour is at a node.
enum class TraverseEvent {
  kEnter,    ///< reached from its parent (or the top), before its subtrees
  kBetween,  ///< its left subtree done, its right subtree next
  kLeave,    ///< both subtrees done (or skipped); the tour climbs next
};

/// The visitor's answer, which tells the tour how to go on.
enum class Visit {
  kContinue,      ///< on to the next event
  kSkipChildren,  ///< to kEnter only: neither subtree nor kBetween; kLeave of the node comes next
  kStop,          ///< no more events: Traverse returns false
};

}  // namespace binary_tree

BINARY_TREE_NAMESPACE_BEGIN

namespace detail {

static_assert(static_cast<int>(TraverseEvent::kEnter) == static_cast<int>(TourEvent::kEnter) &&
                  static_cast<int>(TraverseEvent::kBetween) ==
                      static_cast<int>(TourEvent::kBetween) &&
                  static_cast<int>(TraverseEvent::kLeave) == static_cast<int>(TourEvent::kLeave),
              "the walker's tour events are Traverse's");
static_assert(static_cast<int>(Visit::kContinue) == static_cast<int>(TourAnswer::kContinue) &&
                  static_cast<int>(Visit::kSkipChildren) ==
                      static_cast<int>(TourAnswer::kSkipChildren) &&
                  static_cast<int>(Visit::kStop) == static_cast<int>(TourAnswer::kStop),
              "the walker's tour answers are Traverse's");

}  // namespace detail

/// The tour of the subtree below `top` (none: no call): calls
/// `visitor(node, event, depth)`, `node` a reference to `*top`'s type (const
/// for a const node), `depth` 0 at `top`; the visitor returns a Visit, or
/// nothing (which is kContinue). kSkipChildren answered to kBetween or
/// kLeave is a debug check (a release build goes on). Returns false when the
/// visitor stopped the tour, true otherwise. A throw from the visitor ends
/// the tour and propagates.
template <typename N, typename Visitor, detail::IfNode<N> = 0>
bool Traverse(N* top, Visitor&& visitor) {
  using Answer = decltype(visitor(*top, TraverseEvent::kEnter, std::size_t{0}));
  static_assert(std::is_same_v<Answer, Visit> || std::is_void_v<Answer>,
                "a Traverse visitor returns a binary_tree::Visit, or nothing");
  return detail::TourVisit<true, true, true>(
      top, [&visitor](detail::TourEvent tour_event, N& node, std::size_t depth) {
        const auto event = static_cast<TraverseEvent>(tour_event);
        if constexpr (std::is_void_v<Answer>) {
          visitor(node, event, depth);
          return detail::TourAnswer::kContinue;
        } else {
          const Visit answer = visitor(node, event, depth);
          detail::Expects(answer != Visit::kSkipChildren || event == TraverseEvent::kEnter,
                          "Visit::kSkipChildren answered to an event other than kEnter");
          // The walker reads kSkipChildren on kEnter only: elsewhere it goes
          // on, as a release build promises.
          return static_cast<detail::TourAnswer>(answer);
        }
      });
}

/// The tour of a whole tree (a BinaryTree, or any container with a `root`
/// and a `Node` type), as above from its root; nodes are const when the tree
/// is. An empty tree visits nothing.
template <typename Tree, typename Visitor, detail::IfNode<typename Tree::Node> = 0>
bool Traverse(Tree& tree, Visitor&& visitor) {
  using NodeT =
      std::conditional_t<std::is_const_v<Tree>, const typename Tree::Node, typename Tree::Node>;
  return Traverse(static_cast<NodeT*>(tree.root), std::forward<Visitor>(visitor));
}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_TRAVERSE_H_
