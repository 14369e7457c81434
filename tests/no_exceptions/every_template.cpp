// Every public template of the headers that work without exceptions
// (binary_tree.h and what it brings in: tree_node.h, linked_list.h,
// traversal.h, leaves.h, level_order.h, node_algorithms.h, pmr.h; and the
// writing side of the text forms: text.h, level_order_text.h, draw.h,
// difference.h, and fmt.h where fmt is installed), built
// with -fno-exceptions: the class templates explicitly instantiated, so that
// each member compiles whether this program calls it or not, and every
// function template and member template called, with std::allocator and the
// polymorphic allocator. The noexceptions gate builds it with g++ and with
// clang++ and runs it; it also checks what each call returns, and ends with
// status 1 naming the first result that is wrong.
#include <binary_tree/binary_tree.h>
#include <binary_tree/difference.h>
#include <binary_tree/draw.h>
#include <binary_tree/layout.h>
#include <binary_tree/level_order_text.h>
#include <binary_tree/pmr.h>
#include <binary_tree/text.h>
#if __has_include(<fmt/format.h>)
#ifndef FMT_HEADER_ONLY
// Turns the fmt functions into inline ones, so the program links without the fmt library. It has
// to stand before fmt's headers are read, and the guard leaves a definition from the command line
// alone.
#define FMT_HEADER_ONLY 1
#endif
#include <binary_tree/fmt.h>
#define HAVE_FMT 1
#else
#define HAVE_FMT 0
#endif

#include <cstdint>
#include <cstdio>
#include <memory>
#include <memory_resource>
#include <sstream>
#include <string>
#include <utility>

#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
#error "this program is for builds without exceptions"
#endif

using Tree = binary_tree::BinaryTree<std::string>;
using PmrTree = binary_tree::pmr::BinaryTree<std::int32_t>;
using Node = binary_tree::TreeNode<std::string>;
using PmrNode = binary_tree::TreeNode<std::int32_t>;

template class binary_tree::BinaryTree<std::string>;
template class binary_tree::BinaryTree<std::int32_t, std::pmr::polymorphic_allocator<std::int32_t>>;
// The walks are instantiated over Node and over const Node, since the containers hand out either
// kind according to their own constness.
template class binary_tree::TreeWalk<Node, binary_tree::detail::PreOrderSteps>;
template class binary_tree::TreeWalk<const Node, binary_tree::detail::InOrderSteps>;
template class binary_tree::TreeWalk<Node, binary_tree::detail::PostOrderSteps>;
template class binary_tree::TreeWalk<const Node, binary_tree::detail::LeafSteps>;
template class binary_tree::TreeIterator<Node, binary_tree::detail::PreOrderSteps>;
template class binary_tree::TreeIterator<const Node, binary_tree::detail::LeafSteps>;
template class binary_tree::LevelOrderWalk<Node, std::allocator<std::string>>;
template class binary_tree::LevelOrderWalk<const PmrNode,
                                           std::pmr::polymorphic_allocator<std::int32_t>>;

namespace {

int failures = 0;

void Check(bool condition, const char* what) {
  // The count goes up only when the condition is false, because && stops before it otherwise. With
  // two failures the first sees 0 and prints, the second sees 1 and stays silent, and the count
  // ends at 2.
  if (!condition && failures++ == 0) std::fprintf(stderr, "wrong: %s\n", what);
}

// The forwarding reference takes a temporary walk as well as a named one, and leaves it non-const
// for the loop.
template <typename Walk>
std::string Joined(Walk&& walk) {
  std::string out;
  for (const auto& node : walk) out += node.value;
  return out;
}

// The string tree a(b(d, -), c) with a list, through every way of making
// and finding nodes.
void Strings() {
  Tree tree;
  Check(tree.CreateRoot(std::string("x")), "CreateRoot");
  // The arguments go to std::string's constructor of a count and a character, giving "a". The
  // count is still 1 because the root "x" made above is gone.
  Node* const root = tree.EmplaceRoot(1, 'a');
  Check(root != nullptr && tree.count == 1, "EmplaceRoot replaces the tree");
  const std::string b = "b";
  Check(tree.InsertLeft(root, b), "InsertLeft of a copy");
  Check(tree.InsertRight(root, std::string("c")), "InsertRight of a moved value");
  Check(tree.EmplaceLeft(tree.LeftChild(root), "d") != nullptr, "EmplaceLeft");
  // The new node is c's right child, so the walks below see five nodes: a(b(d, -), c(-, e)).
  Check(tree.EmplaceRight(tree.RightChild(root), std::size_t{1}, 'e') != nullptr, "EmplaceRight");
  Check(tree.Parent(tree.LeftChild(root)) == root, "Parent");
  tree.auxList1 = new binary_tree::LinkedList;
  tree.auxList1->Prepend(7);

  const Tree& view = tree;
  // The walk functions are called without their namespace, so this also shows that
  // argument-dependent lookup finds them through the tree or the node pointer.
  Check(Joined(PreOrder(tree)) == "abdce" && Joined(PreOrder(view)) == "abdce", "PreOrder");
  Check(Joined(InOrder(tree)) == "dbace" && Joined(InOrder(view.root)) == "dbace", "InOrder");
  Check(Joined(PostOrder(root)) == "dbeca" && Joined(PostOrder(view)) == "dbeca", "PostOrder");
  Check(Joined(LevelOrder(tree)) == "abcde" && Joined(LevelOrder(view)) == "abcde", "LevelOrder");
  Check(Joined(LevelOrder(root)) == "abcde" && Joined(LevelOrder(view.root)) == "abcde",
        "LevelOrder of a node");
  // The allocator is for char, not for the tree's value type, so the walk has to rebind it to what
  // its queue stores.
  Check(Joined(LevelOrder(view, std::allocator<char>())) == "abcde",
        "LevelOrder with an allocator");
  Check(Joined(Leaves(tree)) == "de" && Joined(Leaves(view.root)) == "de", "Leaves");
  std::string visited;
  ForEach(PreOrder(view), [&](const Node& node) { visited += node.value; });
  Check(visited == "abdce", "ForEach");
  Check(SubtreeSize(view.root) == 5 && Height(view.root) == 2 &&
            Depth(view.LeftChild(view.LeftChild(view.root))) == 2,
        "SubtreeSize, Height, Depth");

  Tree copy(view);
  Check(copy == view && !(copy != view) && copy.auxList1->head->item == 7, "copy and ==");
  Tree part = view.CopySubtree(view.root->left);
  Check(part.count == 2 && part.Verify(), "CopySubtree");
  // Cutting at c takes e along: 5 nodes become 2 in cut and 3 (a, b, d) in copy. The steps that
  // follow depend on this shape and must keep their order.
  Tree cut = copy.Extract(copy.root->right);
  Check(cut.count == 2 && copy.count == 3, "Extract");
  // The graft hangs c and e under d, whose left side is free, so 3 + 2 = 5. Removing c just below
  // takes both off again, and part (b over d) then goes on d's right for 5 once more.
  Check(copy.AttachLeft(copy.root->left->left, std::move(cut)) && copy.count == 5, "AttachLeft");
  Check(copy.Remove(copy.root->left->left->left) && copy.count == 3, "Remove");
  Check(copy.AttachRight(copy.root->left->left, std::move(part)) && copy.count == 5, "AttachRight");
  // At this point a has only a left child, so the right rotation must come first. It makes b the
  // root, and the second call reads copy.root anew and turns a back to the top.
  Check(copy.RotateRight(copy.root) && copy.RotateLeft(copy.root) && copy.Verify(), "rotations");
  auto walk = PostOrder(copy);
  // Post-order begins at the deepest leaf, the d that came with part, so exactly one node goes and
  // 4 remain.
  auto first = copy.erase(walk.begin());
  Check(first != walk.end() && copy.count == 4, "erase");
  // Only two nodes hold "b", yet 3 are erased: the upper b takes its whole subtree with it,
  // including the d between them. Just a is left.
  Check(erase_if(copy, [](const Node& node) { return node.value == "b"; }) == 3, "erase_if");
  std::ostringstream why;
  Check(copy.Verify(why) && why.str().empty(), "Verify with a reason");

  Tree moved(std::move(copy));
  Tree assigned;
  assigned = view;
  assigned = std::move(moved);
  // By now copy has been moved from and assigned holds the single node a. The swap gives a back to
  // copy, and the check below that assigned is empty proves that the move left its source empty.
  swap(assigned, copy);
  // This node is linked into no tree, so it has to be given back by hand to the tree that made it.
  Node* spare = tree.NewNode("spare");
  tree.DeleteNode(spare);
  tree.clear();
  Check(tree.empty() && copy.Verify() && assigned.empty(), "moves, swap, clear");
}

// A pmr tree: the nodes and the walk's queue, when asked for, from the
// resource, the values made by uses-allocator construction.
void Pmr() {
  // Declared before the trees so that it is destroyed after them; their nodes live in its memory.
  std::pmr::monotonic_buffer_resource resource;
  PmrTree tree{&resource};
  Check(tree.CreateRoot(1), "pmr CreateRoot");
  Check(tree.InsertLeft(tree.root, 2) && tree.InsertRight(tree.root, 3), "pmr insertions");
  Check(tree.EmplaceLeft(tree.root->left, 4) != nullptr, "pmr EmplaceLeft");
  std::int32_t sum = 0;
  for (const auto& node : LevelOrder(std::as_const(tree), tree.get_allocator())) {
    // Each value becomes the next decimal digit, so the sum records the order too: 1, 12, 123,
    // 1234.
    sum = sum * 10 + node.value;
  }
  Check(sum == 1234, "LevelOrder with the tree's allocator");
  const PmrTree copy(tree, tree.get_allocator());
  Check(copy == tree && copy.get_allocator().resource() == &resource, "pmr copy");
  // The temporary copy supplies something to move from while tree stays intact for the comparison.
  PmrTree moved(PmrTree(tree), tree.get_allocator());
  Check(moved == tree, "pmr move with an allocator");
}

// Layout (layout.h) needs no exceptions either: the tree a(b(d, -), c).
void Layouts() {
  Tree tree;
  Check(tree.CreateRoot(std::string("a")), "CreateRoot for Layout");
  Check(tree.InsertLeft(tree.root, std::string("b")), "InsertLeft for Layout");
  Check(tree.InsertRight(tree.root, std::string("c")), "InsertRight for Layout");
  Check(tree.InsertLeft(tree.root->left, std::string("d")), "InsertLeft below for Layout");
  const binary_tree::TreeLayout layout = binary_tree::Layout(tree);
  // The expected places are whole numbers and halves, which a double holds exactly, so comparing
  // with == is sound.
  Check(layout.size() == 4 && layout.width() == 1.5 && layout.height() == 2, "Layout's extent");
  Check(layout.at(tree.root).x == 1 && layout.at(tree.root->left->left).x == 0, "Layout's places");
  const binary_tree::TreeLayout measured = binary_tree::Layout(
      static_cast<const Node*>(tree.root->left), binary_tree::LayoutOptions{},
      [](const std::string& value) { return static_cast<double>(value.size()); });
  // This layout starts at b and covers b and d only; find answers null for the root, which lies
  // outside it.
  Check(measured.size() == 2 && measured.find(tree.root) == nullptr, "Layout of a subtree");
}

// The writers of the text forms, which need no exceptions.
void Writers() {
  PmrTree tree;
  Check(tree.CreateRoot(1) && tree.InsertLeft(tree.root, 2) && tree.InsertRight(tree.root, 3),
        "text tree");
  // Node 2 gets a right child and no left one, a gap each text form has to show so that 4 is not
  // taken for a left child.
  Check(tree.EmplaceRight(tree.root->left, 4) != nullptr, "text tree's fourth node");
  const auto text = [](auto write) {
    std::ostringstream out;
    write(out);
    // A stream that has failed yields a text that no expected result equals, so a write error
    // fails the check.
    return out.good() ? out.str() : std::string("(failed)");
  };
  // The empty pair of brackets stands for 2's missing left child; a leaf such as 3 is written
  // without any.
  Check(text([&](std::ostream& out) { binary_tree::WriteText(out, tree); }) == "(1 (2 () (4)) (3))",
        "WriteText");
  Check(text([&](std::ostream& out) {
          binary_tree::WriteText(out, tree.root->left,
                                 [](std::ostream& label, std::int32_t value) { label << -value; });
        }) == "(-2 () (-4))",
        "WriteText of a subtree with a label function");
  Check(text([&](std::ostream& out) { out << tree << binary_tree::Subtree(tree.root->right); }) ==
            "(1 (2 () (4)) (3))(3)",
        "operator<<");
  // The null is 2's missing left child. The missing children of 3 and 4 come after the last node
  // and are not written.
  Check(
      text([&](std::ostream& out) { binary_tree::WriteLevelOrder(out, tree); }) == "[1,2,3,null,4]",
      "WriteLevelOrder");
  binary_tree::DrawOptions ascii;
  ascii.ascii = true;
  Check(text([&](std::ostream& out) { binary_tree::Draw(out, tree.root, ascii); }) ==
            "1\n+--L 2\n|    `--R 4\n`--R 3\n",
        "Draw");
  PmrTree other(tree);
  // Changing the copy must leave tree at 4, so the expected text also shows that the two share no
  // nodes.
  other.root->left->right->value = 5;
  // With no difference found, value_or supplies a text that fails the check instead of reading an
  // empty optional.
  Check(binary_tree::FirstDifference(tree, other).value_or("") == "root.left.right: 4 vs 5",
        "FirstDifference");
  std::ostringstream printed;
  // GoogleTest looks for a function of this name and signature when it prints a value; it is
  // called directly here, so the program needs no test library.
  PrintTo(tree, &printed);
  Check(printed.str() == "(1 (2 () (4)) (3))", "PrintTo");
#if HAVE_FMT
  Check(fmt::format("{:l}", tree) == "[1,2,3,null,4]", "fmt::format");
#endif
}

}  // namespace

int main() {
  Strings();
  Pmr();
  Layouts();
  Writers();
  if (failures == 0) std::printf("every template: built and run without exceptions\n");
  return failures == 0 ? 0 : 1;
}
