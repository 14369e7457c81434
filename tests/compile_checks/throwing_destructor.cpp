// A container of values whose destructor may throw must not compile: with
// THROWING_DESTRUCTOR=1 the build fails on the container's static_assert,
// with 0 the same program builds, so the failure comes from that check alone.
#include <binary_tree/binary_tree.h>

namespace {

struct Value {
  Value() = default;
  Value(const Value&) = default;
  Value& operator=(const Value&) = default;
  ~Value() noexcept(THROWING_DESTRUCTOR == 0) {}  // NOLINT(modernize-use-equals-default)
};

}  // namespace

int main() {
  binary_tree::BinaryTree<Value> tree;
  return tree.CreateRoot(Value{}) && tree.count == 1 ? 0 : 1;
}
