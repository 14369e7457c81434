/// @file
/// Per-subtree summaries: the node of a tree with a summary policy
/// (SummaryNode), the ready policies OrderStatistics (with Select and Rank)
/// and Heights, Summaries to combine policies and Get to read one part, and
/// the one place that keeps summaries up to date.
///
/// A policy S names `S::summary_type` and
/// @code
///   static summary_type S::Summarize(const T& value, const summary_type* left,
///                                    const summary_type* right) noexcept;
/// @endcode
/// (a pointer is none for a missing child). BinaryTree<T, A, S> keeps every
/// node's `summary` equal to Summarize of its value and its children's
/// summaries through every operation that changes links.
///
/// The upkeep rule. Every change of links or of a value reports the lowest
/// node whose children or value changed to detail::UpdateSummariesFrom,
/// after the change. It recomputes that node and its parent from their
/// children (a rotation changes the children of both), then climbs and
/// stops at the first summary that comes out unchanged, when summary_type
/// has `==`; without `==` it climbs to the root. A policy may also declare
/// an incremental update,
/// @code
///   static void S::Update(summary_type& summary, const summary_type& before,
///                         const summary_type& after) noexcept;
/// @endcode
/// which brings a node's summary up to date after the summary of one child
/// went from `before` to `after`, without reading the other child (a count
/// adds the difference); above the first three nodes the climb then uses
/// it. Update suits summaries of the set of values below a node (a count, a
/// sum), and needs `==` and a nothrow copy. Any other node whose children
/// changed must have taken another node's place and, before the call, its
/// summary (moved). Builders that link many nodes (Read, the text readers,
/// copies) link everything first and call detail::ResummarizeSubtree once,
/// children before parents: O(n), where a climb per node would be
/// O(n x depth).
///
/// Hazards:
/// - After changing `node->value` in place, call tree.Refresh(node): nothing
///   else notices, and Select, Rank or the user's own queries read the stale
///   summary. Verify finds it.
/// - Verify compares each stored summary with a fresh one with `==`: a
///   summary_type without it (a plain struct, before C++20's defaulted
///   comparison) compiles everywhere but in Verify, which says so.
/// - Summarize must be noexcept and summary_type nothrow movable (checked at
///   compile time): summaries are updated after the links have changed,
///   inside operations that cannot fail (rotations, grafts, removal), where
///   a throw would leave a tree whose summaries disagree with its shape, and
///   undoing it would need the old summaries kept somewhere, an allocation
///   those operations do not make. `==` and Update run there too: they must
///   not throw. Summaries are never copied (a copy of a tree computes its
///   own), so a summary_type whose copy may throw is fine.
/// - Nodes linked by hand (NewNode and direct links) get a leaf's summary
///   when made; call Refresh on each node whose children changed, the
///   lowest first. Select stops on summaries that disagree with the links
///   (a debug message naming Refresh; none in a release build).
///
/// The records and policies are plain types with one identity in every
/// build mode (detail/config.h); the functions that check live in the mode
/// namespace.
#ifndef BINARY_TREE_SUMMARY_H_
#define BINARY_TREE_SUMMARY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "binary_tree/detail/assertions.h"
#include "binary_tree/detail/config.h"
#include "binary_tree/detail/walker.h"
#include "binary_tree/tree_node.h"

namespace binary_tree {

/// The default policy of BinaryTree: no summary; its nodes are TreeNode<T>.
struct NoSummary {};

/// Not `detail`: that name belongs to the mode namespace's helpers.
namespace summary_detail {

///@{
/// Whether S has an `==` that gives a bool.
template <typename S, typename = void>
struct EqualityComparable : std::false_type {};
template <typename S>
struct EqualityComparable<
    S, std::enable_if_t<std::is_convertible_v<
           decltype(std::declval<const S&>() == std::declval<const S&>()), bool> > >
    : std::true_type {};
///@}

///@{
/// Whether a policy declares the incremental Update(summary, before, after).
template <typename Policy, typename = void>
struct Incremental : std::false_type {};
template <typename Policy>
struct Incremental<Policy, std::void_t<decltype(Policy::Update(
                               std::declval<typename Policy::summary_type&>(),
                               std::declval<const typename Policy::summary_type&>(),
                               std::declval<const typename Policy::summary_type&>()))> >
    : std::true_type {};
///@}

/// Whether no type of the list appears twice.
template <typename... Ts>
struct Distinct : std::true_type {};
template <typename First, typename... Rest>
struct Distinct<First, Rest...>
    : std::bool_constant<!(std::is_same_v<First, Rest> || ...) && Distinct<Rest...>::value> {};

/// The part of `summary` a child pointer points at, or none.
template <std::size_t I, typename S>
const auto* PartOrNone(const S* summary) noexcept {
  return summary != nullptr ? &std::get<I>(summary->parts) : nullptr;
}

}  // namespace summary_detail

/// One element of a BinaryTree with a summary policy: TreeNode's value and
/// links, and `summary` next to the value. A plain record like TreeNode: it
/// owns nothing. A new node has no children, so it starts with a leaf's
/// summary, Summarize(value, none, none).
template <typename T, typename Summary>
class SummaryNode {
 public:
  /// The summary's type, the policy's.
  using summary_type = typename Summary::summary_type;

  ///@{
  /// A node holding a default, copied, moved or in-place made value, with a leaf's summary.
  SummaryNode() : summary(Leaf(value)) {}
  explicit SummaryNode(const T& initial) : value(initial), summary(Leaf(value)) {}
  explicit SummaryNode(T&& initial) : value(std::move(initial)), summary(Leaf(value)) {}
  template <typename... Args>
  explicit SummaryNode(std::in_place_t, Args&&... args)
      : value(std::forward<Args>(args)...), summary(Leaf(value)) {}
  ///@}
  ///@{
  /// The uses-allocator twins, as TreeNode's.
  template <typename Alloc, typename... Args>
  SummaryNode(std::allocator_arg_t, const Alloc& allocator, std::in_place_t, Args&&... args)
      : value(record_detail::MakeUsingAllocator<T>(allocator, std::forward<Args>(args)...)),
        summary(Leaf(value)) {}
  template <typename Alloc>
  SummaryNode(std::allocator_arg_t, const Alloc& allocator)
      : value(record_detail::MakeUsingAllocator<T>(allocator)), summary(Leaf(value)) {}
  template <typename Alloc>
  SummaryNode(std::allocator_arg_t, const Alloc& allocator, const T& initial)
      : value(record_detail::MakeUsingAllocator<T>(allocator, initial)), summary(Leaf(value)) {}
  template <typename Alloc>
  SummaryNode(std::allocator_arg_t, const Alloc& allocator, T&& initial)
      : value(record_detail::MakeUsingAllocator<T>(allocator, std::move(initial))),
        summary(Leaf(value)) {}
  ///@}

  ///@{
  /// As TreeNode: a copy would claim links that do not know it.
  SummaryNode(const SummaryNode&) = delete;
  SummaryNode& operator=(const SummaryNode&) = delete;
  ~SummaryNode() = default;
  ///@}

  /// The value.
  T value{};
  /// Summarize of this node over its children's summaries; kept by the container.
  summary_type summary;
  SummaryNode* left = nullptr;    ///< not owned
  SummaryNode* right = nullptr;   ///< not owned
  SummaryNode* parent = nullptr;  ///< not owned; none for the root

 private:
  static summary_type Leaf(const T& value) noexcept {
    return Summary::Summarize(value, nullptr, nullptr);
  }
};

/// The ready policy: each node's summary is the number of nodes in its
/// subtree. It gives Select and Rank in O(depth), and lets Extract take the
/// subtree's size from the summary instead of walking it. Its Update adds a
/// child's change, so an insertion or a removal reads no sibling above the
/// nodes it changed.
struct OrderStatistics {
  /// A subtree's node count.
  using summary_type = std::int32_t;
  /// 1 plus the children's counts.
  template <typename T>
  static summary_type Summarize(const T& /*value*/, const summary_type* left,
                                const summary_type* right) noexcept {
    return 1 + (left != nullptr ? *left : 0) + (right != nullptr ? *right : 0);
  }
  /// A child's count went from `before` to `after`.
  static void Update(summary_type& summary, summary_type before, summary_type after) noexcept {
    summary += after - before;
  }
};

/// The ready policy of each subtree's height as Height(node) measures it:
/// the links on the longest downward path, 0 for a leaf.
struct Heights {
  /// A subtree's height.
  using summary_type = std::int32_t;
  /// 1 plus the taller child's height (a missing child counts as -1).
  template <typename T>
  static summary_type Summarize(const T& /*value*/, const summary_type* left,
                                const summary_type* right) noexcept {
    const summary_type l = left != nullptr ? *left : -1;
    const summary_type r = right != nullptr ? *right : -1;
    return 1 + (l < r ? r : l);
  }
};

/// A policy made of several: its summary holds each policy's summary, in
/// the order given, and Get<P>(node) reads the part of policy P. Each
/// policy appears once. The summary has `==` when every part has it, and
/// the policy an Update when every part has one, so the upkeep stops early
/// as the parts' own would.
template <typename... Policies>
struct Summaries {
  /// The parts, one per policy.
  struct summary_type {
    /// Each policy's summary, in the order the policies are given.
    std::tuple<typename Policies::summary_type...> parts;

    /// Equal when every part is.
    template <
        bool kAll = (summary_detail::EqualityComparable<typename Policies::summary_type>::value &&
                     ...),
        std::enable_if_t<kAll, int> = 0>
    bool operator==(const summary_type& other) const noexcept {
      return parts == other.parts;
    }
    /// Unequal when a part is.
    template <
        bool kAll = (summary_detail::EqualityComparable<typename Policies::summary_type>::value &&
                     ...),
        std::enable_if_t<kAll, int> = 0>
    bool operator!=(const summary_type& other) const noexcept {
      return !(parts == other.parts);
    }
  };

  /// Each part from its policy's Summarize.
  template <typename T>
  static summary_type Summarize(const T& value, const summary_type* left,
                                const summary_type* right) noexcept {
    return Combine(value, left, right, std::index_sequence_for<Policies...>());
  }

  /// Each part by its policy's Update; present when every policy has one.
  template <bool kAll = (summary_detail::Incremental<Policies>::value && ...),
            std::enable_if_t<kAll, int> = 0>
  static void Update(summary_type& summary, const summary_type& before,
                     const summary_type& after) noexcept {
    UpdateParts(summary, before, after, std::index_sequence_for<Policies...>());
  }

 private:
  template <typename T, std::size_t... I>
  static summary_type Combine(const T& value, const summary_type* left, const summary_type* right,
                              std::index_sequence<I...> /*parts*/) noexcept {
    return summary_type{{Policies::Summarize(value, summary_detail::PartOrNone<I>(left),
                                             summary_detail::PartOrNone<I>(right))...}};
  }
  template <std::size_t... I>
  static void UpdateParts(summary_type& summary, const summary_type& before,
                          const summary_type& after, std::index_sequence<I...> /*parts*/) noexcept {
    (Policies::Update(std::get<I>(summary.parts), std::get<I>(before.parts),
                      std::get<I>(after.parts)),
     ...);
  }
};

namespace summary_detail {

///@{
/// Whether Summary is P or a Summaries with a part P (a part of a part
/// too, for a Summaries of Summaries).
template <typename Summary, typename P>
struct HasPart : std::is_same<Summary, P> {};
template <typename... Ps, typename P>
struct HasPart<Summaries<Ps...>, P>
    : std::bool_constant<std::is_same_v<Summaries<Ps...>, P> || (HasPart<Ps, P>::value || ...)> {};
///@}

///@{
/// The position of the first of the policies that has the part P.
template <typename P, typename... Ps>
struct IndexOfPart : std::integral_constant<std::size_t, 0> {};
template <typename P, typename First, typename... Rest>
struct IndexOfPart<P, First, Rest...>
    : std::integral_constant<std::size_t,
                             HasPart<First, P>::value ? 0 : 1 + IndexOfPart<P, Rest...>::value> {};
///@}

///@{
/// The part of policy P of a summary of policy Summary (HasPart).
template <typename P, typename Summary>
struct Part {
  template <typename S>
  static S& Of(S& summary) noexcept {
    return summary;
  }
};
template <typename P, typename... Ps>
struct Part<P, Summaries<Ps...> > {
  template <typename S>
  static auto& Of(S& summary) noexcept {
    if constexpr (std::is_same_v<P, Summaries<Ps...> >) {
      return summary;
    } else {
      static_assert(((HasPart<Ps, P>::value ? 1 : 0) + ...) == 1,
                    "Get<P>: more than one part of the Summaries holds P");
      constexpr std::size_t kIndex = IndexOfPart<P, Ps...>::value;
      using Holder = std::tuple_element_t<kIndex, std::tuple<Ps...> >;
      return Part<P, Holder>::Of(std::get<kIndex>(summary.parts));
    }
  }
};
///@}

///@{
/// The policy of a node record's tree: NoSummary for a TreeNode.
template <typename N>
struct PolicyOf {
  using type = NoSummary;
};
template <typename T, typename Summary>
struct PolicyOf<SummaryNode<T, Summary> > {
  using type = Summary;
};
///@}

}  // namespace summary_detail

}  // namespace binary_tree

BINARY_TREE_NAMESPACE_BEGIN

template <typename T, typename Allocator, typename Summary>
class BinaryTree;

namespace detail {

/// Whether a policy is P or a Summaries<...> with a part P: what the
/// operations that need a part (Select needs counts) ask of a tree.
template <typename Summary, typename P>
inline constexpr bool HasPart = summary_detail::HasPart<Summary, P>::value;

}  // namespace detail

/// The part of policy P of `node`'s summary (the whole summary on a tree
/// whose policy is P itself), as a reference, const for a const node.
/// `node` must not be none. Does not compile for a node whose tree's policy
/// has no part P. O(1).
template <typename P, typename N>
decltype(auto) Get(N* node) noexcept {
  using Summary = typename summary_detail::PolicyOf<std::remove_const_t<N> >::type;
  static_assert(detail::HasPart<Summary, P>,
                "Get<P>: the node's tree has no summary part P (its policy is neither P nor a "
                "Summaries<...> containing P)");
  if constexpr (detail::HasPart<Summary, P>) {
    detail::Expects(node != nullptr, "Get of no node");
    return summary_detail::Part<P, Summary>::Of(node->summary);
  }
}

namespace detail {

///@{
/// Whether N (const or not) is a node record of the library: TreeNode or
/// SummaryNode. The walks and measures that take a node take either.
template <typename N>
struct IsNode : std::false_type {};
template <typename T>
struct IsNode<TreeNode<T> > : std::true_type {};
template <typename T, typename Summary>
struct IsNode<SummaryNode<T, Summary> > : std::true_type {};
template <typename N>
using IfNode = std::enable_if_t<IsNode<std::remove_const_t<N> >::value, int>;
///@}
/// The value type of a node record.
template <typename N>
using ValueOf = std::remove_const_t<decltype(std::declval<N&>().value)>;

template <typename T, typename Summary>
struct NodeFor {
  using type = SummaryNode<T, Summary>;
};
template <typename T>
struct NodeFor<T, NoSummary> {
  using type = TreeNode<T>;
};

/// The nodes of `node`'s subtree, from its OrderStatistics part; 0 for none.
template <typename N>
std::int32_t CountOf(const N* node) noexcept {
  return node != nullptr ? Get<OrderStatistics>(node) : 0;
}
/// The height of `node`'s subtree, from its Heights part; -1 for none.
template <typename N>
std::int32_t HeightOf(const N* node) noexcept {
  return node != nullptr ? Get<Heights>(node) : -1;
}

///@{
/// Whether the upkeep may stop at an unchanged summary (summary_type has
/// ==), and whether it may climb by the policy's Update.
template <typename Summary>
inline constexpr bool kComparable =
    summary_detail::EqualityComparable<typename Summary::summary_type>::value;
template <typename Summary>
inline constexpr bool kIncremental = summary_detail::Incremental<Summary>::value;
///@}

/// Summarize of `node` from its value and its children's stored summaries.
template <typename Summary, typename N>
typename Summary::summary_type SummaryOf(const N& node) noexcept {
  return Summary::Summarize(node.value, node.left != nullptr ? &node.left->summary : nullptr,
                            node.right != nullptr ? &node.right->summary : nullptr);
}

/// Recomputes `node`'s summary from its children's.
template <typename Summary, typename N>
void Resummarize(N* node) noexcept {
  node->summary = SummaryOf<Summary>(*node);
}

/// The one home of summary upkeep (the rule at the top of this header):
/// after a change of links or of a value, `lowest` is the lowest node whose
/// children or value changed (none: nothing). It and its parent are
/// recomputed from their children; above, each summary is recomputed, or
/// brought up to date by the policy's Update, until one comes out
/// unchanged (with `==`; otherwise up to the root). O(depth) at most, O(1)
/// when the change stops showing early.
template <typename Summary, typename N>
void UpdateSummariesFrom(N* lowest) noexcept {
  using S = typename Summary::summary_type;
  if (lowest == nullptr) return;
  // Neither of the two lowest is compared: after a rotation, the summary
  // each holds is not the one its parent was computed with.
  Resummarize<Summary>(lowest);
  N* node = lowest->parent;
  if (node == nullptr) return;
  Resummarize<Summary>(node);
  node = node->parent;
  if constexpr (!kComparable<Summary>) {
    for (; node != nullptr; node = node->parent) Resummarize<Summary>(node);
  } else {
    for (; node != nullptr; node = node->parent) {
      S fresh = SummaryOf<Summary>(*node);
      if (bool(fresh == node->summary)) return;
      if constexpr (kIncremental<Summary>) {
        // From here up only this node's summary changed below each
        // ancestor: the Update of each from the change of the one below.
        S before = std::move(node->summary);
        node->summary = std::move(fresh);
        for (N* up = node->parent; up != nullptr; node = up, up = up->parent) {
          S was = up->summary;
          Summary::Update(up->summary, before, node->summary);
          if (bool(up->summary == was)) return;
          before = std::move(was);
        }
        return;
      } else {
        node->summary = std::move(fresh);
      }
    }
  }
}

/// Recomputes every summary of `top`'s subtree, children before parents:
/// for builders that link many nodes, and for a subtree whose summaries
/// cannot be trusted. O(n), constant stack.
template <typename Summary, typename N>
void ResummarizeSubtree(N* top) noexcept {
  PostOrderVisit(top, [](N& node) noexcept {
    Resummarize<Summary>(&node);
    return true;
  });
}

/// The compile-time checks of a policy, each part of a Summaries too.
template <typename Summary, typename T>
constexpr bool CheckPolicy() {
  using S = typename Summary::summary_type;
  static_assert(
      noexcept(Summary::Summarize(std::declval<const T&>(), static_cast<const S*>(nullptr),
                                  static_cast<const S*>(nullptr))),
      "Summary::Summarize must be noexcept: summaries are updated inside operations "
      "that cannot fail (see summary.h)");
  static_assert(std::is_same_v<decltype(Summary::Summarize(std::declval<const T&>(),
                                                           static_cast<const S*>(nullptr),
                                                           static_cast<const S*>(nullptr))),
                               S>,
                "Summary::Summarize must return Summary::summary_type");
  static_assert(std::is_nothrow_move_constructible_v<S> && std::is_nothrow_move_assignable_v<S> &&
                    std::is_nothrow_destructible_v<S>,
                "Summary::summary_type must be nothrow movable and destructible");
  if constexpr (kIncremental<Summary>) {
    static_assert(kComparable<Summary> && std::is_nothrow_copy_constructible_v<S>,
                  "a policy with Update needs a summary_type with == and a nothrow copy: the "
                  "climb compares and keeps each summary it updates");
  }
  return true;
}
// Checked where a tree is made, not in Summaries itself: a class whose
// instantiation fails takes its summary_type with it, and every use of that
// would be refused again.
template <typename... Policies, typename T>
constexpr bool CheckParts(const Summaries<Policies...>* /*policy*/, const T* /*value*/) {
  static_assert(sizeof...(Policies) > 0, "Summaries needs at least one policy");
  static_assert(summary_detail::Distinct<Policies...>::value,
                "Summaries names each policy once (Get<P> picks a part by its policy)");
  return (CheckPolicy<Policies, T>() && ...);
}
template <typename Summary, typename T>
constexpr bool CheckParts(const Summary* /*policy*/, const T* /*value*/) {
  return true;
}
/// CheckPolicy of the policy and of each of its parts.
template <typename Summary, typename T>
constexpr bool CheckPolicies() {
  return CheckPolicy<Summary, T>() &&
         CheckParts(static_cast<const Summary*>(nullptr), static_cast<const T*>(nullptr));
}

/// The in-order position of `node` within `top`'s subtree, from its counts.
/// O(depth of node below top).
template <typename N>
std::int32_t RankBelow(const N* node, const N* top) noexcept {
  std::int32_t rank = CountOf(node->left);
  for (const N* up = node; up != top; up = up->parent) {
    const N* const parent = up->parent;
    Expects(parent != nullptr, "Rank of a node outside the tree");
    if (parent == nullptr) break;
    if (parent->right == up) rank += 1 + CountOf(parent->left);
  }
  return rank;
}

/// The node at in-order position `k` (below top's count) of `top`'s
/// subtree, or none when the counts disagree with the links. O(depth).
template <typename N>
N* SelectBelow(N* top, std::int32_t k) noexcept {
  N* node = top;
  for (;;) {
    if (node == nullptr) {
      Expects(false,
              "Select on counts that disagree with the links: after linking by hand, call "
              "Refresh on each node whose children changed");
      return nullptr;
    }
    const std::int32_t left = CountOf(node->left);
    if (k < left) {
      node = node->left;
    } else if (k == left) {
      return node;
    } else {
      k -= left + 1;
      node = node->right;
    }
  }
}

// The positions Select takes: the integral types, and the 128-bit integers
// where the compiler has them (strict ISO modes do not count them integral).
#ifdef __SIZEOF_INT128__
__extension__ using WideSigned = __int128;
__extension__ using WideUnsigned = unsigned __int128;
template <typename K>
inline constexpr bool kIsPosition =
    std::is_integral_v<K> || std::is_same_v<K, WideSigned> || std::is_same_v<K, WideUnsigned>;
template <typename K>
inline constexpr bool kIsSignedPosition = std::is_signed_v<K> || std::is_same_v<K, WideSigned>;
#else
template <typename K>
inline constexpr bool kIsPosition = std::is_integral_v<K>;
template <typename K>
inline constexpr bool kIsSignedPosition = std::is_signed_v<K>;
#endif

}  // namespace detail

///@{
/// The node at in-order position `k` (0 for the first) of a tree whose
/// policy is OrderStatistics or a Summaries<...> containing it, or none when
/// `k` is not below its count. `k` of any integral type, compared in the
/// wider of its type and the count's. O(depth), no allocation.
template <typename T, typename A, typename S, typename K>
typename detail::NodeFor<T, S>::type* Select(BinaryTree<T, A, S>& tree, K k) noexcept {
  static_assert(detail::HasPart<S, OrderStatistics>,
                "Select needs counts: a tree whose policy is OrderStatistics or a "
                "Summaries<...> containing OrderStatistics");
  static_assert(detail::kIsPosition<K>, "Select takes an integral position");
  if constexpr (detail::HasPart<S, OrderStatistics>) {
    if (tree.root == nullptr) return nullptr;
    if constexpr (detail::kIsSignedPosition<K>) {
      if (k < 0) return nullptr;
    }
    const std::int32_t count = detail::CountOf(tree.root);
    if constexpr (sizeof(K) >= sizeof(std::int32_t)) {
      if (k >= static_cast<K>(count)) return nullptr;
    } else {
      if (static_cast<std::int32_t>(k) >= count) return nullptr;
    }
    return detail::SelectBelow(tree.root, static_cast<std::int32_t>(k));
  } else {
    return nullptr;
  }
}
template <typename T, typename A, typename S, typename K>
const typename detail::NodeFor<T, S>::type* Select(const BinaryTree<T, A, S>& tree, K k) noexcept {
  return Select(const_cast<BinaryTree<T, A, S>&>(tree), k);
}
///@}

/// The in-order position of `node` (0 for the first) in a tree whose policy
/// is OrderStatistics or a Summaries<...> containing it; `node` must be one
/// of the tree's nodes (not none: a debug check; a release build answers
/// -1). O(depth), no allocation.
template <typename T, typename A, typename S>
std::int32_t Rank(const BinaryTree<T, A, S>& tree,
                  const typename detail::NodeFor<T, S>::type* node) noexcept {
  static_assert(detail::HasPart<S, OrderStatistics>,
                "Rank needs counts: a tree whose policy is OrderStatistics or a "
                "Summaries<...> containing OrderStatistics");
  if constexpr (detail::HasPart<S, OrderStatistics>) {
    detail::Expects(node != nullptr, "Rank of no node");
    detail::Expects(tree.root != nullptr, "Rank in an empty tree");
    if (node == nullptr || tree.root == nullptr) return -1;
    using Node = typename detail::NodeFor<T, S>::type;
    return detail::RankBelow(node, static_cast<const Node*>(tree.root));
  } else {
    return 0;
  }
}

BINARY_TREE_NAMESPACE_END

template <typename T, typename Summary, typename Alloc>
struct std::uses_allocator<binary_tree::SummaryNode<T, Summary>, Alloc> : std::true_type {};

#endif  // BINARY_TREE_SUMMARY_H_
