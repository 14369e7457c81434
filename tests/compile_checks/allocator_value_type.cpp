// A container whose allocator's value_type is not its own must not compile:
// with WRONG_ALLOCATOR=1 the build fails on the container's static_assert,
// with 0 the same program builds with the matching allocator.
#include <binary_tree/binary_tree.h>

#include <memory>

namespace {

#if WRONG_ALLOCATOR
using Allocator = std::allocator<double>;
#else
using Allocator = std::allocator<int>;
#endif

}  // namespace

int main() {
  binary_tree::BinaryTree<int, Allocator> tree;
  return tree.CreateRoot(1) && tree.count == 1 ? 0 : 1;
}
