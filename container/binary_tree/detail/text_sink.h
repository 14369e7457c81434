// The emitter under every text writer (text.h, level_order_text.h, draw.h,
// json.h): the block sink their text goes through, each value's label, and
// the rules of a formatted output function. Writing needs no exceptions: with
// them, a stream buffer or label that throws sets badbit; without them
// nothing is caught.
#ifndef BINARY_TREE_DETAIL_TEXT_SINK_H_
#define BINARY_TREE_DETAIL_TEXT_SINK_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <limits>
#include <ostream>
#include <streambuf>
#include <string>
#include <type_traits>

#include "binary_tree/detail/byte_sink.h"
#include "binary_tree/detail/config.h"
#include "binary_tree/detail/exceptions.h"
#include "binary_tree/detail/labels.h"
#include "binary_tree/detail/stream_state.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {
namespace text {

// Bytes on their way to a stream buffer through the one byte sink
// (byte_sink.h), up to a limit: once `limit` bytes have been offered, the
// rest is dropped and cut() turns true. failed() turns true for good once
// the buffer takes less than it was given, or throws.
class TextSink {
 public:
  explicit TextSink(std::streambuf* to,
                    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max()) noexcept
      : bytes_(to), room_(limit) {}
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;
  ~TextSink() = default;

  void Write(const char* text, std::size_t size) {
    if (size > room_) {
      size = static_cast<std::size_t>(room_);
      cut_ = true;
    }
    room_ -= size;
    bytes_.Put(text, size);
  }
  void Write(const char* text) { Write(text, std::strlen(text)); }
  void Write(const std::string& text) { Write(text.data(), text.size()); }
  void Put(char c) {
    if (room_ == 0) {
      cut_ = true;
      return;
    }
    --room_;
    bytes_.PutByte(static_cast<unsigned char>(c));
  }

  // Whatever the limit says, `text` goes out (the `...` after a cut).
  void WriteBeyondLimit(const char* text) {
    room_ = std::strlen(text);
    Write(text);
  }

  bool Flush() { return bytes_.Flush(); }
  bool failed() const noexcept { return bytes_.failed(); }
  bool cut() const noexcept { return cut_; }
  // Whether writing on is of no use.
  bool stopped() const noexcept { return failed() || cut_; }

 private:
  ByteSink<1024> bytes_;
  std::uint64_t room_;
  bool cut_ = false;
};

// A stream buffer that gathers what is written to it in a string, so one
// label at a time can be measured or escaped. Owns the string.
class LabelBuffer : public std::streambuf {
 public:
  std::string& text() noexcept { return text_; }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) text_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    text_.append(text, static_cast<std::size_t>(n));
    return n;
  }

 private:
  std::string text_;
};

// Each value's text, written by `label` on a stream of its own (classic
// locale, default flags, precision and fill, restored for every value). The default label's
// numbers and strings skip the stream. Owns the stream and its buffer;
// holds the label function.
template <typename Label>
class Labels {
  static constexpr bool kDefault = std::is_same_v<Label, DefaultLabel>;

 public:
  explicit Labels(Label& label) : label_(label), stream_(&buffer_) {
    stream_.imbue(std::locale::classic());
    defaults_.copyfmt(stream_);
  }

  // The text of `value`, or none when the label function failed the stream.
  template <typename T>
  const std::string* Of(const T& value) {
    std::string& text = buffer_.text();
    text.clear();
    if constexpr (kDefault && kIsNumber<T>) {
      char digits[kNumberChars];
      text.append(digits, NumberChars(digits, value));
      return &text;
    } else if constexpr (kDefault && std::is_same_v<T, std::string>) {
      AppendQuoted(text, value);
      return &text;
    } else {
      stream_.clear();
      stream_.flags(defaults_.flags());
      stream_.precision(defaults_.precision());
      stream_.fill(defaults_.fill());
      stream_.width(0);
      label_(static_cast<std::ostream&>(stream_), value);
      if (!stream_) return nullptr;
      return &text;
    }
  }

  // Writes the text of `value` to `sink`; false when the label function
  // failed the stream.
  template <typename T>
  bool Put(TextSink& sink, const T& value) {
    if constexpr (kDefault && kIsNumber<T>) {
      char digits[kNumberChars];
      sink.Write(digits, static_cast<std::size_t>(NumberChars(digits, value) - digits));
      return true;
    } else {
      const std::string* const text = Of(value);
      if (text == nullptr) return false;
      sink.Write(*text);
      return true;
    }
  }

 private:
  Label& label_;  // not owned
  LabelBuffer buffer_;
  std::ostream stream_;
  std::ios defaults_{nullptr};
};

// Refuses, where a writer is called without a label function, a T that the
// default label cannot show.
template <typename T>
constexpr void RequireDefaultLabel() {
  static_assert(kHasDefaultLabel<T>,
                "the text forms show a value by its operator<<, and T has none: pass a label "
                "function, label(std::ostream& text, const T& value) { text << ...; }");
}

using format::SetStateQuietly;

// Runs `write(sink)` for `out` as a formatted output function does: nothing
// unless `out` is good, then failbit when a label failed (write returns
// false) and badbit when the stream buffer refused output. An exception from
// the stream buffer or a label sets badbit and is thrown again only when
// out.exceptions() includes badbit. Like the standard inserters, it ends
// with out.width(0); a width set before it pads the whole form (to the left
// unless std::left is set), which is then written at once.
template <typename Write>
std::ostream& WriteTextForm(std::ostream& out, std::uint64_t limit, Write&& write) {
  const std::ostream::sentry ready(out);
  if (!ready) return out;
  const std::streamsize width = out.width();
  out.width(0);
  std::ios::iostate state = std::ios::goodbit;
  // The form, and `...` after it when the limit cut it; false when a label
  // failed.
  const auto form = [&](TextSink& sink) {
    const bool labels_ok = write(sink);
    if (labels_ok && sink.cut()) sink.WriteBeyondLimit("...");
    return labels_ok;
  };
  HandlingThrow(
      [&] {
        if (width > 0) {
          // Gathered first, since the padding goes before it.
          LabelBuffer gathered;
          TextSink sink(&gathered, limit);
          const bool labels_ok = form(sink);
          sink.Flush();
          if (!labels_ok) {
            state |= std::ios::failbit;
            return;
          }
          const std::string& text = gathered.text();
          const auto size = static_cast<std::streamsize>(text.size());
          const std::string padding(size < width ? static_cast<std::size_t>(width - size) : 0,
                                    out.fill());
          const bool left = (out.flags() & std::ios::adjustfield) == std::ios::left;
          TextSink to(out.rdbuf());
          if (!left) to.Write(padding);
          to.Write(text);
          if (left) to.Write(padding);
          if (!to.Flush()) state |= std::ios::badbit;
          return;
        }
        TextSink sink(out.rdbuf(), limit);
        const bool labels_ok = form(sink);
        if (!sink.Flush()) state |= std::ios::badbit;
        if (!labels_ok) state |= std::ios::failbit;
      },
      [&] {
        SetStateQuietly(out, std::ios::badbit);
        if ((out.exceptions() & std::ios::badbit) != 0) RethrowCurrent();
      });
  if (state != std::ios::goodbit) out.setstate(state);
  return out;
}

}  // namespace text
}  // namespace detail
BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_DETAIL_TEXT_SINK_H_
