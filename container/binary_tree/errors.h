/// @file
/// The library's exception types: FormatError, which Read throws
/// (serialize.h). They are outside the mode namespace of detail/config.h, so
/// each is one type in every build mode: a unit built with NDEBUG throws what
/// a unit built without it catches. Only units with exceptions can throw or
/// catch them, so this header needs exceptions, and their inline code is the
/// same in every unit that has it.
#ifndef BINARY_TREE_ERRORS_H_
#define BINARY_TREE_ERRORS_H_

#include <cstdint>
#include <stdexcept>
#include <string>

#include "binary_tree/detail/config.h"

#if !BINARY_TREE_EXCEPTIONS_ON
#error "errors.h holds the exceptions the library throws: it needs exceptions"
#endif

namespace binary_tree {

/// What Read found wrong with its input, and where: offset() counts bytes from
/// where Read began reading. what() names the fault and repeats the offset.
class FormatError : public std::runtime_error {
 public:
  /// The fault, named in what(), found at byte `offset` of the input.
  FormatError(const std::string& fault, std::uint64_t offset)
      : std::runtime_error("binary_tree: " + fault + " (at byte " + std::to_string(offset) + ")"),
        offset_(offset) {}

  /// The offset of the fault, in bytes from where Read began.
  std::uint64_t offset() const noexcept { return offset_; }

 private:
  std::uint64_t offset_;
};

}  // namespace binary_tree

#endif  // BINARY_TREE_ERRORS_H_
