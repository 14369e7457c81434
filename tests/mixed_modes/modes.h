// The two translation units of the mixed-mode program, as main sees them.
#ifndef TESTS_MIXED_MODES_MODES_H_
#define TESTS_MIXED_MODES_MODES_H_

#include <typeinfo>

namespace mixed_modes {

// The number of nodes the orphan has below it after the insertion (1 when
// it went ahead); a checked build aborts instead.
int CheckedInsertBelowAnOrphan();
int UncheckedInsertBelowAnOrphan();

// Read of bytes that are not a saved tree, in the unit's own mode: throws
// the FormatError Read throws.
void CheckedReadNotATree();
void UncheckedReadNotATree();

// 1 when `read` throws what the unit's `catch (const binary_tree::FormatError&)`
// takes, at the offset of the fault; 0 when that clause misses it.
int CheckedCatchFormatError(void (*read)());
int UncheckedCatchFormatError(void (*read)());

// ReadText of text that is not a tree, in the unit's own mode: throws a
// TextFormatError.
void CheckedReadNotAText();
void UncheckedReadNotAText();
// 1 when `read` throws what the unit's `catch (const
// binary_tree::TextFormatError&)` takes, at line 1, column 1.
int CheckedCatchTextFormatError(void (*read)());
int UncheckedCatchTextFormatError(void (*read)());

// The library types whose identity the program compares between the units:
// the exception types, the records, the policies and the plain options and
// enumerations have one in every mode, the container one per mode.
enum class Type {
  kFormatError,
  kTextFormatError,
  kTreeNode,
  kListEntry,
  kSummaryNode,
  kNoSummary,
  kOrderStatistics,
  kHeights,
  kSummaries,
  kVisit,
  kTraverseEvent,
  kDrawOptions,
  kBinaryTree
};
const std::type_info& CheckedType(Type type);
const std::type_info& UncheckedType(Type type);

}  // namespace mixed_modes

#endif  // TESTS_MIXED_MODES_MODES_H_
