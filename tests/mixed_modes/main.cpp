// `mixed_modes checked` runs the checked translation unit's scenario, which
// must abort with the check's message; `mixed_modes unchecked` the other's,
// which must carry the insertion out. Each unit keeps its own behaviour
// whichever of them the linker meets first. `mixed_modes catch` has each
// unit catch the FormatError the other's Read throws, and `mixed_modes
// identity` compares the units' types: one exception type and one record of
// each kind for both modes, a container of each mode of its own.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <typeinfo>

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
  if (argc == 2 && std::strcmp(argv[1], "catch") == 0) {
    const int by_checked = mixed_modes::CheckedCatchFormatError(mixed_modes::UncheckedReadNotATree);
    const int by_unchecked =
        mixed_modes::UncheckedCatchFormatError(mixed_modes::CheckedReadNotATree);
    const int text_by_checked =
        mixed_modes::CheckedCatchTextFormatError(mixed_modes::UncheckedReadNotAText);
    const int text_by_unchecked =
        mixed_modes::UncheckedCatchTextFormatError(mixed_modes::CheckedReadNotAText);
    std::printf("caught: %d by the checked unit, %d by the unchecked one\n", by_checked,
                by_unchecked);
    std::printf("text caught: %d by the checked unit, %d by the unchecked one\n", text_by_checked,
                text_by_unchecked);
    return by_checked == 1 && by_unchecked == 1 && text_by_checked == 1 && text_by_unchecked == 1
               ? 0
               : 1;
  }
  if (argc == 2 && std::strcmp(argv[1], "identity") == 0) {
    using mixed_modes::Type;
    struct Row {
      const char* name;
      Type type;
      bool shared;
    };
    int wrong = 0;
    for (const Row row :
         {Row{"FormatError", Type::kFormatError, true},
          Row{"TextFormatError", Type::kTextFormatError, true},
          Row{"TreeNode<int>", Type::kTreeNode, true}, Row{"ListEntry", Type::kListEntry, true},
          Row{"SummaryNode<int, OrderStatistics>", Type::kSummaryNode, true},
          Row{"NoSummary", Type::kNoSummary, true},
          Row{"OrderStatistics", Type::kOrderStatistics, true},
          Row{"Heights", Type::kHeights, true},
          Row{"Summaries<OrderStatistics, Heights>", Type::kSummaries, true},
          Row{"Visit", Type::kVisit, true}, Row{"TraverseEvent", Type::kTraverseEvent, true},
          Row{"DrawOptions", Type::kDrawOptions, true},
          Row{"BinaryTree<int>", Type::kBinaryTree, false}}) {
      const std::type_info& checked = mixed_modes::CheckedType(row.type);
      const std::type_info& unchecked = mixed_modes::UncheckedType(row.type);
      const bool shared = checked == unchecked;
      std::printf("%s: %s (%s, %s)\n", row.name, shared ? "one type" : "a type per mode",
                  checked.name(), unchecked.name());
      if (shared != row.shared) ++wrong;
    }
    return wrong == 0 ? 0 : 1;
  }
  std::fprintf(stderr, "usage: mixed_modes checked|unchecked|catch|identity\n");
  return 2;
}
