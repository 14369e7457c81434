// Coverage builds only (tests/CMakeLists.txt adds this unit when the flags
// ask for clang's profiles): a death test's child ends in std::abort, which
// writes no profile, so every check that aborts would count as never run and
// its message as never built. On SIGABRT the profile is written first; then
// the signal ends the process as before, and the death test sees the same
// death.
#include <csignal>

extern "C" int __llvm_profile_write_file(void);

namespace {

extern "C" void WriteProfileThenAbort(int signal) {
  __llvm_profile_write_file();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

const bool kInstalled = [] {
  std::signal(SIGABRT, WriteProfileThenAbort);
  return true;
}();

}  // namespace
