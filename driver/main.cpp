// The console program: builds a one-node tree holding 10 and releases it
// again. It reads no input and writes no output.
#include <binary_tree/binary_tree.h>

#include <cstdint>

int main(int /*argc*/, char* /*argv*/[], char* /*envp*/[]) {
  binary_tree::BinaryTree<std::int32_t> obj;
  std::int32_t i = 10;
  // The result is not looked at: CreateRoot refuses nothing, and the driver reports nothing.
  static_cast<void>(obj.CreateRoot(i));
  return 0;
}
