/// @file
/// BinaryTree: a tree of TreeNode records linked to their children and their
/// parent, with a working node, a node count and up to three owned auxiliary
/// lists. This is the library's chief header; it brings in the records, the
/// measures (node_algorithms.h), the walks (traversal.h, leaves.h,
/// level_order.h), navigation from a node (navigation.h), the Euler tour
/// (traverse.h) and the version macros (version.h). The pmr alias is in
/// pmr.h, so that a tree on std::allocator does not pay for
/// `<memory_resource>`.
///
/// Handles: a node handle (TreeNode<T>*) stays valid until the node is
/// released: by Remove of it or of an ancestor, by CreateRoot or EmplaceRoot
/// on a container that held a tree, by the container's destruction or
/// assignment, or by a move out of it into a container whose allocator is
/// unequal and does not propagate (the values then move into new nodes).
/// Insertions, rotations and grafting (Extract, AttachLeft, AttachRight)
/// leave every handle valid; a graft, and a move between equal or
/// propagating allocators, hands the nodes, and the handles to them, to the
/// other container.
///
/// Threads: any number of threads may call const operations (walks of a
/// const tree, Verify, ==, the measures, copying from it, WriteDot) on one
/// container at the same time; every non-const operation needs exclusive access to the
/// container. Distinct containers are independent: the library keeps no
/// shared state of its own. No const operation allocates from the tree's
/// allocator unless the caller passes it (LevelOrder's queue, level_order.h);
/// a copy's nodes come from the copy's allocator, the tree's
/// select_on_container_copy_construction() (for a pmr tree the default
/// resource), so a resource made for one thread serves a pmr tree read from
/// many.
#ifndef BINARY_TREE_BINARY_TREE_H_
#define BINARY_TREE_BINARY_TREE_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

#include "binary_tree/detail/assertions.h"
#include "binary_tree/detail/balance_steps.h"
#include "binary_tree/detail/exceptions.h"
#include "binary_tree/detail/links.h"
#include "binary_tree/detail/subtree_algorithms.h"
#include "binary_tree/detail/walk_steps.h"
#include "binary_tree/detail/walker.h"
#include "binary_tree/detail/wink_out.h"
#include "binary_tree/leaves.h"
#include "binary_tree/level_order.h"
#include "binary_tree/linked_list.h"
#include "binary_tree/navigation.h"
#include "binary_tree/node_algorithms.h"
#include "binary_tree/summary.h"
#include "binary_tree/traversal.h"
#include "binary_tree/traverse.h"
#include "binary_tree/tree_node.h"
#include "binary_tree/version.h"

BINARY_TREE_NAMESPACE_BEGIN

/// Owns every node reachable from `root` and each list that `auxList1`,
/// `auxList2` and `auxList3` refer to, and releases all of them when
/// destroyed. Nodes come from the container's allocator (Allocator rebound
/// to TreeNode<T>); lists are allocated with `new LinkedList`. `current` is a
/// non-owning handle into the tree, or none.
///
/// Invariants, as long as the tree changes only through its operations:
/// `root` has no parent; every other node's `parent` is the node whose `left`
/// or `right` refers to it; `count` is the number of nodes reachable from
/// `root`. Callers may also link nodes directly, keeping these true; such
/// nodes must come from this container's allocator (NewNode gives one).
///
/// The fields are public pointers with pointer semantics: a const container
/// still hands out mutable nodes and lists through them. Const operations
/// (walks of a const tree, Verify, ==, CopySubtree) never change the tree.
///
/// With a summary policy (summary.h) the nodes are SummaryNode<T, Summary>,
/// and every operation that changes links also keeps each node's `summary`
/// equal to Summarize of its value and its children's summaries: each
/// reports the lowest node it changed to detail::UpdateSummariesFrom, which
/// climbs until a summary comes out unchanged (summary.h: O(1) to
/// O(depth)); copies and Read link every node first and compute the
/// summaries once, children before parents. Without one (NoSummary, the
/// default) the nodes are TreeNode<T> and nothing of this is compiled in.
template <typename T, typename Allocator = std::allocator<T>, typename Summary = NoSummary>
class BinaryTree {
 public:
  /// The node type: TreeNode<T>, or SummaryNode<T, Summary> with a summary policy.
  using Node = typename detail::NodeFor<T, Summary>::type;
  /// The summary policy (NoSummary: none).
  using summary_policy = Summary;
  ///@{
  /// The standard container types: the value's and the allocator's.
  using value_type = T;
  using allocator_type = Allocator;
  ///@}
  /// As for the standard containers; `count` itself is the record's
  /// std::int32_t, and size() converts it.
  using size_type = std::size_t;

 private:
  static_assert(std::is_same_v<typename std::allocator_traits<Allocator>::value_type, T>,
                "binary_tree::BinaryTree must have the same value_type as its allocator");
  using AllocTraits = std::allocator_traits<Allocator>;
  using NodeAllocator = typename AllocTraits::template rebind_alloc<Node>;
  using NodeTraits = std::allocator_traits<NodeAllocator>;
  static_assert(std::is_same_v<typename NodeTraits::pointer, Node*>,
                "the allocator's pointer type must be a plain pointer");
  static constexpr bool kMoveAssignPropagates =
      NodeTraits::propagate_on_container_move_assignment::value;
  static constexpr bool kCopyAssignPropagates =
      NodeTraits::propagate_on_container_copy_assignment::value;
  static constexpr bool kSwapPropagates = NodeTraits::propagate_on_container_swap::value;
  static constexpr bool kAlwaysEqual = NodeTraits::is_always_equal::value;
  static constexpr bool kSummaries = !std::is_same_v<Summary, NoSummary>;

 public:
  ///@{
  /// An empty tree (no root, no lists), with a default-constructed allocator or the one given.
  BinaryTree() noexcept(std::is_nothrow_default_constructible_v<Allocator>)
      : BinaryTree(Allocator()) {}
  explicit BinaryTree(const Allocator& allocator) noexcept : allocator_(allocator) {}
  ///@}

  /// A deep copy: the same shape, values and `count`; `current` on the
  /// copy's node at the position of the other's `current` (none if that was
  /// none); each list of `auxList1..3` copied (LinkedList's copy). The
  /// allocator is the other's select_on_container_copy_construction().
  /// Throws what allocating or copying a value throws, leaking nothing.
  BinaryTree(const BinaryTree& other)
      : BinaryTree(other,
                   AllocTraits::select_on_container_copy_construction(other.get_allocator())) {}
  /// The same deep copy, with nodes from `allocator`.
  BinaryTree(const BinaryTree& other, const Allocator& allocator) : BinaryTree(allocator) {
    // This delegating constructor has completed, so the destructor releases
    // whatever was copied before a throw.
    CopyTreeFrom(other);
    CopyListsFrom(other);
  }

  /// Takes the other container's tree, lists and allocator and leaves it
  /// empty.
  BinaryTree(BinaryTree&& other) noexcept : allocator_(std::move(other.allocator_)) {
    TakeFrom(other);
  }
  /// Takes the other's tree when `allocator` equals its allocator; otherwise
  /// moves each value into a node from `allocator` (copies it when T's move
  /// may throw and T can be copied) and releases the other's nodes. Either
  /// way the other ends empty and its lists are taken. If a node cannot be
  /// made, the other keeps its tree, though values already moved from are
  /// left as T's move leaves them.
  BinaryTree(BinaryTree&& other, const Allocator& allocator) : BinaryTree(allocator) {
    if constexpr (!kAlwaysEqual) {
      if (allocator_ != other.allocator_) {
        CopyTreeFrom<true>(other);
        other.ReleaseTree();
        TakeListsFrom(other);
        return;
      }
    }
    TakeFrom(other);
  }

  /// Strong guarantee: the copy is made first, then replaces this
  /// container's tree and lists (which are released). The allocator
  /// propagates when propagate_on_container_copy_assignment says so.
  BinaryTree& operator=(const BinaryTree& other) {
    if (this != &other) {
      BinaryTree copy(other, kCopyAssignPropagates ? other.get_allocator() : get_allocator());
      ReleaseAll();
      if constexpr (kCopyAssignPropagates) allocator_ = copy.allocator_;
      TakeFrom(copy);
    }
    return *this;
  }

  /// Takes the other's tree and lists, then releases what this container
  /// held: in that order, so that the other may live inside a value of this
  /// tree (`tree = std::move(tree.root->value.children)`), where releasing
  /// first would destroy the source before it is taken. When the allocators
  /// differ and do not propagate, the other's values are moved into nodes
  /// from this container's allocator first (which may throw, leaving this
  /// container unchanged), then the old nodes and the other's are released.
  /// NOLINTNEXTLINE(performance-noexcept-move-constructor): may move values, as documented
  BinaryTree& operator=(BinaryTree&& other) noexcept(kMoveAssignPropagates || kAlwaysEqual) {
    if (this == &other) return *this;
    if constexpr (!kMoveAssignPropagates && !kAlwaysEqual) {
      if (allocator_ != other.allocator_) {
        BinaryTree moved(std::move(other), get_allocator());
        ReleaseAll();  // may release `other` itself, which `moved` no longer needs
        TakeFrom(moved);
        return *this;
      }
    }
    BinaryTree held(get_allocator());  // releases this container's old contents last
    held.TakeFrom(*this);
    if constexpr (kMoveAssignPropagates) allocator_ = std::move(other.allocator_);
    TakeFrom(other);
    return *this;
  }

  /// Releases the tree, children before parents, then auxList1, auxList2 and
  /// auxList3 in that order. Constant stack at any depth.
  ~BinaryTree() {
    // Checked here rather than at class scope, so that a T may hold a
    // BinaryTree<T> of its own (T is still incomplete there).
    static_assert(
        std::is_nothrow_destructible_v<T>,
        "BinaryTree releases nodes in noexcept operations: T's destructor must not throw");
    if constexpr (kSummaries) static_assert(detail::CheckPolicies<Summary, T>());
    ReleaseAll();
  }

  ///@{
  /// Exchanges everything the two containers hold, lists included. The
  /// allocators are exchanged when propagate_on_container_swap says so;
  /// otherwise they must be equal.
  void swap(BinaryTree& other) noexcept {
    if constexpr (detail::kAssertions && !kSwapPropagates && !kAlwaysEqual) {
      detail::Expects(allocator_ == other.allocator_,
                      "swap of containers with unequal allocators that do not propagate");
    }
    if constexpr (kSwapPropagates) {
      using std::swap;
      swap(allocator_, other.allocator_);
    }
    std::swap(current, other.current);
    std::swap(root, other.root);
    std::swap(count, other.count);
    std::swap(auxList1, other.auxList1);
    std::swap(auxList2, other.auxList2);
    std::swap(auxList3, other.auxList3);
  }
  friend void swap(BinaryTree& a, BinaryTree& b) noexcept { a.swap(b); }
  ///@}

  /// A copy of the allocator the nodes come from.
  Allocator get_allocator() const noexcept { return Allocator(allocator_); }

  ///@{
  /// Makes a one-node tree holding a copy of `value` (or `value` moved, or a
  /// value constructed in place from `args`), which becomes `root` and
  /// `current`, with `count` 1. A tree held before is released after the new
  /// node has been obtained: if allocating it or making the value throws,
  /// the container is unchanged. CreateRoot returns true; EmplaceRoot the
  /// new node.
  [[nodiscard]] bool CreateRoot(const T& value) { return EmplaceRoot(value) != nullptr; }
  [[nodiscard]] bool CreateRoot(T&& value) { return EmplaceRoot(std::move(value)) != nullptr; }
  template <typename... Args>
  [[nodiscard]] Node* EmplaceRoot(Args&&... args) {
    Node* fresh = MakeNode(std::forward<Args>(args)...);
    ReleaseTree();
    root = fresh;
    current = fresh;
    count = 1;
    return fresh;
  }
  ///@}

  ///@{
  /// Adds a new node holding a copy of `value` (or `value` moved) as the
  /// left (right) child of `node`, and makes it `current`; `count` rises by
  /// one. Returns false, changing nothing, when `node` is none or already has
  /// that child. Throws, with the container unchanged, what allocating the
  /// node or making the value throws, and std::length_error when `count`
  /// already holds its type's maximum. `node` must belong to this
  /// container's tree: a debug check climbs a bounded way up from it and
  /// aborts when it reaches another tree's root (ExpectInThisTree).
  [[nodiscard]] bool InsertLeft(Node* node, const T& value) {
    return EmplaceLeft(node, value) != nullptr;
  }
  [[nodiscard]] bool InsertLeft(Node* node, T&& value) {
    return EmplaceLeft(node, std::move(value)) != nullptr;
  }
  [[nodiscard]] bool InsertRight(Node* node, const T& value) {
    return EmplaceRight(node, value) != nullptr;
  }
  [[nodiscard]] bool InsertRight(Node* node, T&& value) {
    return EmplaceRight(node, std::move(value)) != nullptr;
  }
  ///@}
  ///@{
  /// As InsertLeft (InsertRight), with the value constructed in place from
  /// `args`. Returns the new node, or none (constructing nothing) on the
  /// same refusals.
  template <typename... Args>
  [[nodiscard]] Node* EmplaceLeft(Node* node, Args&&... args) {
    return Emplace(node, &Node::left, std::forward<Args>(args)...);
  }
  template <typename... Args>
  [[nodiscard]] Node* EmplaceRight(Node* node, Args&&... args) {
    return Emplace(node, &Node::right, std::forward<Args>(args)...);
  }
  ///@}

  ///@{
  /// Navigation reads; `node` must not be none (a debug check; a release
  /// build answers none). A const node gives const nodes.
  Node* Parent(Node* node) const noexcept {
    detail::Expects(node != nullptr, "Parent of no node");
    return node == nullptr ? nullptr : node->parent;
  }
  const Node* Parent(const Node* node) const noexcept {
    detail::Expects(node != nullptr, "Parent of no node");
    return node == nullptr ? nullptr : node->parent;
  }
  Node* LeftChild(Node* node) const noexcept {
    detail::Expects(node != nullptr, "LeftChild of no node");
    return node == nullptr ? nullptr : node->left;
  }
  const Node* LeftChild(const Node* node) const noexcept {
    detail::Expects(node != nullptr, "LeftChild of no node");
    return node == nullptr ? nullptr : node->left;
  }
  Node* RightChild(Node* node) const noexcept {
    detail::Expects(node != nullptr, "RightChild of no node");
    return node == nullptr ? nullptr : node->right;
  }
  const Node* RightChild(const Node* node) const noexcept {
    detail::Expects(node != nullptr, "RightChild of no node");
    return node == nullptr ? nullptr : node->right;
  }
  ///@}

  /// Releases `node` and its whole subtree: left subtree before right, each
  /// child unlinked from its parent and released after its own subtree.
  /// Clears the one link of the parent that referred to `node`, lowers
  /// `count` by the subtree's size and leaves `current` on the former parent
  /// (none when `node` was the root). Handles into the subtree dangle after.
  /// Returns true; none is removed as a no-op. Returns false, changing
  /// nothing, for a node that is neither `root` nor has a parent. `node` must
  /// belong to this container's tree: a debug check climbs a bounded way up
  /// from it first (as for an insertion), and one after the release aborts
  /// when `count` has fallen below zero, or to zero with a root left (which
  /// also sees some nodes deeper than that climb). To remove the node a walk
  /// stands on, use erase. Constant stack, no allocation.
  [[nodiscard]] bool Remove(Node* node) noexcept {
    if (node == nullptr) return true;
    Node* const parent = node->parent;
    if (parent != nullptr) ExpectInThisTree(node, "Remove or Extract of a node outside this tree");
    if (!detail::UnlinkSubtree(node, &root)) return false;
    UpdateSummaries(parent);
    ReleaseSubtree(node);
    ExpectCountLeft(count, "Remove of a node that was not of this tree");
    current = parent;
    return true;
  }

  /// Releases `node` alone and keeps the in-order sequence of the others: its
  /// one child takes its place, or, with two children, its in-order
  /// successor is relinked into its place. Values are never copied or moved,
  /// so every other handle stays valid. `count` falls by one, `current`
  /// moves to the former parent (to the new root when `node` was the root,
  /// none when the tree is left empty), and the summaries on the changed
  /// path are kept. Returns false, changing nothing, for none and for a node
  /// that is neither `root` nor has a parent; `node` must belong to this
  /// container's tree (Remove's debug checks). O(depth), no allocation.
  [[nodiscard]] bool RemoveOne(Node* node) noexcept {
    if (node == nullptr || (node != root && node->parent == nullptr)) return false;
    ExpectInThisTree(node, "RemoveOne of a node outside this tree");
    Node* const parent = node->parent;
    detail::ReportUnlinkOne<Summary>(detail::UnlinkOne(node, &root));
    FreeNode(node);
    --count;
    ExpectCountLeft(count, "RemoveOne of a node that was not of this tree");
    current = parent != nullptr ? parent : root;
    return true;
  }

  /// A deep copy of `node`'s subtree as a container of its own: `root` and
  /// `current` the copy of `node`, `count` the subtree's size, no lists, the
  /// allocator this container's select_on_container_copy_construction().
  /// None gives an empty container. Throws what allocating or copying a
  /// value throws, leaking nothing; this container is never changed.
  [[nodiscard]] BinaryTree CopySubtree(const Node* node) const {
    BinaryTree copy(AllocTraits::select_on_container_copy_construction(get_allocator()));
    if (node != nullptr) copy.CopyNodesFrom<false>(node, node);
    return copy;
  }

  /// Cuts `node`'s subtree out and returns it as a container of its own,
  /// with this container's allocator: its `root` and `current` are `node`,
  /// its `count` the subtree's size, and `node` has no parent. This
  /// container's `count` falls by that size, the parent's link to `node` is
  /// cleared and `current` moves to the former parent (none when `node` was
  /// the root). None, or a node that is neither `root` nor has a parent,
  /// gives an empty container and changes nothing. Every handle into the
  /// subtree stays valid and now belongs to the returned container. Costs a
  /// walk of the subtree (its size); with a policy that counts the nodes
  /// (OrderStatistics, or a Summaries<...> with it) the size is read from the summary instead, and
  /// the summaries above are recomputed: O(depth). No allocation. Remove's debug checks run: the
  /// bounded climb before, the count check after that walk.
  [[nodiscard]] BinaryTree Extract(Node* node) noexcept {
    BinaryTree cut(get_allocator());
    if (node == nullptr) return cut;
    Node* const parent = node->parent;
    if (parent != nullptr) ExpectInThisTree(node, "Remove or Extract of a node outside this tree");
    if (!detail::UnlinkSubtree(node, &root)) return cut;
    UpdateSummaries(parent);
    const std::int32_t size = SizeOfCut(node);
    ExpectCountLeft(count - size, "Extract of a node that was not of this tree");
    count -= size;
    current = parent;
    cut.root = node;
    cut.current = node;
    cut.count = size;
    return cut;
  }

  ///@{
  /// Makes `other`'s whole tree `node`'s left (right) subtree: `count` rises
  /// by `other.count` and `current` becomes the attached root; `other` is
  /// left with no tree (`root` and `current` none, `count` 0) and keeps its
  /// lists. Handles into the attached tree stay valid and now belong to this
  /// container. Returns false, changing neither container, when `node` is
  /// none or already has that child, `other` holds no tree or is this
  /// container, the allocators are unequal, or the sum would overflow
  /// `count`. O(1), no allocation; with a summary policy O(depth), for the
  /// summaries above `node`. `node` must belong to this container's
  /// tree: a node of `other` would make a cycle, which a debug check finds by
  /// climbing from `node` to its top (O(its depth), the one check that climbs
  /// all the way); that climb aborts on a node of any other tree too.
  [[nodiscard]] bool AttachLeft(Node* node, BinaryTree&& other) noexcept {
    return Attach(node, &Node::left, other);
  }
  [[nodiscard]] bool AttachRight(Node* node, BinaryTree&& other) noexcept {
    return Attach(node, &Node::right, other);
  }
  ///@}

  ///@{
  /// RotateLeft: `node`'s right child takes `node`'s place (in the same slot
  /// of `node`'s parent, or as `root`), `node` becomes its left child, and
  /// its former left subtree becomes `node`'s right subtree. RotateRight is
  /// the mirror image. The in-order sequence, `count`, `current` and every
  /// handle stay as they were. Returns false, changing nothing, when `node`
  /// is none, lacks that child, or is neither `root` nor has a parent. O(1).
  /// `node` must belong to this container's tree (the insertions' debug
  /// check).
  [[nodiscard]] bool RotateLeft(Node* node) noexcept {
    return Rotate(node, &Node::right, &Node::left);
  }
  [[nodiscard]] bool RotateRight(Node* node) noexcept {
    return Rotate(node, &Node::left, &Node::right);
  }
  ///@}

  /// A node from this container's allocator, its value made from `args`, not
  /// linked and not counted: for trees linked by hand. Link it and raise
  /// `count`, or give it back with DeleteNode.
  template <typename... Args>
  Node* NewNode(Args&&... args) {
    return MakeNode(std::forward<Args>(args)...);
  }
  /// Releases one node from NewNode (or of this tree, already unlinked),
  /// ignoring its links. None is allowed.
  void DeleteNode(Node* node) noexcept {
    if (node != nullptr) FreeNode(node);
  }

  /// Checks the invariants above with a walk of the whole tree: `root` has
  /// no parent, each child's parent link names its parent, `count` equals
  /// the nodes reached, `current` is none or one of them; with a summary
  /// policy, each node's summary equals Summarize of it (summary_type's
  /// ==). Meant for tests and fuzzing; the container itself never calls it. Stops as soon as it has
  /// seen more nodes than `count`, so it ends even on a cycle (the count of
  /// nodes seen is compared before it rises, so a `count` at its type's
  /// maximum cannot overflow it).
  bool Verify() const noexcept {
    return CheckInvariants([](const auto&...) noexcept {});
  }
  /// As Verify(), and when it is false, writes to `why` one line naming the
  /// first broken invariant found and the node it was found at, e.g.
  /// "left child 0x... of node 0x... has parent 0x...". Writes nothing when
  /// true. Throws only what writing to `why` throws.
  bool Verify(std::ostream& why) const {
    return CheckInvariants([&why](const auto&... parts) { (why << ... << parts) << '\n'; });
  }

  /// Brings the summaries of `node` and of its ancestors up to date after
  /// `node->value` was changed in place, or its children linked by hand:
  /// the upkeep of summary.h from `node`, which stops at the first ancestor
  /// whose summary comes out unchanged. None is a no-op, and so is every
  /// call on a tree without a summary policy. `node` must belong to this
  /// container's tree. O(depth) at most, no allocation.
  void Refresh(Node* node) noexcept {
    if (node != nullptr) ExpectInThisTree(node, "Refresh of a node outside this tree");
    UpdateSummaries(node);
  }

  // ----- The standard containers' basics -----------------------------------
  /// Whether there is no tree (`root` none); O(1).
  bool empty() const noexcept { return root == nullptr; }
  /// `count`, the nodes of the tree, as a size_type; O(1).
  size_type size() const noexcept { return static_cast<size_type>(count); }
  /// Releases every node as Remove(root) does (children before parents),
  /// leaving `root` and `current` none and `count` 0; the lists stay.
  /// Constant stack, no allocation.
  void clear() noexcept { ReleaseTree(); }

  // ----- Removal while walking ---------------------------------------------
  /// Removes the node a PreOrder, InOrder or PostOrder iterator over this
  /// tree's nodes is on, with its subtree, exactly as Remove does (`count`,
  /// `current` on the former parent, the release order), and returns the
  /// iterator of the same walk on the next node outside the removed subtree
  /// (the walk's end if there is none). Other iterators into the removed
  /// subtree become invalid. The end is a debug check; a node that is
  /// neither `root` nor has a parent is too, and in a release build is
  /// refused: nothing changes and the end comes back; a node of another
  /// tree is Remove's bounded debug check, with a message of its own.
  /// Finding the next node climbs as the walk's own steps would after the
  /// subtree, so a walk that erases as it goes costs O(1) a node, amortised;
  /// one erase costs up to the node's depth (a deep leaf whose ancestors
  /// have no later subtree), besides the release.
  template <typename Steps>
  [[nodiscard]] TreeIterator<Node, Steps> erase(TreeIterator<Node, Steps> position) noexcept {
    static_assert(std::is_same_v<Steps, detail::PreOrderSteps> ||
                      std::is_same_v<Steps, detail::InOrderSteps> ||
                      std::is_same_v<Steps, detail::PostOrderSteps>,
                  "erase takes an iterator of PreOrder, InOrder or PostOrder");
    Node* const node = position.node_;
    detail::Expects(node != nullptr, "erase of a walk's end");
    if (node == nullptr) return position;
    detail::Expects(node == root || node->parent != nullptr,
                    "erase of a node that is neither root nor has a parent");
    if (node != root && node->parent == nullptr) return TreeIterator<Node, Steps>();
    ExpectInThisTree(node, "erase of a node outside this tree");
    Node* const top = position.top_;
    // Found before the removal: it lies outside the subtree, so it lives on.
    Node* const next = Steps::SkipSubtree(node, top);
    static_cast<void>(Remove(node));  // cannot refuse: `node` is root or has a parent
    return TreeIterator<Node, Steps>(next, top);
  }

  ///@{
  /// `current`, `count` and the lists take no part in == (only the shape
  /// and the values do).
  Node* current = nullptr;  ///< not owned
  Node* root = nullptr;     ///< owned, with every node below it
  std::int32_t count = 0;
  LinkedList* auxList1 = nullptr;  ///< owned
  LinkedList* auxList2 = nullptr;  ///< owned
  LinkedList* auxList3 = nullptr;  ///< owned
                                   ///@}

 private:
  /// The allocator constructs the node; one whose construct passes itself on
  /// (std::pmr::polymorphic_allocator, std::scoped_allocator_adaptor) reaches
  /// the value too, through TreeNode's allocator-extended constructor.
  template <typename... Args>
  Node* MakeNode(Args&&... args) {
    Node* node = NodeTraits::allocate(allocator_, 1);
    detail::UndoingOnThrow(
        [&] {
          NodeTraits::construct(allocator_, node, std::in_place, std::forward<Args>(args)...);
        },
        [&] { NodeTraits::deallocate(allocator_, node, 1); });
    return node;
  }

  void FreeNode(Node* node) noexcept {
    NodeTraits::destroy(allocator_, node);
    NodeTraits::deallocate(allocator_, node, 1);
  }

  template <typename... Args>
  Node* Emplace(Node* node, Node* Node::*slot, Args&&... args) {
    if (node == nullptr || node->*slot != nullptr) return nullptr;
    detail::Expects(node == root || node->parent != nullptr,
                    "insertion below a node that is neither root nor has a parent");
    ExpectInThisTree(node, "insertion below a node outside this tree");
    if (count == std::numeric_limits<std::int32_t>::max()) {
      detail::ThrowLengthError("binary_tree: count would overflow");
    }
    Node* child = MakeNode(std::forward<Args>(args)...);
    detail::LinkChild(node, slot, child);
    ++count;
    current = child;
    UpdateSummaries(node);
    return child;
  }

  bool Attach(Node* node, Node* Node::*slot, BinaryTree& other) noexcept {
    if (node == nullptr || node->*slot != nullptr || other.root == nullptr || &other == this) {
      return false;
    }
    if (!(allocator_ == other.allocator_)) return false;
    if (other.count > std::numeric_limits<std::int32_t>::max() - count) return false;
    detail::Expects(node == root || node->parent != nullptr,
                    "Attach below a node that is neither root nor has a parent");
    ExpectGraftable(node, other.root);
    Node* const top = other.root;
    detail::LinkChild(node, slot, top);
    UpdateSummaries(node);
    count += other.count;
    current = top;
    other.root = nullptr;
    other.current = nullptr;
    other.count = 0;
    return true;
  }

  // ----- The debug checks of removal and grafting, and Verify's walk --------
  /// After Remove or Extract has measured what it takes away, `left` is the
  /// count that remains: below zero, or zero with a root still there, means
  /// the node was of some other tree. O(1).
  void ExpectCountLeft(std::int32_t left, const char* message) const noexcept {
    detail::Expects(left >= 0 && (root == nullptr || left > 0), message);
  }

  /// A graft below a node of the tree being grafted would make that tree a
  /// subtree of itself: a cycle. The climb to the top of `node`'s tree costs
  /// its depth; grafting is rare in loops, and a cycle is the worst silent
  /// result, so this one check climbs all the way whenever the checks are on,
  /// and so also sees any node of another tree.
  void ExpectGraftable(const Node* node, const Node* grafted) const noexcept {
    if constexpr (detail::kAssertions) {
      const Node* top = node;
      while (top->parent != nullptr) top = top->parent;
      detail::Expects(top != grafted,
                      "Attach below a node of the tree being attached (that would make a cycle)");
      detail::Expects(top == root, "Attach below a node outside this tree");
    } else {
      (void)node;
      (void)grafted;
    }
  }

  /// Verify's one walk of the whole tree. On the first broken invariant it
  /// calls `report` with the parts of a line describing it (text, numbers,
  /// node addresses as const void*) and returns false. Stops as soon as it
  /// has seen more nodes than `count`, so it ends even on a cycle. The walker
  /// climbs a parent link only from a node already visited, and that link was
  /// checked when the parent was visited, so the walk never trusts a link it
  /// has not checked, and the first break in pre-order is the one reported.
  template <typename Report>
  bool CheckInvariants(Report report) const {
    auto at = [](const Node* node) { return static_cast<const void*>(node); };
    if (root == nullptr) {
      if (count != 0) return report("count is ", count, " but there is no root"), false;
      if (current != nullptr) {
        return report("current ", at(current), " is set but there is no root"), false;
      }
      return true;
    }
    if (root->parent != nullptr) {
      return report("root ", at(root), " has parent ", at(root->parent), " (a root has none)"),
             false;
    }
    if (count <= 0) return report("count is ", count, " but there is a root ", at(root)), false;
    auto child_of = [&](const char* side, const Node* child, const Node* node) {
      if (child->parent == nullptr) {
        report(side, " child ", at(child), " of node ", at(node), " has no parent");
      } else {
        report(side, " child ", at(child), " of node ", at(node), " has parent ",
               at(child->parent));
      }
      return false;
    };
    bool current_seen = current == nullptr;
    bool linked = true;
    std::int32_t seen = 0;
    detail::PreOrderVisit(static_cast<const Node*>(root), [&](const Node& node) {
      // Compared before it rises, so a `count` at its type's maximum cannot
      // overflow `seen`.
      if (seen == count) {
        report("more nodes reachable from root than count ", count, " (node ", at(&node),
               " is one too many)");
        return linked = false;
      }
      ++seen;
      if (&node == current) current_seen = true;
      // The parent links cannot tell a child held in both slots: it names
      // its parent either way.
      if (node.left != nullptr && node.left == node.right) {
        report("node ", at(&node), " has ", at(node.left), " as both its left and right child");
        return linked = false;
      }
      if (node.left != nullptr && node.left->parent != &node) {
        return linked = child_of("left", node.left, &node);
      }
      if (node.right != nullptr && node.right->parent != &node) {
        return linked = child_of("right", node.right, &node);
      }
      if constexpr (kSummaries) {
        static_assert(detail::kComparable<Summary>,
                      "Verify compares each summary with a fresh one: Summary::summary_type "
                      "needs an operator== (see summary.h)");
        if constexpr (detail::kComparable<Summary>) {
          if (!bool(node.summary == detail::SummaryOf<Summary>(node))) {
            report("summary of node ", at(&node),
                   " is not Summarize of its value and its children's summaries");
            return linked = false;
          }
        }
      }
      return true;
    });
    if (!linked) return false;
    if (seen != count) {
      return report("count is ", count, " but ", seen, " nodes are reachable from root ", at(root)),
             false;
    }
    if (!current_seen) {
      return report("current ", at(current), " is not a node of the tree"), false;
    }
    return true;
  }

  /// Whether `node` belongs to this container's tree, by a climb towards its
  /// top: reaching a node with no parent that is not `root` aborts with
  /// `message`. The climb stops after detail::kMembershipClimb links, so the
  /// check is O(1) and loops of the operations stay linear; a node deeper
  /// than that below another tree's root passes unseen. With
  /// BINARY_TREE_DEEP_ASSERTIONS it climbs all the way (the node's depth).
  void ExpectInThisTree(const Node* node, const char* message) const noexcept {
    if constexpr (detail::kAssertions) {
      const Node* top = node;
      for (int links = 0; top->parent != nullptr; ++links) {
        if (!detail::kDeepAssertions && links == detail::kMembershipClimb) return;
        top = top->parent;
      }
      detail::Expects(top == root, message);
    } else {
      (void)node;
      (void)message;
    }
  }

  bool Rotate(Node* node, Node* Node::*up, Node* Node::*down) noexcept {
    if (node == nullptr || node->*up == nullptr) return false;
    if (node != root && node->parent == nullptr) return false;
    ExpectInThisTree(node, "rotation of a node outside this tree");
    detail::Rotate(node, up, down, &root);
    UpdateSummaries(node);
    return true;
  }

  // ----- Summaries: each a no-op without a policy ---------------------------
  /// After a change of links or of a value whose lowest changed node is
  /// `lowest` (none: nothing): the one upkeep of summary.h.
  static void UpdateSummaries(Node* lowest) noexcept {
    if constexpr (kSummaries) {
      detail::UpdateSummariesFrom<Summary>(lowest);
    } else {
      (void)lowest;
    }
  }
  /// The nodes of a subtree Extract cuts out: read from its summary when the
  /// policy counts them, otherwise walked.
  static std::int32_t SizeOfCut(const Node* top) noexcept {
    if constexpr (detail::HasPart<Summary, OrderStatistics>) {
      return detail::CountOf(top);
    } else {
      return detail::CountNodes(top);
    }
  }

  /// Releases a subtree already unlinked from its parent, in post-order,
  /// counting each node out. The whole tree (`root` already none) winks out
  /// where releasing its nodes would have no effect (detail/wink_out.h).
  void ReleaseSubtree(Node* top) noexcept {
    if (root == nullptr && detail::MayWinkOut<Node>(allocator_)) {
      count = 0;
      return;
    }
    detail::DisposeSubtree(top, [this](Node* node) {
      FreeNode(node);
      --count;
    });
  }

  /// Copies (or, with kMoveValues, moves the values of) the other's tree
  /// into this empty container, with `current` mapped.
  template <bool kMoveValues = false, typename Source>
  void CopyTreeFrom(Source& other) {
    if (other.root == nullptr) return;
    if constexpr (kMoveValues) {
      CopyNodesFrom<true>(other.root, other.current);
    } else {
      CopyNodesFrom<false>(static_cast<const Node*>(other.root), other.current);
    }
  }

  /// Builds, into this empty container, a copy of the subtree below `top`
  /// and puts `current` on the copy of `mark`. After a throw the partial
  /// copy is already released and this container is still empty.
  template <bool kMoveValues, typename SourceNode>
  void CopyNodesFrom(SourceNode* top, const Node* mark) {
    std::int32_t made = 0;
    const detail::Clone<Node> copy = detail::CloneSubtree<detail::kWayBackSize, Node>(
        top, mark,
        [this, &made](SourceNode& from) {
          Node* node = nullptr;
          if constexpr (kMoveValues) {
            node = MakeNode(std::move_if_noexcept(from.value));
          } else {
            node = MakeNode(from.value);
          }
          ++made;
          return node;
        },
        [this](Node* node) { FreeNode(node); });
    root = copy.top;
    current = copy.image;
    count = made;
    // Computed, not copied: a summary's copy may throw, and the whole tree
    // is linked by now, so one pass bottom-up costs O(n).
    if constexpr (kSummaries) detail::ResummarizeSubtree<Summary>(root);
  }

  void CopyListsFrom(const BinaryTree& other) {
    auxList1 = CopyList(other.auxList1);
    auxList2 = CopyList(other.auxList2);
    auxList3 = CopyList(other.auxList3);
  }
  static LinkedList* CopyList(const LinkedList* list) {
    return list == nullptr ? nullptr : new LinkedList(*list);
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

  void ReleaseAll() noexcept {
    ReleaseTree();
    ReleaseList(auxList1);
    ReleaseList(auxList2);
    ReleaseList(auxList3);
  }

  static void ReleaseList(LinkedList*& list) noexcept {
    delete list;
    list = nullptr;
  }

  void TakeTreeFrom(BinaryTree& other) noexcept {
    current = std::exchange(other.current, nullptr);
    root = std::exchange(other.root, nullptr);
    count = std::exchange(other.count, 0);
  }
  void TakeListsFrom(BinaryTree& other) noexcept {
    auxList1 = std::exchange(other.auxList1, nullptr);
    auxList2 = std::exchange(other.auxList2, nullptr);
    auxList3 = std::exchange(other.auxList3, nullptr);
  }
  void TakeFrom(BinaryTree& other) noexcept {
    TakeTreeFrom(other);
    TakeListsFrom(other);
  }

  /// An empty allocator takes no space.
  [[no_unique_address]] NodeAllocator allocator_;
};

///@{
/// Equal when both are empty or both have the same shape with equal values
/// (T's ==) at every position; `current`, `count`, the lists and the
/// allocators take no part. One walk of both trees side by side, constant
/// stack.
template <typename T, typename A, typename S>
bool operator==(const BinaryTree<T, A, S>& a, const BinaryTree<T, A, S>& b) {
  using Node = typename BinaryTree<T, A, S>::Node;
  return detail::SameSubtrees(
      static_cast<const Node*>(a.root), static_cast<const Node*>(b.root),
      [](const Node& x, const Node& y) { return bool(x.value == y.value); });
}
template <typename T, typename A, typename S>
bool operator!=(const BinaryTree<T, A, S>& a, const BinaryTree<T, A, S>& b) {
  return !(a == b);
}
///@}

/// Removes every maximal subtree whose top satisfies `pred`, called as
/// pred(const TreeNode<T>&): the nodes are tested in pre-order, and the
/// nodes below a removed top are not tested. Each removal is Remove's (so
/// `current` ends on the former parent of the last top removed, and is
/// unchanged when nothing is). Returns the number of nodes removed, as
/// std::erase_if does for the standard containers (and found, like it, by
/// argument-dependent lookup). Constant stack, no allocation; a throw from
/// `pred` leaves the removals made so far.
template <typename T, typename A, typename S, typename Predicate>
typename BinaryTree<T, A, S>::size_type erase_if(BinaryTree<T, A, S>& tree, Predicate pred) {
  const std::int32_t before = tree.count;
  const auto walk = PreOrder(tree);
  for (auto it = walk.begin(); it != walk.end();) {
    if (pred(std::as_const(*it))) {
      it = tree.erase(it);
    } else {
      ++it;
    }
  }
  return static_cast<typename BinaryTree<T, A, S>::size_type>(before - tree.count);
}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_BINARY_TREE_H_
