// Allocators for tests: a Ledger that hands out and takes back blocks and keeps the books on
// them, a stateful CountingAllocator over it with chosen propagation traits, and a pmr resource.
#ifndef TESTS_TEST_ALLOCATORS_H_
#define TESTS_TEST_ALLOCATORS_H_

#include <binary_tree/pmr.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory_resource>
#include <new>
#include <type_traits>
#include <vector>

namespace test_allocators {

// The books of one allocator identity: blocks live and made, releases that do not match what was
// handed out, the order of releases, and a failure injected at the k-th allocation. Blocks come
// from the aligned form of operator new, which the allocation hook does not replace, so it sees
// none of them. Each block carries a header naming its ledger and size, so a release through the
// wrong allocator, or with the wrong size, is caught.
class Ledger {
 public:
  Ledger() = default;
  // Allocators refer to a ledger by address.
  Ledger(const Ledger&) = delete;
  Ledger& operator=(const Ledger&) = delete;
  ~Ledger() = default;

  std::int64_t Live() const noexcept { return live_; }
  std::int64_t Made() const noexcept { return made_; }
  // Releases here of a block that another ledger handed out, or with a size other than the one
  // allocated.
  std::int64_t Strays() const noexcept { return strays_; }

  // The allocation after the next `k` successful ones throws std::bad_alloc, once.
  void FailAfter(std::int64_t k) noexcept { fail_countdown_ = k; }
  void NeverFail() noexcept { fail_countdown_ = -1; }
  bool FailureArmed() const noexcept { return fail_countdown_ >= 0; }

  // The blocks released so far, in order (the first kRecordCapacity of them). Allocates the
  // vector with the global operator new.
  std::vector<const void*> Released() const {
    const std::size_t kept = recorded_ < kRecordCapacity ? recorded_ : kRecordCapacity;
    return std::vector<const void*>(record_.begin(), record_.begin() + kept);
  }

  void* Allocate(std::size_t bytes, std::size_t alignment) {
    if (fail_countdown_ == 0) {
      fail_countdown_ = -1;
      throw std::bad_alloc();
    }
    if (fail_countdown_ > 0) --fail_countdown_;
    // The header sits right below the block, the block at a multiple of its alignment.
    const std::size_t align = alignment < alignof(Header) ? alignof(Header) : alignment;
    const std::size_t offset = RoundUp(sizeof(Header), align);
    void* raw = ::operator new(offset + bytes, std::align_val_t(align));
    void* block = static_cast<std::byte*>(raw) + offset;
    ::new (static_cast<Header*>(block) - 1) Header{this, bytes, raw, align};
    ++live_;
    ++made_;
    return block;
  }

  void Release(void* block, std::size_t bytes) noexcept {
    Header* header = static_cast<Header*>(block) - 1;
    if (header->owner != this || header->bytes != bytes) ++strays_;
    --header->owner->live_;
    if (recorded_ < kRecordCapacity) record_[recorded_] = block;
    ++recorded_;
    ::operator delete(header->raw, std::align_val_t(header->align));
  }

  // Where a CountingAllocator whose policy asks for fresh copies sends the copy of a container.
  Ledger* copies_to = this;

 private:
  struct alignas(std::max_align_t) Header {
    Ledger* owner;
    std::size_t bytes;
    void* raw;  // what operator new gave
    std::size_t align;
  };
  static constexpr std::size_t RoundUp(std::size_t n, std::size_t align) noexcept {
    return (n + align - 1) / align * align;
  }
  static constexpr std::size_t kRecordCapacity = 256;

  std::int64_t live_ = 0;
  std::int64_t made_ = 0;
  std::int64_t strays_ = 0;
  std::int64_t fail_countdown_ = -1;  // negative: never fail
  std::array<const void*, kRecordCapacity> record_{};
  std::size_t recorded_ = 0;
};

// The propagation traits of a CountingAllocator, and whether the copy of a container gets an
// allocator on the ledger's `copies_to` rather than the same one.
template <bool kCopyAssignment, bool kMoveAssignment, bool kSwap, bool kFreshCopies>
struct Propagation {
  static constexpr bool copy_assignment = kCopyAssignment;
  static constexpr bool move_assignment = kMoveAssignment;
  static constexpr bool swap = kSwap;
  static constexpr bool fresh_copies = kFreshCopies;
};
using PropagateAll = Propagation<true, true, true, false>;
using PropagateNone = Propagation<false, false, false, false>;
// As std::pmr::polymorphic_allocator: nothing propagates and a copy goes elsewhere.
using FreshCopies = Propagation<false, false, false, true>;
// As std::allocator's traits, though stateful: only move assignment propagates.
using PropagateOnMove = Propagation<false, true, false, false>;

// A stateful allocator on a Ledger; instances compare equal when they share the ledger.
template <typename T, typename Policy>
class CountingAllocator {
 public:
  using value_type = T;
  using propagate_on_container_copy_assignment = std::bool_constant<Policy::copy_assignment>;
  using propagate_on_container_move_assignment = std::bool_constant<Policy::move_assignment>;
  using propagate_on_container_swap = std::bool_constant<Policy::swap>;
  using is_always_equal = std::false_type;

  explicit CountingAllocator(Ledger& ledger) noexcept : ledger_(&ledger) {}
  template <typename U>
  CountingAllocator(const CountingAllocator<U, Policy>& other) noexcept  // NOLINT: a rebind
      : ledger_(&other.ledger()) {}

  // T may itself be a pointer (a walk's queue of nodes).
  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);  // NOLINT(bugprone-sizeof-expression)
    return static_cast<T*>(ledger_->Allocate(bytes, alignof(T)));
  }
  void deallocate(T* block, std::size_t n) noexcept {
    ledger_->Release(block, n * sizeof(T));  // NOLINT(bugprone-sizeof-expression)
  }

  CountingAllocator select_on_container_copy_construction() const noexcept {
    return Policy::fresh_copies ? CountingAllocator(*ledger_->copies_to) : *this;
  }

  Ledger& ledger() const noexcept { return *ledger_; }

  template <typename U>
  friend bool operator==(const CountingAllocator& a,
                         const CountingAllocator<U, Policy>& b) noexcept {
    return &a.ledger() == &b.ledger();
  }
  template <typename U>
  friend bool operator!=(const CountingAllocator& a,
                         const CountingAllocator<U, Policy>& b) noexcept {
    return !(a == b);
  }

 private:
  Ledger* ledger_;
};

// A memory resource on a Ledger, equal only to itself.
class CountingResource : public std::pmr::memory_resource {
 public:
  Ledger ledger;

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    return ledger.Allocate(bytes, alignment);
  }
  void do_deallocate(void* block, std::size_t bytes, std::size_t /*alignment*/) override {
    ledger.Release(block, bytes);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
};

}  // namespace test_allocators

#endif  // TESTS_TEST_ALLOCATORS_H_
