// Stepping from a node, ancestors, the lowest common ancestor, and the Euler
// tour that prints an expression in infix.
#include <binary_tree/binary_tree.h>

#include <cstddef>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>

using binary_tree::TraverseEvent;
using binary_tree::Visit;

int main() {
  binary_tree::BinaryTree<char> tree;
  if (!tree.CreateRoot('*') || !tree.InsertLeft(tree.root, '+') ||
      !tree.InsertRight(tree.root, 'c') || !tree.InsertLeft(tree.root->left, 'a') ||
      !tree.InsertRight(tree.root->left, 'b'))
    return 1;

  auto* a = tree.root->left->left;
  auto* b = tree.root->left->right;
  auto* plus = Next(a);                                   // in order: a + b * c
  auto* top = LowestCommonAncestor(a, tree.root->right);  // the root
  auto last = std::prev(InOrder(tree).end());             // on 'c'
  auto it = PreOrder(tree).iterator_to(tree.root->left);  // on '+'; ++it is on 'a'
  std::cout << "Next(a) " << plus->value << ", Prev(b) " << Prev(b)->value << ", Next(b) "
            << Next(b)->value << ", common " << top->value << ", last " << last->value
            << ", after + " << (++it)->value << '\n';
  std::cout << "above b:";
  for (auto& up : Ancestors(b)) std::cout << ' ' << up.value;  // '+', then the root
  std::cout << '\n';

  std::string text;
  Traverse(std::as_const(tree), [&text](const auto& node, TraverseEvent event, std::size_t) {
    const bool inner = node.left != nullptr || node.right != nullptr;
    if (event == TraverseEvent::kEnter) text += inner ? "(" : std::string(1, node.value);
    if (event == TraverseEvent::kBetween && inner) text += node.value;
    if (event == TraverseEvent::kLeave && inner) text += ")";
    return Visit::kContinue;
  });
  std::cout << text << '\n';
}
