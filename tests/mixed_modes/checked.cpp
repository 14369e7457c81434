// The scenarios with the debug checks on, whatever the build's NDEBUG.
#include "scenario.h"

int mixed_modes::CheckedInsertBelowAnOrphan() { return InsertBelowAnOrphan(); }
void mixed_modes::CheckedReadNotATree() { ReadNotATree(); }
int mixed_modes::CheckedCatchFormatError(void (*read)()) { return CatchFormatError(read); }
const std::type_info& mixed_modes::CheckedType(Type type) { return TypeOf(type); }
