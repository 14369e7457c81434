// Every operation whose result reports a refusal or carries the work is
// [[nodiscard]]. With DISCARD=k (1 to 23) the k-th statement below drops its
// result, which -Werror=unused-result must refuse; with DISCARD=0 every
// result is used and the program builds with -Wall -Wextra -Wpedantic
// -Werror. The program is only compiled, never run.
#include <binary_tree/balance.h>
#include <binary_tree/binary_tree.h>
#include <binary_tree/serialize.h>

#include <istream>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

bool UseEveryResult() {
  using Tree = binary_tree::BinaryTree<int>;
  const int kValue = 0;
  Tree tree;
  Tree other;
  std::stringstream in;
  const std::allocator<int> allocator;
  auto reader = [](std::istream&) -> std::optional<int> { return 0; };
  bool ok = true;
#if DISCARD == 1  // CreateRoot(const T&)
  tree.CreateRoot(kValue);
#else
  ok = tree.CreateRoot(kValue) && ok;
#endif
#if DISCARD == 2  // CreateRoot(T&&)
  tree.CreateRoot(1);
#else
  ok = tree.CreateRoot(1) && ok;
#endif
#if DISCARD == 3  // EmplaceRoot
  tree.EmplaceRoot(1);
#else
  ok = tree.EmplaceRoot(1) != nullptr && ok;
#endif
#if DISCARD == 4  // InsertLeft(const T&)
  tree.InsertLeft(tree.root, kValue);
#else
  ok = tree.InsertLeft(tree.root, kValue) && ok;
#endif
#if DISCARD == 5  // InsertLeft(T&&)
  tree.InsertLeft(tree.root, 2);
#else
  ok = tree.InsertLeft(tree.root, 2) && ok;
#endif
#if DISCARD == 6  // InsertRight(const T&)
  tree.InsertRight(tree.root, kValue);
#else
  ok = tree.InsertRight(tree.root, kValue) && ok;
#endif
#if DISCARD == 7  // InsertRight(T&&)
  tree.InsertRight(tree.root, 3);
#else
  ok = tree.InsertRight(tree.root, 3) && ok;
#endif
#if DISCARD == 8  // EmplaceLeft
  tree.EmplaceLeft(tree.root, 4);
#else
  ok = tree.EmplaceLeft(tree.root, 4) != nullptr && ok;
#endif
#if DISCARD == 9  // EmplaceRight
  tree.EmplaceRight(tree.root, 5);
#else
  ok = tree.EmplaceRight(tree.root, 5) != nullptr && ok;
#endif
#if DISCARD == 10  // Remove
  tree.Remove(tree.root->left);
#else
  ok = tree.Remove(tree.root->left) && ok;
#endif
#if DISCARD == 11  // AttachLeft
  tree.AttachLeft(tree.root, std::move(other));
#else
  ok = tree.AttachLeft(tree.root, std::move(other)) && ok;
#endif
#if DISCARD == 12  // AttachRight
  tree.AttachRight(tree.root, std::move(other));
#else
  ok = tree.AttachRight(tree.root, std::move(other)) && ok;
#endif
#if DISCARD == 13  // RotateLeft
  tree.RotateLeft(tree.root);
#else
  ok = tree.RotateLeft(tree.root) && ok;
#endif
#if DISCARD == 14  // RotateRight
  tree.RotateRight(tree.root);
#else
  ok = tree.RotateRight(tree.root) && ok;
#endif
#if DISCARD == 15  // Extract
  tree.Extract(tree.root->left);
#else
  ok = tree.Extract(tree.root->left).count >= 0 && ok;
#endif
#if DISCARD == 16  // erase
  tree.erase(PostOrder(tree).begin());
#else
  ok = tree.erase(PostOrder(tree).begin()) != PostOrder(tree).end() && ok;
#endif
#if DISCARD == 17  // CopySubtree
  tree.CopySubtree(tree.root);
#else
  ok = tree.CopySubtree(tree.root) == tree && ok;
#endif
#if DISCARD == 18  // Read<T>(in)
  binary_tree::Read<int>(in);
#else
  ok = binary_tree::Read<int>(in).empty() && ok;
#endif
#if DISCARD == 19  // Read<T, A>(in, allocator)
  binary_tree::Read<int, std::allocator<int>>(in, allocator);
#else
  ok = binary_tree::Read<int, std::allocator<int>>(in, allocator).empty() && ok;
#endif
#if DISCARD == 20  // Read<T>(in, reader)
  binary_tree::Read<int>(in, reader);
#else
  ok = binary_tree::Read<int>(in, reader).empty() && ok;
#endif
#if DISCARD == 21  // Read<T, A>(in, allocator, reader)
  binary_tree::Read<int>(in, allocator, reader);
#else
  ok = binary_tree::Read<int>(in, allocator, reader).empty() && ok;
#endif
#if DISCARD == 22  // RemoveOne(node)
  tree.RemoveOne(tree.root);
#else
  ok = tree.RemoveOne(tree.root) && ok;
#endif
  using Counted = binary_tree::BinaryTree<int, std::allocator<int>, binary_tree::OrderStatistics>;
  Counted counted;
#if DISCARD == 23  // Split(tree, k)
  binary_tree::Split(counted, 0);
#else
  ok = binary_tree::Split(counted, 0).empty() && ok;
#endif
  return ok;
}

int main() { return UseEveryResult() ? 0 : 1; }
