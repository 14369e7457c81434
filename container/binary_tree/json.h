/// @file
/// A tree as JSON, through nlohmann/json (an optional dependency: CMake's
/// find_package(nlohmann_json), Debian's nlohmann-json3-dev; without it this
/// header does not compile, and says so).
///
/// @code
///   {"value": v, "left": <node or null>, "right": <node or null>}
/// @endcode
///
/// the tree being its root node, or `null` when empty.
///
/// @code
///   nlohmann::json j = tree;                    // to_json
///   auto copy = j.get<binary_tree::BinaryTree<int>>();   // from_json
///   binary_tree::WriteJson(out, tree);          // streamed, no DOM
///   auto read = binary_tree::ReadJson<int>(in); // streamed, through SAX
///   binary_tree::ReadJson(in, policy_tree);     // into a tree of any summary policy
/// @endcode
///
/// Trees of any summary policy convert both ways; the summaries are not
/// written, and a tree read gets them from Emplace* as each node is linked.
///
/// Values are whatever nlohmann converts: arithmetic T directly (an integer
/// must fit T, a floating-point value T's range, a bool be true or false;
/// anything else is refused, never cast), any other T with nlohmann's
/// to_json/from_json for it. WriteJson refuses, before writing anything, a
/// tree holding a value JSON text cannot hold (NaN, an infinity, a
/// std::string that is not valid UTF-8): failbit, and a FormatError naming
/// the node's path (`root.left`) and the fault. to_json leaves such values
/// to nlohmann (NaN is its null; invalid UTF-8 throws from dump()).
///
/// Depth: to_json, from_json, WriteJson and ReadJson walk the tree at
/// constant stack (to_json and from_json keep a heap vector of the pending
/// right children). nlohmann's own DOM parser and destructor are iterative
/// too (the destructor allocates a stack of its own: an allocation failure
/// there ends the program), but its dump() (and so `out << j`) recurses once
/// per level of nesting: a JSON document of a deep tree is printed only up
/// to the depth the call stack allows (measured on an 8 MiB stack with
/// nlohmann 3.11.2 and g++ 12: a chain of 30,000 nodes prints and 35,000
/// overflows at -O0, 40,000 prints and 80,000 overflows at -O2; fewer in
/// sanitized builds). WriteJson and ReadJson have no such bound: a
/// ten-million-deep chain streams both ways, and gather a DOM only for a
/// node object out of the usual key order or a value that is an array or
/// an object.
///
/// ReadJson takes exactly one JSON value (a tree) from the stream and leaves
/// what follows. The usual order, `"value"` first and then `"left"` and
/// `"right"` (each optional, meaning null), is read node by node straight
/// into the tree. A node object whose first key is not "value" (nlohmann's
/// DOM writes keys sorted: left, right, value) is gathered as a DOM and
/// converted whole, so any key order reads, the out-of-order objects at DOM
/// cost. Refused, with TextFormatError (offset, line and column just past the
/// token at fault; the stream left failed, nothing allocated kept): malformed
/// JSON (nlohmann's message is included), a node without "value", an
/// unknown or repeated key, a node that is neither an object nor null, and a
/// value that does not convert.
#ifndef BINARY_TREE_JSON_H_
#define BINARY_TREE_JSON_H_

#if !__has_include(<nlohmann/json.hpp>)
#error \
    "<binary_tree/json.h> needs nlohmann/json: install it (Debian: nlohmann-json3-dev) and link nlohmann_json::nlohmann_json (find_package(nlohmann_json))"
#endif

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "binary_tree/binary_tree.h"
#include "binary_tree/detail/config.h"
#include "binary_tree/detail/exceptions.h"
#include "binary_tree/detail/labels.h"
#include "binary_tree/detail/text_io.h"
#include "binary_tree/detail/text_sink.h"
#include "binary_tree/detail/walker.h"
#include "binary_tree/difference.h"
#include "binary_tree/summary.h"
#include "binary_tree/tree_node.h"

BINARY_TREE_NAMESPACE_BEGIN
namespace detail {
namespace json {

using Json = nlohmann::json;
using text::TextSink;
using text::TextSource;

/// The value of arithmetic T that `j` holds, or none when it holds another
/// kind of value or one out of T's range.
template <typename T>
std::optional<T> ArithmeticFrom(const Json& j) {
  if constexpr (std::is_same_v<T, bool>) {
    if (j.is_boolean()) return j.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (j.is_number_unsigned()) {
      const auto value = j.get<std::uint64_t>();
      if (value <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        return static_cast<T>(value);
      }
    } else if (j.is_number_integer()) {
      const auto value = j.get<std::int64_t>();
      if (std::is_signed_v<T>
              ? value >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                    value <= static_cast<std::int64_t>(std::numeric_limits<T>::max())
              : value >= 0 && static_cast<std::uint64_t>(value) <=
                                  static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        return static_cast<T>(value);
      }
    }
  } else {
    if (j.is_number()) {
      const auto value = j.get<double>();
      if (!std::isfinite(value) ||
          std::fabs(value) <= static_cast<double>(std::numeric_limits<T>::max())) {
        return static_cast<T>(value);
      }
    }
  }
  return std::nullopt;
}

[[noreturn]] inline void Refuse(const std::string& fault) { throw FormatError(fault, 0); }

/// The fault a FormatError of Refuse names, without its prefix and offset.
inline std::string FaultOf(const FormatError& error) {
  std::string text = error.what();
  const std::string prefix = "binary_tree: ";
  const std::string suffix = " (at byte 0)";
  if (text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
  if (text.size() >= suffix.size() &&
      text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
    text.erase(text.size() - suffix.size());
  }
  return text;
}

/// `j` as a T; FormatError (offset 0) when it does not convert.
template <typename T>
T ValueFrom(const Json& j) {
  if constexpr (std::is_arithmetic_v<T>) {
    std::optional<T> value = ArithmeticFrom<T>(j);
    if (!value.has_value()) Refuse("the value " + j.dump() + " does not convert");
    return *value;
  } else {
    return TranslatingThrow<nlohmann::json::exception>(
        [&] { return j.get<T>(); },
        [&](const nlohmann::json::exception& error) {
          Refuse("the value " + j.dump() + " does not convert (" + error.what() + ")");
        });
  }
}

/// The tree a DOM holds, with nodes from `allocator`: a throw leaves nothing.
/// Emplace* keep a policy's summaries as each node is linked.
template <typename T, typename A, typename S = NoSummary>
BinaryTree<T, A, S> TreeFrom(const Json& top, const A& allocator) {
  using Node = typename BinaryTree<T, A, S>::Node;
  BinaryTree<T, A, S> tree(allocator);
  if (top.is_null()) return tree;
  struct Pending {
    const Json* object;
    Node* parent;  // none: the root
    bool left;
  };
  std::vector<Pending> pending{{&top, nullptr, true}};
  while (!pending.empty()) {
    const Pending at = pending.back();
    pending.pop_back();
    const Json& object = *at.object;
    if (!object.is_object()) Refuse("a JSON tree node is neither an object nor null");
    const auto value = object.find("value");
    if (value == object.end()) Refuse("a JSON tree node has no \"value\"");
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (it.key() != "value" && it.key() != "left" && it.key() != "right") {
        Refuse("a JSON tree node has the unknown key \"" + it.key() + "\"");
      }
    }
    T made = ValueFrom<T>(*value);
    Node* node = nullptr;
    if (at.parent == nullptr) {
      node = tree.EmplaceRoot(std::move(made));
    } else {
      node = at.left ? tree.EmplaceLeft(at.parent, std::move(made))
                     : tree.EmplaceRight(at.parent, std::move(made));
    }
    // Right first, so the left subtree is made first (pre-order).
    for (const char* side : {"right", "left"}) {
      const auto child = object.find(side);
      if (child != object.end() && !child->is_null()) {
        pending.push_back({&*child, node, side[0] == 'l'});
      }
    }
  }
  tree.current = tree.root;
  return tree;
}

/// Writes one value as JSON text: integers and bool straight to
/// characters, anything else as nlohmann dumps it.
template <typename T>
void PutValue(TextSink& sink, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    sink.Write(value ? "true" : "false");
  } else if constexpr (std::is_integral_v<T>) {
    char digits[text::kNumberChars];
    sink.Write(digits, static_cast<std::size_t>(text::NumberChars(digits, value) - digits));
  } else {
    sink.Write(Json(value).dump());
  }
}

/// Why `value` has no JSON text that reads back as it (NaN, an infinity, a
/// string that is not valid UTF-8), or none when it has one.
template <typename T>
const char* UnwritableBecause(const T& value) {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(value)) return "is NaN, which JSON has no number for";
    if (std::isinf(value)) return "is infinite, which JSON has no number for";
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!text::IsValidUtf8(value)) return "is a string that is not valid UTF-8";
  }
  (void)value;
  return nullptr;
}

/// The fault of the first node below `top` whose value JSON cannot hold,
/// naming the node by its path from `top`; none when every value has its
/// JSON text. Only T whose values can lack one are walked.
template <typename Node>
std::optional<std::string> UnwritableNode(const Node* top) {
  using T = ValueOf<Node>;
  std::optional<std::string> fault;
  if constexpr (std::is_floating_point_v<T> || std::is_same_v<T, std::string>) {
    PreOrderVisit(top, [&](const Node& node) {
      if (const char* const why = UnwritableBecause(node.value)) {
        fault = "WriteJson: the value at " + PathTo(&node, top, nullptr) + " " + why;
        return false;
      }
      return true;
    });
  }
  return fault;
}

template <typename Node>
void WriteNodes(TextSink& sink, const Node* top) {
  if (top == nullptr) {
    sink.Write("null");
    return;
  }
  TourVisit<true, true, true>(top, [&](TourEvent event, const Node& node, std::size_t) {
    if (event == TourEvent::kEnter) {
      sink.Write("{\"value\":");
      PutValue(sink, node.value);
      sink.Write(",\"left\":");
      if (node.left == nullptr) sink.Write("null");
    } else if (event == TourEvent::kBetween) {
      sink.Write(",\"right\":");
      if (node.right == nullptr) sink.Write("null");
    } else {
      sink.Put('}');
    }
    return sink.stopped() ? TourAnswer::kStop : TourAnswer::kContinue;
  });
}

/// WriteJson of the subtree below `top`: refused, before anything is
/// written, when a value has no JSON text (see WriteJson).
template <typename Node>
std::ostream& WriteJsonOf(std::ostream& out, const Node* top) {
  if (std::optional<std::string> fault = UnwritableNode(top)) {
    const std::ostream::sentry ready(out);
    if (!ready) return out;
    out.width(0);
    text::SetStateQuietly(out, std::ios::failbit);
    throw FormatError(*fault, 0);
  }
  return text::WriteTextForm(out, std::numeric_limits<std::uint64_t>::max(), [&](TextSink& sink) {
    WriteNodes(sink, top);
    return true;
  });
}

/// The SAX handler of ReadJson: builds `tree` as the events arrive (see the
/// top). Nodes in the usual order are linked at once; a value, or a node
/// object out of order, is gathered as a DOM first. Owns the DOM being
/// gathered; the tree and the source are the caller's.
template <typename T, typename A, typename S = NoSummary>
class TreeBuilder : public nlohmann::json_sax<Json> {
  using Node = typename BinaryTree<T, A, S>::Node;

 public:
  TreeBuilder(BinaryTree<T, A, S>& tree, TextSource& source) : tree_(tree), source_(source) {}

  bool done() const noexcept { return expect_ == Expect::kDone; }

  bool null() override { return Scalar(nullptr, true); }
  bool boolean(bool value) override { return Scalar(value, false); }
  bool number_integer(number_integer_t value) override { return Scalar(value, false); }
  bool number_unsigned(number_unsigned_t value) override { return Scalar(value, false); }
  bool number_float(number_float_t value, const string_t& /*text*/) override {
    return Scalar(value, false);
  }
  bool string(string_t& value) override { return Scalar(value, false); }
  bool binary(binary_t& /*value*/) override {
    Fail("binary values are not JSON text");
    return false;
  }

  bool start_object(std::size_t /*elements*/) override {
    if (Gathering()) return Open(Json::object());
    if (expect_ == Expect::kValue) {
      gathering_ = Gather::kValue;
      return Open(Json::object());
    }
    if (expect_ != Expect::kNode) Fail("an object where no tree node belongs");
    expect_ = Expect::kFirstKey;
    return true;
  }
  bool start_array(std::size_t /*elements*/) override {
    if (Gathering()) return Open(Json::array());
    if (expect_ == Expect::kValue) {
      gathering_ = Gather::kValue;
      return Open(Json::array());
    }
    Fail("an array where a tree node (an object or null) belongs");
  }
  bool key(string_t& key) override {
    if (Gathering()) {
      key_ = key;
      return true;
    }
    if (expect_ == Expect::kFirstKey) {
      if (key != "value") {
        // Out of the usual order: this node object is gathered whole.
        gathering_ = Gather::kNode;
        Open(Json::object());
        key_ = key;
        return true;
      }
      expect_ = Expect::kValue;
      return true;
    }
    if (expect_ != Expect::kKey) Fail("a key where none belongs");
    if (key == "left" && last_ == Key::kValue) {
      last_ = Key::kLeft;
    } else if (key == "right" && (last_ == Key::kValue || last_ == Key::kLeft)) {
      last_ = Key::kRight;
    } else if (key == "left" || key == "right" || key == "value") {
      Fail("the key \"" + key + "\" repeated or out of the order value, left, right");
    } else {
      Fail("the unknown key \"" + key + "\" in a tree node");
    }
    slot_parent_ = node_;
    slot_left_ = last_ == Key::kLeft;
    expect_ = Expect::kNode;
    return true;
  }
  bool end_object() override {
    if (Gathering()) return Close();
    if (expect_ == Expect::kFirstKey) Fail("a tree node without \"value\"");
    if (expect_ != Expect::kKey) Fail("a tree node ends too early");
    Closed(node_);
    return true;
  }
  bool end_array() override { return Close(); }

  bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& error) override {
    Fail(std::string("malformed JSON (") + error.what() + ")");
    return false;
  }

 private:
  enum class Expect { kNode, kFirstKey, kValue, kKey, kDone };
  enum class Key { kValue, kLeft, kRight };  ///< the last key of `node_`
  enum class Gather { kNone, kValue, kNode };

  [[noreturn]] void Fail(const std::string& fault) { source_.Fail(fault); }

  bool Gathering() const noexcept { return gathering_ != Gather::kNone; }

  /// A scalar: part of what is gathered, a whole value, or a null node.
  template <typename V>
  bool Scalar(V&& value, bool is_null) {
    if (Gathering()) {
      Add(Json(std::forward<V>(value)));
      return true;
    }
    if (expect_ == Expect::kValue) {
      MakeNode(Json(std::forward<V>(value)));
      return true;
    }
    if (expect_ == Expect::kNode && is_null) {
      if (slot_parent_ == nullptr) {
        expect_ = Expect::kDone;  // the empty tree
      } else {
        expect_ = Expect::kKey;
      }
      return true;
    }
    Fail(expect_ == Expect::kNode ? "a tree node is neither an object nor null"
                                  : "a value where a key belongs");
  }

  ///@{
  /// Adds `j` where the gathering stands: the whole, or into the innermost
  /// open object (under the last key) or array.
  Json* Add(Json&& j) {
    if (open_.empty()) {
      gathered_ = std::move(j);
      Finish();
      return nullptr;
    }
    Json& into = *open_.back();
    if (into.is_object()) return &(into[key_] = std::move(j));
    into.push_back(std::move(j));
    return &into.back();
  }
  bool Open(Json&& container) {
    if (open_.empty()) {
      gathered_ = std::move(container);
      open_.push_back(&gathered_);
    } else {
      open_.push_back(Add(std::move(container)));
    }
    return true;
  }
  bool Close() {
    open_.pop_back();
    if (open_.empty()) Finish();
    return true;
  }
  void Finish() {
    const Gather what = gathering_;
    gathering_ = Gather::kNone;
    if (what == Gather::kValue) {
      MakeNode(std::move(gathered_));
      return;
    }
    // A whole node object: converted, and grafted at its slot.
    BinaryTree<T, A, S> subtree = TranslatingThrow<FormatError>(
        [&] { return TreeFrom<T, A, S>(gathered_, tree_.get_allocator()); },
        [&](const FormatError& error) { Fail(FaultOf(error)); });
    gathered_ = nullptr;
    Node* const top = subtree.root;
    if (slot_parent_ == nullptr) {
      tree_ = std::move(subtree);
    } else if (!(slot_left_ ? tree_.AttachLeft(slot_parent_, std::move(subtree))
                            : tree_.AttachRight(slot_parent_, std::move(subtree)))) {
      Fail("a tree node does not fit the tree");
    }
    Closed(top);
  }
  ///@}

  void MakeNode(Json&& value) {
    T made = TranslatingThrow<FormatError>([&] { return ValueFrom<T>(value); },
                                           [&](const FormatError& error) { Fail(FaultOf(error)); });
    if (slot_parent_ == nullptr) {
      node_ = tree_.EmplaceRoot(std::move(made));
    } else {
      node_ = slot_left_ ? tree_.EmplaceLeft(slot_parent_, std::move(made))
                         : tree_.EmplaceRight(slot_parent_, std::move(made));
    }
    last_ = Key::kValue;
    expect_ = Expect::kKey;
  }

  /// `node`'s object has ended: back to its parent's, past its side.
  void Closed(Node* node) {
    if (node == tree_.root) {
      expect_ = Expect::kDone;
      return;
    }
    Node* const up = node->parent;
    last_ = up->left == node ? Key::kLeft : Key::kRight;
    node_ = up;
    expect_ = Expect::kKey;
  }

  BinaryTree<T, A, S>& tree_;  ///< not owned
  TextSource& source_;         ///< not owned
  Expect expect_ = Expect::kNode;
  Node* node_ = nullptr;         ///< the innermost open node object, linked
  Key last_ = Key::kValue;       ///< its last key
  Node* slot_parent_ = nullptr;  ///< where the next node goes: below this (none: the root)
  bool slot_left_ = true;        ///< on this side
  Gather gathering_ = Gather::kNone;
  Json gathered_;
  std::vector<Json*> open_;  ///< the open arrays and objects of what is gathered
  std::string key_;          ///< the last key inside what is gathered
};

/// One tree of JSON text, as a new BinaryTree<T, A, S> with nodes from
/// `allocator`.
template <typename T, typename A, typename S>
BinaryTree<T, A, S> ReadTree(std::istream& in, const A& allocator) {
  return text::ReadTextForm(in, [&](TextSource& source) {
    BinaryTree<T, A, S> tree(allocator);
    TreeBuilder<T, A, S> builder(tree, source);
    std::istream input(&source);
    nlohmann::json::sax_parse(input, &builder, nlohmann::json::input_format_t::json, false);
    if (!builder.done()) source.Unexpected("the rest of the tree");
    tree.current = tree.root;
    return tree;
  });
}

}  // namespace json
}  // namespace detail

///@{
/// nlohmann's conversions, found by argument-dependent lookup: `json j =
/// tree;` and `j.get<BinaryTree<T, A, S>>()`, of any summary policy.
/// from_json throws FormatError (offset 0) for a DOM that holds no tree, and
/// leaves `tree` as it was.
template <typename T, typename A, typename S>
void to_json(nlohmann::json& j, const BinaryTree<T, A, S>& tree) {
  using Node = typename BinaryTree<T, A, S>::Node;
  nlohmann::json result;  // null: the empty tree
  if (tree.root != nullptr) {
    std::vector<std::pair<const Node*, nlohmann::json*>> pending{{tree.root, &result}};
    while (!pending.empty()) {
      const auto [node, into] = pending.back();
      pending.pop_back();
      *into = nlohmann::json::object();
      (*into)["value"] = node->value;
      nlohmann::json& left = (*into)["left"];
      nlohmann::json& right = (*into)["right"];
      if (node->right != nullptr) pending.emplace_back(node->right, &right);
      if (node->left != nullptr) pending.emplace_back(node->left, &left);
    }
  }
  j = std::move(result);
}
template <typename T, typename A, typename S>
void from_json(const nlohmann::json& j, BinaryTree<T, A, S>& tree) {
  tree = detail::json::TreeFrom<T, A, S>(j, tree.get_allocator());
}
///@}

/// Writes `tree` as JSON text, compact, node by node (no DOM); a formatted
/// output function, as WriteText (text.h) is. A value JSON cannot hold, NaN,
/// an infinity or a std::string that is not valid UTF-8, is refused before
/// anything is written: failbit on `out`, and a FormatError naming the node
/// by its path (`root.left.right`) and the fault.
template <typename T, typename A, typename S>
std::ostream& WriteJson(std::ostream& out, const BinaryTree<T, A, S>& tree) {
  const typename BinaryTree<T, A, S>::Node* const top = tree.root;
  return detail::json::WriteJsonOf(out, top);
}
/// The subtree below `top` (none: `null`); `top` is a TreeNode or a
/// SummaryNode.
template <typename N, detail::IfNode<N> = 0>
std::ostream& WriteJson(std::ostream& out, const N* top) {
  return detail::json::WriteJsonOf(out, top);
}

///@{
/// Reads one tree of JSON text with nodes from `allocator`, through
/// nlohmann's SAX parser (see the top).
template <typename T, typename A>
BinaryTree<T, A> ReadJson(std::istream& in, const A& allocator) {
  return detail::json::ReadTree<T, A, NoSummary>(in, allocator);
}
template <typename T>
BinaryTree<T> ReadJson(std::istream& in) {
  return ReadJson<T>(in, std::allocator<T>());
}
///@}
/// Reads one tree into `tree`, of any summary policy, as ReadText(in, tree)
/// does (text.h): `tree` unchanged on a throw.
template <typename T, typename A, typename S>
void ReadJson(std::istream& in, BinaryTree<T, A, S>& tree) {
  BinaryTree<T, A, S> read = detail::json::ReadTree<T, A, S>(in, tree.get_allocator());
  tree.swap(read);
}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_JSON_H_
