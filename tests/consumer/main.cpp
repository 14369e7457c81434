// A user's program: builds a small tree and walks it in every order, beside
// names, headers and targets of its own that a library could clash with.
// Prints the walks; exits with status 1 when one is not as expected.
#include <binary_tree/binary_tree.h>
#include <binary_tree/traversal.h>
#include <linked_list.h>  // the consumer's, guarded by CONTAINER_LINKED_LIST_H_
#include <traversal.h>    // the consumer's

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

int ConsumerContainer();  // from the consumer's own `container` target

// The consumer's own TreeNode, at global scope.
struct TreeNode {
  int weight = 0;
};

namespace {

template <typename Walk>
std::string Values(const Walk& walk) {
  std::string out;
  for (const auto& node : walk) out += (out.empty() ? "" : " ") + std::to_string(node.value);
  return out;
}

// Grafting, move-only values, copies, comparison and rotation, as a user's
// code would reach them through the package.
bool TreeBuildingWorks() {
  // Bottom-up, as a Huffman code tree is built.
  binary_tree::BinaryTree<int> a;
  binary_tree::BinaryTree<int> b;
  binary_tree::BinaryTree<int> merged;
  const bool grafted = a.CreateRoot(2) && b.CreateRoot(3) && merged.CreateRoot(5) &&
                       merged.AttachLeft(merged.root, std::move(a)) &&
                       merged.AttachRight(merged.root, std::move(b)) && merged.count == 3;

  binary_tree::BinaryTree<std::unique_ptr<int>> owners;
  const bool moved_in = owners.CreateRoot(std::make_unique<int>(7)) &&
                        owners.EmplaceLeft(owners.root, new int(8)) != nullptr &&
                        *owners.root->left->value == 8;

  binary_tree::BinaryTree<int> copy = merged;
  const bool equal_copy = copy == merged;
  const bool rotated = copy.RotateLeft(copy.root) && copy.root->value == 3 &&
                       Values(InOrder(copy)) == Values(InOrder(merged)) && copy != merged &&
                       binary_tree::Height(copy.root) == 2;
  return grafted && moved_in && equal_copy && rotated && merged.Verify() && copy.Verify();
}

}  // namespace

int main() {
  //     1
  //    / \    .
  //   2   3
  //    \      .
  //     4
  binary_tree::BinaryTree<std::int32_t> tree;
  if (!tree.CreateRoot(1) || !tree.InsertLeft(tree.root, 2) || !tree.InsertRight(tree.root, 3) ||
      !tree.InsertRight(tree.LeftChild(tree.root), 4)) {
    return 1;
  }

  const std::string pre = Values(PreOrder(tree));
  const std::string in = Values(InOrder(tree));
  const std::string post = Values(PostOrder(tree));
  const std::string left = Values(PreOrder(tree.LeftChild(tree.root)));
  std::printf("pre-order %s; in-order %s; post-order %s; left subtree %s\n", pre.c_str(),
              in.c_str(), post.c_str(), left.c_str());

  const TreeNode own{5};
  const ConsumerList list{2};
  const bool own_names_intact =
      own.weight == 5 && list.length == 2 && ConsumerTraversal() == 7 && ConsumerContainer() == 3;
  const bool ok = pre == "1 2 4 3" && in == "2 4 1 3" && post == "4 2 3 1" && left == "2 4" &&
                  tree.Verify() && own_names_intact && TreeBuildingWorks();
  return ok ? 0 : 1;
}
