// The scenarios with the debug checks on, whatever the build's NDEBUG.
#include "scenario.h"

int mixed_modes::CheckedInsertBelowAnOrphan() { return InsertBelowAnOrphan(); }
void mixed_modes::CheckedReadNotATree() { ReadNotATree(); }
int mixed_modes::CheckedCatchFormatError(void (*read)()) { return CatchFormatError(read); }
void mixed_modes::CheckedReadNotAText() { ReadNotAText(); }
int mixed_modes::CheckedCatchTextFormatError(void (*read)()) { return CatchTextFormatError(read); }
const std::type_info& mixed_modes::CheckedType(Type type) { return TypeOf(type); }
