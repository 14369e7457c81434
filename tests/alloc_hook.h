// A counting allocation hook for the test binary: it replaces the global
// operator new and delete, counts live allocations, records the order of
// releases on request, and can make the k-th allocation from now fail.
#ifndef TESTS_ALLOC_HOOK_H_
#define TESTS_ALLOC_HOOK_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace alloc_hook {

// Allocations made through operator new and not yet released.
std::int64_t Live() noexcept;

// Allocations made since the program started (failed ones not counted).
std::int64_t Made() noexcept;

// The bytes those allocations asked for, in all.
std::int64_t BytesMade() noexcept;

// Makes the allocation after the next `k` succeed ones throw
// std::bad_alloc: FailAfter(0) fails the very next one. One failure only;
// afterwards allocations succeed again.
void FailAfter(std::int64_t k) noexcept;
void NeverFail() noexcept;

// True when an armed failure has not been reached yet.
bool FailureArmed() noexcept;

// While a ReleaseRecorder lives, every release through operator delete is
// appended, in order, to a fixed buffer (recording must not allocate). At
// most one recorder lives at a time.
class ReleaseRecorder {
 public:
  ReleaseRecorder() noexcept;
  ReleaseRecorder(const ReleaseRecorder&) = delete;
  ReleaseRecorder& operator=(const ReleaseRecorder&) = delete;
  ~ReleaseRecorder();

  // The addresses released so far; call it after the releases of interest,
  // since building the vector allocates.
  std::vector<const void*> Released() const;

  // Releases beyond the buffer's capacity are counted but not kept.
  std::size_t Count() const noexcept;
};

}  // namespace alloc_hook

#endif  // TESTS_ALLOC_HOOK_H_
