// What users write instead of the library's loops, as references for the
// benchmarks: plain recursive walks, release, copy and == over the same
// TreeNode records, and a hand-rolled tree of unique_ptr children with its
// own recursive copy, == and destructor. Recursion keeps the way back on the
// thread's stack, so these run only on trees shallow enough for it.
#ifndef BENCH_REFERENCES_H_
#define BENCH_REFERENCES_H_

#include <cstdint>
#include <memory>

namespace bench {
namespace recursive {

template <typename N, typename F>
void PreOrder(N* node, F& f) {
  if (node == nullptr) return;
  f(*node);
  PreOrder(node->left, f);
  PreOrder(node->right, f);
}

template <typename N, typename F>
void InOrder(N* node, F& f) {
  if (node == nullptr) return;
  InOrder(node->left, f);
  f(*node);
  InOrder(node->right, f);
}

template <typename N, typename F>
void PostOrder(N* node, F& f) {
  if (node == nullptr) return;
  PostOrder(node->left, f);
  PostOrder(node->right, f);
  f(*node);
}

// Children before their parent, left subtree before right, as the library
// releases; `free_node` destroys and deallocates one node.
template <typename N, typename Free>
void Release(N* node, Free& free_node) {
  if (node == nullptr) return;
  Release(node->left, free_node);
  Release(node->right, free_node);
  free_node(node);
}

// A copy of the subtree below `from` hung from `parent`; `make` allocates a
// node holding a copy of a value.
template <typename N, typename Make>
N* Copy(const N* from, N* parent, Make& make) {
  N* node = make(from->value);
  node->parent = parent;
  if (from->left != nullptr) node->left = Copy(from->left, node, make);
  if (from->right != nullptr) node->right = Copy(from->right, node, make);
  return node;
}

template <typename N>
bool Same(const N* a, const N* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->value == b->value && Same(a->left, b->left) && Same(a->right, b->right);
}

}  // namespace recursive

// The tree many users write by hand: each node owns its children through
// unique_ptr, so the compiler-made destructor releases the whole tree, by
// recursion as deep as the tree.
namespace hand_rolled {

template <typename T>
struct Node {
  T value;
  std::unique_ptr<Node> left, right;
  Node* parent;
};

template <typename T>
std::unique_ptr<Node<T>> Copy(const Node<T>& from, Node<T>* parent) {
  std::unique_ptr<Node<T>> node(new Node<T>{from.value, nullptr, nullptr, parent});
  if (from.left) node->left = Copy(*from.left, node.get());
  if (from.right) node->right = Copy(*from.right, node.get());
  return node;
}

template <typename T>
bool Same(const Node<T>* a, const Node<T>* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->value == b->value && Same(a->left.get(), b->left.get()) &&
         Same(a->right.get(), b->right.get());
}

}  // namespace hand_rolled
}  // namespace bench

#endif  // BENCH_REFERENCES_H_
