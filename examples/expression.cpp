// Arithmetic expressions as binary trees: parses numbers, + - * / and
// parentheses into a tree (an explicit stack, so no input can overflow the
// call stack), prints it back in infix with only the parentheses precedence
// needs (one Euler tour), evaluates it, folds the constant subtrees of a
// copy, compares the two with ==, and writes both as Graphviz DOT files.
//
//   expression ["(3 + 4) * (5 - 2)" [output folder]]   ("-" reads the expression
//                                                       from standard input)
#include <binary_tree/binary_tree.h>
#include <binary_tree/dot.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A node's value: a number, or an operator whose operands are its children.
struct Term {
  char op = 0;  // 0 for a number
  double number = 0;

  bool operator==(const Term& other) const { return op == other.op && number == other.number; }
};
std::ostream& operator<<(std::ostream& out, const Term& term) {
  return term.op != 0 ? out << term.op : out << term.number;
}

using Tree = binary_tree::BinaryTree<Term>;
using Node = Tree::Node;

// Deeper nesting is refused rather than parsed: a clear limit for input from
// outside, far beyond what a person writes.
constexpr int kMaxNesting = 1000;

struct ParseError {
  std::size_t position;
  std::string message;
};

int Precedence(char op) { return op == '+' || op == '-' ? 1 : 2; }

// Shunting-yard: operands wait on one stack as trees, operators and open
// parentheses on another; each reduction grafts two operand trees below a
// new operator node.
class Parser {
 public:
  explicit Parser(const std::string& text) : text_(text) {}

  std::optional<Tree> Parse() {
    if (IsBlank(text_)) return Fail(0, "empty expression");
    bool want_operand = true;
    int nesting = 0;
    for (pos_ = 0; pos_ < text_.size();) {
      const char c = text_[pos_];
      if (std::isspace(static_cast<unsigned char>(c)) != 0) {
        ++pos_;
      } else if (want_operand && (std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.')) {
        const std::size_t start = pos_;
        const char* problem = ParseNumber();
        if (problem != nullptr) return Fail(start, problem);
        want_operand = false;
      } else if (want_operand && c == '(') {
        if (++nesting > kMaxNesting) return Fail(pos_, "parentheses nested too deeply");
        ops_.push_back({c, pos_++});
      } else if (!want_operand && (c == '+' || c == '-' || c == '*' || c == '/')) {
        while (!ops_.empty() && ops_.back().op != '(' &&
               Precedence(ops_.back().op) >= Precedence(c)) {
          Reduce();
        }
        ops_.push_back({c, pos_++});
        want_operand = true;
      } else if (!want_operand && c == ')') {
        while (!ops_.empty() && ops_.back().op != '(') Reduce();
        if (ops_.empty()) return Fail(pos_, "')' without a matching '('");
        ops_.pop_back();
        --nesting;
        ++pos_;
      } else {
        return Fail(pos_,
                    want_operand ? "expected a number or '('" : "expected an operator or ')'");
      }
    }
    if (want_operand) return Fail(pos_, "expected a number or '('");
    while (!ops_.empty()) {
      if (ops_.back().op == '(') return Fail(ops_.back().position, "'(' without a matching ')'");
      Reduce();
    }
    return std::move(operands_.back());
  }

  const ParseError& error() const { return error_; }

 private:
  struct PendingOp {
    char op;
    std::size_t position;
  };

  static bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
  static bool IsBlank(const std::string& text) {
    for (const char c : text) {
      if (std::isspace(static_cast<unsigned char>(c)) == 0) return false;
    }
    return true;
  }

  // A decimal literal, the grammar's only kind: digits with an optional
  // fraction (`1`, `1.`, `1.5`, `.5`) and an optional exponent (`e-3`).
  // Anything that runs on into a letter, digit or point (`0x10`, `1.2.3`,
  // `1e`) is malformed; so is a literal a finite double cannot hold, or one
  // that is not zero but rounds to zero. None on success, else the problem.
  const char* ParseNumber() {
    const std::size_t start = pos_;
    std::size_t at = pos_;
    const auto digits = [&] {
      const std::size_t from = at;
      while (at < text_.size() && IsDigit(text_[at])) ++at;
      return at - from;
    };
    std::size_t mantissa = digits();
    if (at < text_.size() && text_[at] == '.') {
      ++at;
      mantissa += digits();
    }
    if (mantissa == 0) return "malformed number";
    if (at < text_.size() && (text_[at] == 'e' || text_[at] == 'E')) {
      ++at;
      if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) ++at;
      if (digits() == 0) return "malformed number";
    }
    if (at < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at])) != 0 ||
                              text_[at] == '.' || text_[at] == '_')) {
      return "malformed number";
    }
    const std::string literal = text_.substr(start, at - start);
    const double value = std::strtod(literal.c_str(), nullptr);
    if (!std::isfinite(value)) return "number too large for a double";
    const bool all_zero = literal.find_first_of("123456789") >= literal.find_first_of("eE");
    if (value == 0 && !all_zero) return "number too small for a double (it rounds to 0)";
    pos_ = at;
    static_cast<void>(operands_.emplace_back().EmplaceRoot(Term{0, value}));  // the new root
    return nullptr;
  }

  void Reduce() {
    Tree right = std::move(operands_.back());
    operands_.pop_back();
    Tree left = std::move(operands_.back());
    operands_.pop_back();
    Tree joined;
    Node* const top = joined.EmplaceRoot(Term{ops_.back().op, 0});
    ops_.pop_back();
    // Neither graft is refused: each operand holds a tree, and all share
    // the default allocator.
    static_cast<void>(joined.AttachLeft(top, std::move(left)));
    static_cast<void>(joined.AttachRight(top, std::move(right)));
    operands_.push_back(std::move(joined));
  }

  std::nullopt_t Fail(std::size_t position, std::string message) {
    error_ = {position, std::move(message)};
    return std::nullopt;
  }

  const std::string& text_;
  std::size_t pos_ = 0;
  std::vector<Tree> operands_;
  std::vector<PendingOp> ops_;
  ParseError error_;
};

double Apply(char op, double a, double b) {
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    default:
      return a / b;
  }
}

// The shortest decimal form that reads back as the same double, without an
// exponent below 1e17.
std::string Shortest(double number) {
  std::string text;
  const int integer_digits =
      number >= 1 && number < 1e17 ? static_cast<int>(std::floor(std::log10(number))) + 1 : 1;
  for (int digits = std::min(integer_digits, 17); digits <= 17; ++digits) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, number);
    text = buffer;
    if (std::strtod(buffer, nullptr) == number) break;
  }
  return text;
}

// Whether the operand `node` needs parentheses below its operator: when it
// binds more loosely, or as loosely on the right (a - (b - c), and also
// a + (b + c), so that the text parses back into the same tree).
bool NeedsParentheses(const Node& node) {
  const Node* const parent = node.parent;
  if (node.value.op == 0 || parent == nullptr) return false;
  const int inner = Precedence(node.value.op);
  const int outer = Precedence(parent->value.op);
  return inner < outer || (inner == outer && parent->right == &node);
}

// Infix in one Euler tour: a number or "(" on entering, the operator
// between the operands, ")" on leaving.
std::string Infix(const Tree& tree) {
  std::ostringstream out;
  Traverse(tree, [&out](const Node& node, binary_tree::TraverseEvent event, std::size_t) {
    const bool operation = node.value.op != 0;
    switch (event) {
      case binary_tree::TraverseEvent::kEnter:
        if (!operation) out << Shortest(node.value.number);
        if (NeedsParentheses(node)) out << '(';
        break;
      case binary_tree::TraverseEvent::kBetween:
        if (operation) out << ' ' << node.value.op << ' ';
        break;
      case binary_tree::TraverseEvent::kLeave:
        if (NeedsParentheses(node)) out << ')';
        break;
    }
  });
  return out.str();
}

// Post-order: both operands are on the stack when their operator comes.
std::optional<double> Evaluate(const Tree& tree) {
  std::vector<double> stack;
  for (const Node& node : PostOrder(tree)) {
    if (node.value.op == 0) {
      stack.push_back(node.value.number);
      continue;
    }
    const double b = stack.back();
    stack.pop_back();
    if (node.value.op == '/' && b == 0) return std::nullopt;
    stack.back() = Apply(node.value.op, stack.back(), b);
  }
  return stack.back();
}

// Replaces every operator whose operands are both numbers by its result. A
// post-order walk reaches a node after its children, so whole constant
// subtrees collapse in one pass; the children are behind the walk when they
// are removed.
void FoldConstants(Tree& tree) {
  for (Node& node : PostOrder(tree)) {
    if (node.value.op == 0 || node.left->value.op != 0 || node.right->value.op != 0) continue;
    node.value = Term{0, Apply(node.value.op, node.left->value.number, node.right->value.number)};
    static_cast<void>(tree.Remove(node.left));  // children of a node of the tree: never refused
    static_cast<void>(tree.Remove(node.right));
  }
}

bool WriteDotFile(const std::string& path, const Tree& tree) {
  std::ofstream out(path);
  binary_tree::WriteDot(out, tree);
  out.close();
  return !out.fail();
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string text = argc > 1 ? argv[1] : "(3 + 4) * (5 - 2)";
  if (text == "-") {
    text.clear();
    for (int c = std::getchar(); c != EOF; c = std::getchar()) text += static_cast<char>(c);
  }
  const std::string folder = argc > 2 ? std::string(argv[2]) + "/" : "";

  Parser parser(text);
  std::optional<Tree> parsed = parser.Parse();
  if (!parsed) {
    std::fprintf(stderr, "error at position %zu: %s\n", parser.error().position,
                 parser.error().message.c_str());
    return 2;
  }
  const Tree& tree = *parsed;
  const std::optional<double> value = Evaluate(tree);
  if (!value) {
    std::fprintf(stderr, "error: division by zero\n");
    return 2;
  }
  const std::string infix = Infix(tree);
  std::printf("infix: %s\n", infix.c_str());
  // The printed form parses back into the same tree.
  Parser reparser(infix);
  const std::optional<Tree> reparsed = reparser.Parse();
  std::printf("reparsed == original: %s\n", reparsed && *reparsed == tree ? "yes" : "no");
  std::printf("tree: %d nodes, height %d\n", tree.count, binary_tree::Height(tree.root));
  std::printf("value: %g\n", *value);

  Tree folded = tree;
  std::printf("copy == original: %s\n", folded == tree ? "yes" : "no");
  FoldConstants(folded);
  std::printf("folded copy: %d node(s), value %g; folded == original: %s\n", folded.count,
              *Evaluate(folded), folded == tree ? "yes" : "no");

  const std::string tree_dot = folder + "expression.dot";
  const std::string folded_dot = folder + "expression_folded.dot";
  if (!WriteDotFile(tree_dot, tree) || !WriteDotFile(folded_dot, folded)) {
    std::fprintf(stderr, "error: cannot write %s or %s\n", tree_dot.c_str(), folded_dot.c_str());
    return 1;
  }
  std::printf("wrote %s and %s\n", tree_dot.c_str(), folded_dot.c_str());
  return 0;
}
