// One program, two translation units that use the same tree type with the
// debug checks on (checked.cpp) and off (unchecked.cpp, built with NDEBUG).
// Each runs the same misuse, an insertion below a node that is neither the
// root nor has a parent, which the checks refuse with a message and which
// unchecked code carries out; each reads bytes that are not a tree, and
// catches what the other's binary and text reads throw; each names the
// library's types.
#ifndef TESTS_MIXED_MODES_SCENARIO_H_
#define TESTS_MIXED_MODES_SCENARIO_H_

#include <binary_tree/binary_tree.h>
#include <binary_tree/draw.h>
#include <binary_tree/serialize.h>
#include <binary_tree/text.h>

#include <sstream>
#include <typeinfo>

#include "modes.h"

namespace mixed_modes {
namespace {

// The scenarios themselves, compiled in each translation unit's own mode
// (of internal linkage, so that the units do not share them).
int InsertBelowAnOrphan() {
  binary_tree::BinaryTree<int> tree;
  if (!tree.CreateRoot(0)) return -1;
  binary_tree::TreeNode<int>* const orphan = tree.NewNode(1);
  const bool inserted = tree.InsertLeft(orphan, 2);
  const int below = inserted && orphan->left != nullptr ? 1 : 0;
  // Put right by hand what the unchecked insertion did.
  tree.DeleteNode(orphan->left);
  tree.DeleteNode(orphan);
  tree.count = 1;
  tree.current = tree.root;
  return below;
}

void ReadNotATree() {
  std::istringstream in("not a saved tree");
  const binary_tree::BinaryTree<int> tree = binary_tree::Read<int>(in);
  (void)tree;
}

int CatchFormatError(void (*read)()) {
  try {
    read();
  } catch (const binary_tree::FormatError& error) {
    return error.offset() == 0 ? 1 : 0;  // the first magic byte
  } catch (...) {
    return 0;
  }
  return 0;
}

void ReadNotAText() {
  std::istringstream in("not a tree");
  const binary_tree::BinaryTree<int> tree = binary_tree::ReadText<int>(in);
  (void)tree;
}

int CatchTextFormatError(void (*read)()) {
  try {
    read();
  } catch (const binary_tree::TextFormatError& error) {
    return error.line() == 1 && error.column() == 1 ? 1 : 0;
  } catch (...) {
    return 0;
  }
  return 0;
}

const std::type_info& TypeOf(Type type) {
  using Counted = binary_tree::OrderStatistics;
  switch (type) {
    case Type::kFormatError:
      return typeid(binary_tree::FormatError);
    case Type::kTextFormatError:
      return typeid(binary_tree::TextFormatError);
    case Type::kTreeNode:
      return typeid(binary_tree::TreeNode<int>);
    case Type::kListEntry:
      return typeid(binary_tree::ListEntry);
    case Type::kSummaryNode:
      return typeid(binary_tree::SummaryNode<int, Counted>);
    case Type::kNoSummary:
      return typeid(binary_tree::NoSummary);
    case Type::kOrderStatistics:
      return typeid(Counted);
    case Type::kHeights:
      return typeid(binary_tree::Heights);
    case Type::kSummaries:
      return typeid(binary_tree::Summaries<Counted, binary_tree::Heights>);
    case Type::kVisit:
      return typeid(binary_tree::Visit);
    case Type::kTraverseEvent:
      return typeid(binary_tree::TraverseEvent);
    case Type::kDrawOptions:
      return typeid(binary_tree::DrawOptions);
    case Type::kBinaryTree:
      break;
  }
  return typeid(binary_tree::BinaryTree<int>);
}

}  // namespace
}  // namespace mixed_modes

#endif  // TESTS_MIXED_MODES_SCENARIO_H_
