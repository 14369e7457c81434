#include "alloc_hook.h"

#include <cassert>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kRecordCapacity = 1 << 20;

std::int64_t live = 0;
std::int64_t made = 0;
std::int64_t fail_countdown = -1;  // negative: never fail

bool recording = false;
std::size_t recorded = 0;
const void* record[kRecordCapacity];

void* Allocate(std::size_t size) {
  if (fail_countdown == 0) {
    fail_countdown = -1;
    throw std::bad_alloc();
  }
  if (fail_countdown > 0) --fail_countdown;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  ++live;
  ++made;
  return p;
}

void Release(void* p) noexcept {
  if (p == nullptr) return;
  --live;
  if (recording) {
    if (recorded < kRecordCapacity) record[recorded] = p;
    ++recorded;
  }
  std::free(p);
}

}  // namespace

namespace alloc_hook {

std::int64_t Live() noexcept { return live; }
std::int64_t Made() noexcept { return made; }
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
  const bool was_recording = recording;
  recording = false;  // the vector's own allocation is not of interest
  const std::size_t kept = recorded < kRecordCapacity ? recorded : kRecordCapacity;
  std::vector<const void*> result(record, record + kept);
  recording = was_recording;
  return result;
}

std::size_t ReleaseRecorder::Count() const noexcept { return recorded; }

}  // namespace alloc_hook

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
