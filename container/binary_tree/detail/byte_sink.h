// The byte sink of every writer that hands its output to a stream buffer
// (Write in serialize.h, WriteDot in dot.h): bytes gather in a block of its
// own and go to the buffer a block at a time. Hazard: the buffer sees the
// bytes only at a Flush() or when the block fills.
#ifndef BINARY_TREE_DETAIL_BYTE_SINK_H_
#define BINARY_TREE_DETAIL_BYTE_SINK_H_

#include <cstddef>
#include <cstring>
#include <streambuf>

#include "binary_tree/detail/config.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {

// Owns its block of kBlock bytes, not the stream buffer. Once the buffer
// has taken less than it was offered, or has thrown, the sink has failed
// for good: everything further is dropped and the buffer is offered
// nothing more.
template <std::size_t kBlock>
class ByteSink {
 public:
  explicit ByteSink(std::streambuf* target) noexcept : target_(target) {}
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;
  ~ByteSink() = default;

  void Put(const void* bytes, std::size_t size) {
    const auto* from = static_cast<const char*>(bytes);
    if (size <= kBlock - used_) {  // the common case: room in the block
      std::memcpy(block_ + used_, from, size);
      used_ += size;
      return;
    }
    while (size > 0 && !failed_) {
      if (used_ == kBlock) Flush();
      std::size_t chunk = kBlock - used_;
      if (chunk > size) chunk = size;
      std::memcpy(block_ + used_, from, chunk);
      used_ += chunk;
      from += chunk;
      size -= chunk;
    }
  }
  void Put(const char* text) { Put(text, std::strlen(text)); }
  void PutByte(unsigned char byte) {
    if (used_ == kBlock) Flush();
    if (!failed_) block_[used_++] = static_cast<char>(byte);
  }

  // Hands what is gathered to the buffer; false once it has refused any.
  // A buffer that throws counts as refusing: the caller may swallow the
  // exception, and the buffer must then be offered nothing more.
  bool Flush() {
    if (!failed_ && used_ > 0) {
      const auto size = static_cast<std::streamsize>(used_);
      failed_ = true;
      failed_ = target_->sputn(block_, size) != size;
    }
    used_ = 0;
    return !failed_;
  }

  bool failed() const noexcept { return failed_; }

 private:
  std::streambuf* target_;  // not owned
  char block_[kBlock];
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_BYTE_SINK_H_
