#include "alloc_hook.h"

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kRecordCapacity = 1 << 20;

// Atomic, so that tests running several threads stay free of data races.
// Failure injection and recording are for one thread at a time.
std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> made{0};
std::atomic<std::int64_t> bytes_made{0};
std::atomic<std::int64_t> fail_countdown{-1};  // negative: never fail

std::atomic<bool> recording{false};
std::size_t recorded = 0;
const void* record[kRecordCapacity];

[[maybe_unused]] void* Allocate(std::size_t size) {
  const std::int64_t countdown = fail_countdown.load(std::memory_order_relaxed);
  if (countdown == 0) {
    fail_countdown.store(-1, std::memory_order_relaxed);
    throw std::bad_alloc();
  }
  if (countdown > 0) fail_countdown.store(countdown - 1, std::memory_order_relaxed);
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  live.fetch_add(1, std::memory_order_relaxed);
  made.fetch_add(1, std::memory_order_relaxed);
  bytes_made.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
  return p;
}

[[maybe_unused]] void Release(void* p) noexcept {
  if (p == nullptr) return;
  live.fetch_sub(1, std::memory_order_relaxed);
  if (recording.load(std::memory_order_relaxed)) {
    if (recorded < kRecordCapacity) record[recorded] = p;
    ++recorded;
  }
  std::free(p);
}

}  // namespace

namespace alloc_hook {

std::int64_t Live() noexcept { return live; }
std::int64_t Made() noexcept { return made; }
std::int64_t BytesMade() noexcept { return bytes_made; }
void FailAfter(std::int64_t k) noexcept { fail_countdown = k; }
void NeverFail() noexcept { fail_countdown = -1; }
bool FailureArmed() noexcept { return fail_countdown >= 0; }

ReleaseRecorder::ReleaseRecorder() noexcept {
  assert(!recording && "one ReleaseRecorder at a time");
  recorded = 0;
  recording = true;
}

ReleaseRecorder::~ReleaseRecorder() { recording = false; }

std::vector<const void*> ReleaseRecorder::Released() const {
  // The vector's own allocation is not of interest.
  const bool was_recording = recording.exchange(false);
  const std::size_t kept = recorded < kRecordCapacity ? recorded : kRecordCapacity;
  std::vector<const void*> result(record, record + kept);
  recording.store(was_recording);
  return result;
}

std::size_t ReleaseRecorder::Count() const noexcept { return recorded; }

}  // namespace alloc_hook

// ThreadSanitizer's runtime defines the global allocation functions itself,
// so a ThreadSanitizer build keeps them: there the counts stay zero, and only
// the tests that do not read them (the thread-safety suite) are run.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ALLOC_HOOK_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define ALLOC_HOOK_UNDER_TSAN 1
#endif

#if !defined(ALLOC_HOOK_UNDER_TSAN)
// The replaced global allocation functions. The array and sized forms
// forward to these, so every path is counted.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
#endif  // !ALLOC_HOOK_UNDER_TSAN
