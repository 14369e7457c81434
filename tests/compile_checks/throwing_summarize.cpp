// A summary policy whose Summarize may throw must not compile: with
// THROWING_SUMMARIZE=1 the build fails on the container's static_assert,
// with 0 the same program builds with the noexcept policy.
#include <binary_tree/binary_tree.h>

#include <memory>

namespace {

struct Sum {
  using summary_type = long;
#if THROWING_SUMMARIZE
  static long Summarize(const int& value, const long* left, const long* right){
#else
  static long Summarize(const int& value, const long* left, const long* right) noexcept {
#endif
      return value + (left != nullptr ? *left : 0) + (right != nullptr ? *right : 0);
}
};  // namespace

}  // namespace

int main() {
  binary_tree::BinaryTree<int, std::allocator<int>, Sum> tree;
  const bool made = tree.CreateRoot(1);
  return made && tree.root->summary == 1 ? 0 : 1;
}
