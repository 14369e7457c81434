// The scenarios built with NDEBUG, so with the debug checks off, as in a
// Release build.
#include "scenario.h"

int mixed_modes::UncheckedInsertBelowAnOrphan() { return InsertBelowAnOrphan(); }
void mixed_modes::UncheckedReadNotATree() { ReadNotATree(); }
int mixed_modes::UncheckedCatchFormatError(void (*read)()) { return CatchFormatError(read); }
void mixed_modes::UncheckedReadNotAText() { ReadNotAText(); }
int mixed_modes::UncheckedCatchTextFormatError(void (*read)()) {
  return CatchTextFormatError(read);
}
const std::type_info& mixed_modes::UncheckedType(Type type) { return TypeOf(type); }
