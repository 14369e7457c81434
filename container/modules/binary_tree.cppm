// The module `binary_tree`: `import binary_tree;` gives the names of the
// chief header <binary_tree/binary_tree.h> (the container, the records, the
// walks, navigation, the Euler tour, the measures and summaries). Built from
// the headers themselves (their declarations, exported by name), so it
// behaves as they do in the build mode it was compiled in (NDEBUG,
// BINARY_TREE_ASSERTIONS, exceptions): compile it with the flags of the code
// that imports it. Macros do not pass through a module: the version macros
// are in <binary_tree/version.h>. Build: container/modules/build.sh.
module;

#include <binary_tree/binary_tree.h>

export module binary_tree;

export namespace binary_tree {
// The container and its records.
using binary_tree::BinaryTree;
using binary_tree::LinkedList;
using binary_tree::ListEntry;
using binary_tree::TreeNode;
using binary_tree::erase_if;
using binary_tree::operator==;
using binary_tree::operator!=;
// Summaries.
using binary_tree::NoSummary;
using binary_tree::OrderStatistics;
using binary_tree::Rank;
using binary_tree::Select;
using binary_tree::SummaryNode;
// The measures.
using binary_tree::Depth;
using binary_tree::Height;
using binary_tree::SubtreeSize;
// The walks.
using binary_tree::ConstInOrderWalk;
using binary_tree::ConstLeavesWalk;
using binary_tree::ConstPostOrderWalk;
using binary_tree::ConstPreOrderWalk;
using binary_tree::ForEach;
using binary_tree::InOrder;
using binary_tree::InOrderWalk;
using binary_tree::Leaves;
using binary_tree::LeavesWalk;
using binary_tree::LevelOrder;
using binary_tree::LevelOrderWalk;
using binary_tree::PostOrder;
using binary_tree::PostOrderWalk;
using binary_tree::PreOrder;
using binary_tree::PreOrderWalk;
using binary_tree::TreeIterator;
using binary_tree::TreeWalk;
using binary_tree::Visit;
// Navigation and the Euler tour.
using binary_tree::AncestorIterator;
using binary_tree::AncestorRange;
using binary_tree::Ancestors;
using binary_tree::LowestCommonAncestor;
using binary_tree::Next;
using binary_tree::Prev;
using binary_tree::Traverse;
using binary_tree::TraverseEvent;
}  // namespace binary_tree
