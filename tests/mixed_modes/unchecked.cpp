// The scenario with the debug checks off, whatever the build's NDEBUG.
#include "scenario.h"

int mixed_modes::UncheckedInsertBelowAnOrphan() { return InsertBelowAnOrphan(); }
