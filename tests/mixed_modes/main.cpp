// `mixed_modes checked` runs the checked translation unit's scenario, which
// must abort with the check's message; `mixed_modes unchecked` the other's,
// which must carry the insertion out. Each unit keeps its own behaviour
// whichever of them the linker meets first.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "modes.h"

namespace {

// The check aborts after writing its message; the test looks for the
// message, and CTest would take the abort itself for a crash.
extern "C" void EndQuietly(int /*signal*/) { std::_Exit(0); }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "checked") == 0) {
    std::signal(SIGABRT, EndQuietly);
    const int below = mixed_modes::CheckedInsertBelowAnOrphan();
    std::printf("checked: the insertion went ahead (%d below the orphan)\n", below);
    return 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "unchecked") == 0) {
    const int below = mixed_modes::UncheckedInsertBelowAnOrphan();
    std::printf("unchecked: %d below the orphan\n", below);
    return below == 1 ? 0 : 1;
  }
  std::fprintf(stderr, "usage: mixed_modes checked|unchecked\n");
  return 2;
}
