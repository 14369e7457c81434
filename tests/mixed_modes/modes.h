// The two translation units of the mixed-mode program, as main sees them.
#ifndef TESTS_MIXED_MODES_MODES_H_
#define TESTS_MIXED_MODES_MODES_H_

namespace mixed_modes {

// The number of nodes the orphan has below it after the insertion (1 when
// it went ahead); a checked build aborts instead.
int CheckedInsertBelowAnOrphan();
int UncheckedInsertBelowAnOrphan();

}  // namespace mixed_modes

#endif  // TESTS_MIXED_MODES_MODES_H_
