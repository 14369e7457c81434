// The three ways the benchmarks allocate: std::allocator on the default heap,
// and std::pmr::monotonic_buffer_resource and unsynchronized_pool_resource,
// both drawing on an arena whose pages are touched once for the whole run.
#ifndef BENCH_ALLOCATION_H_
#define BENCH_ALLOCATION_H_

#include <binary_tree/pmr.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>

namespace bench {

// The default heap keeps its pages mapped between iterations (TuneHeap), so
// a timed region there pays no page fault; the resources get the same from
// these buffers, kept for the whole run, grown on demand and touched when
// they grow. Gives at least `bytes` of buffer `slot`: slot 0 for the
// containers an iteration builds, slot 1 for copies made from them while
// those live on.
inline std::pmr::monotonic_buffer_resource Arena(std::size_t bytes, int slot = 0) {
  static std::unique_ptr<std::byte[]> buffers[2];
  static std::size_t sizes[2] = {0, 0};
  std::unique_ptr<std::byte[]>& buffer = buffers[slot];
  std::size_t& size = sizes[slot];
  if (bytes > size) {
    buffer.reset();
    buffer.reset(new std::byte[bytes]);
    std::memset(buffer.get(), 0, bytes);
    size = bytes;
  }
  return {buffer.get(), size, std::pmr::new_delete_resource()};
}

// The arena for `containers` containers of `n` elements at once: room for
// 64 bytes a node covers the tree's 32, the sets' 40 and the pool's
// rounding up to its block sizes and chunk growth.
inline std::size_t ArenaBytes(std::int32_t n, int containers) {
  return static_cast<std::size_t>(n) * 64 * static_cast<std::size_t>(containers) + (1 << 20);
}

// One setup is made per iteration, before its containers, and dies after
// them, outside the timed regions: building a resource again forgets what
// the last iteration left in it.
struct DefaultHeap {
  static constexpr const char* kName = "std";
  template <typename T>
  using Allocator = std::allocator<T>;
  explicit DefaultHeap(std::size_t /*bytes*/, int /*slot*/ = 0) {}
  template <typename T>
  Allocator<T> Get() const {
    return {};
  }
};

struct Monotonic {
  static constexpr const char* kName = "mono";
  template <typename T>
  using Allocator = std::pmr::polymorphic_allocator<T>;
  explicit Monotonic(std::size_t bytes, int slot = 0) : resource(Arena(bytes, slot)) {}
  template <typename T>
  Allocator<T> Get() {
    return &resource;
  }
  std::pmr::monotonic_buffer_resource resource;
};

// The pool's chunks come from a monotonic resource on the arena: giving them
// back at the end of an iteration costs nothing, and the next iteration's
// pool starts empty again.
struct Pool {
  static constexpr const char* kName = "pool";
  template <typename T>
  using Allocator = std::pmr::polymorphic_allocator<T>;
  explicit Pool(std::size_t bytes, int slot = 0)
      : upstream(Arena(bytes, slot)), resource(&upstream) {}
  template <typename T>
  Allocator<T> Get() {
    return &resource;
  }
  std::pmr::monotonic_buffer_resource upstream;
  std::pmr::unsynchronized_pool_resource resource;
};

}  // namespace bench

#endif  // BENCH_ALLOCATION_H_
