// The scenario with the debug checks on, whatever the build's NDEBUG.
#include "scenario.h"

int mixed_modes::CheckedInsertBelowAnOrphan() { return InsertBelowAnOrphan(); }
