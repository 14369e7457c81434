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
/// written, and a tree read gets them once, bottom-up, after every node is
/// linked.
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
/// unknown or repeated key (in either order of keys), a node that is neither
/// an object nor null, and a value that does not convert (named by its JSON
/// kind, never printed whole: a string is quoted up to 40 bytes, an array
/// or object only by its size, so a deeply nested value is refused at
/// constant stack).
///
/// A node without "left" or "right" has no such child (`{"value":1}` is a
/// leaf), and what follows the tree stays in the stream: to require the end
/// of the input, check that `in.peek()` then gives EOF.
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

/// A FormatError about a JSON DOM (from_json): what() names the fault and
/// where in the DOM it is, as a JSON Pointer (`/left/right/value`); there is
/// no byte offset (offset() is 0). fault() is the fault alone.
class DomError : public FormatError {
 public:
  DomError(const std::string& fault, const std::string& path)
      : FormatError(fault, 0),
        fault_(fault),
        path_(path),
        message_("binary_tree: " + fault + " at " + (path.empty() ? "the top" : path)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& fault() const noexcept { return fault_; }
  const std::string& path() const noexcept { return path_; }

 private:
  std::string fault_;
  std::string path_;
  std::string message_;
};

/// How much of a string a message quotes.
inline constexpr std::size_t kQuotedInFaults = 40;

/// `j` in a few words for a message, never walking it: a scalar as its JSON
/// text (a string cut after kQuotedInFaults bytes, with `...`), an array or
/// an object by its kind and size.
inline std::string Describe(const Json& j) {
  if (j.is_array()) {
    return "an array of " + std::to_string(j.size()) + (j.size() == 1 ? " element" : " elements");
  }
  if (j.is_object()) {
    return "an object of " + std::to_string(j.size()) + (j.size() == 1 ? " member" : " members");
  }
  if (j.is_binary()) return "a binary value";
  if (j.is_string()) {
    const auto& text = j.get_ref<const Json::string_t&>();
    const bool cut = text.size() > kQuotedInFaults;
    return "the string " +
           Json(cut ? text.substr(0, kQuotedInFaults) : text)
               .dump(-1, ' ', false, Json::error_handler_t::replace) +
           (cut ? "..." : "");
  }
  return "the value " + j.dump();
}

/// `j` as a T; otherwise `refuse(fault)`, which throws.
template <typename T, typename Refuse>
T ValueFrom(const Json& j, Refuse&& refuse) {
  if constexpr (std::is_arithmetic_v<T>) {
    std::optional<T> value = ArithmeticFrom<T>(j);
    if (!value.has_value()) refuse(Describe(j) + " does not convert");
    return *value;
  } else {
    return TranslatingThrow<nlohmann::json::exception>(
        [&] { return j.get<T>(); },
        [&](const nlohmann::json::exception& error) {
          refuse(Describe(j) + " does not convert (" + error.what() + ")");
        });
  }
}

/// The JSON Pointer of the node below `parent` on the side `left` names
/// (`parent` none: the top), then `tail`. A path deeper than 16 steps keeps
/// its first and last 8, saying how many are left out.
template <typename Node>
std::string PathOf(const Node* parent, bool left, const std::string& tail) {
  std::vector<bool> sides;  // leaf-most first
  if (parent != nullptr) {
    sides.push_back(left);
    for (const Node* node = parent; node->parent != nullptr; node = node->parent) {
      sides.push_back(node->parent->left == node);
    }
  }
  std::string path;
  const std::size_t steps = sides.size();
  for (std::size_t i = 0; i < steps; ++i) {
    if (steps > 16 && i == 8) {
      path += "/...(" + std::to_string(steps - 16) + " more)";
      i = steps - 8;
    }
    path += sides[steps - 1 - i] ? "/left" : "/right";
  }
  return path + tail;
}

/// The tree a DOM holds, with nodes from `allocator`: a throw (DomError)
/// leaves nothing. Every node is linked first, the summaries made once.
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
    const auto refuse = [&](const std::string& fault, const std::string& tail) {
      throw DomError(fault, PathOf(at.parent, at.left, tail));
    };
    const Json& object = *at.object;
    if (!object.is_object()) {
      refuse("a JSON tree node is neither an object nor null (" + Describe(object) + ")", "");
    }
    const auto value = object.find("value");
    if (value == object.end()) refuse("a JSON tree node has no \"value\"", "");
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (it.key() != "value" && it.key() != "left" && it.key() != "right") {
        refuse("a JSON tree node has the unknown key " +
                   Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace),
               "");
      }
    }
    T made = ValueFrom<T>(*value, [&](const std::string& fault) { refuse(fault, "/value"); });
    Node* const node = text::LinkNew(tree, at.parent, at.left, std::move(made));
    // Right first, so the left subtree is made first (pre-order).
    for (const char* side : {"right", "left"}) {
      const auto child = object.find(side);
      if (child != object.end() && !child->is_null()) {
        pending.push_back({&*child, node, side[0] == 'l'});
      }
    }
  }
  text::Finished(tree);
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
    if (Gathering()) return Open(Json::object(), InNodeObject() && key_ != "value");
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
      if (InNodeObject()) CheckNodeKey(key, open_.back().object->contains(key));
      key_ = key;
      return true;
    }
    if (expect_ == Expect::kFirstKey) {
      if (key != "value") {
        // Out of the usual order: this node object is gathered whole.
        CheckNodeKey(key, false);
        gathering_ = Gather::kNode;
        Open(Json::object(), true);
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
      CheckNodeKey(key, false);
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
  /// Whether the innermost open object of what is gathered is a node object.
  bool InNodeObject() const noexcept { return !open_.empty() && open_.back().node; }
  /// Refuses a key a node object cannot have, or has had (`repeated`).
  void CheckNodeKey(const std::string& key, bool repeated) {
    const std::string quoted = Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
    if (key != "value" && key != "left" && key != "right") {
      Fail("the unknown key " + quoted + " in a tree node");
    }
    if (repeated) Fail("the key " + quoted + " repeated in a tree node");
  }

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
    Json& into = *open_.back().object;
    if (into.is_object()) return &(into[key_] = std::move(j));
    into.push_back(std::move(j));
    return &into.back();
  }
  bool Open(Json&& container, bool node = false) {
    if (open_.empty()) {
      gathered_ = std::move(container);
      open_.push_back({&gathered_, node});
    } else {
      Json* const added = Add(std::move(container));
      open_.push_back({added, node});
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
    // A whole node object: converted, and linked at its slot as it is; the
    // summaries are made once the whole tree is read.
    BinaryTree<T, A, S> subtree = TranslatingThrow<DomError>(
        [&] { return TreeFrom<T, A, S>(gathered_, tree_.get_allocator()); },
        [&](const DomError& error) {
          Fail(error.fault() +
               (error.path().empty() ? "" : " at " + error.path() + " of the node object"));
        });
    gathered_ = nullptr;
    Node* const top = subtree.root;
    if (slot_parent_ == nullptr) {
      tree_ = std::move(subtree);
    } else {
      if (subtree.count > std::numeric_limits<std::int32_t>::max() - tree_.count) {
        Fail("the tree has more nodes than its count can hold");
      }
      LinkChild(slot_parent_, slot_left_ ? &Node::left : &Node::right, top);
      tree_.count += subtree.count;
      subtree.root = nullptr;
      subtree.current = nullptr;
      subtree.count = 0;
    }
    Closed(top);
  }
  ///@}

  void MakeNode(Json&& value) {
    T made = ValueFrom<T>(value, [&](const std::string& fault) { Fail(fault); });
    node_ = text::LinkNew(tree_, slot_parent_, slot_left_, std::move(made));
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
  struct OpenPart {
    Json* object;
    bool node;  ///< a tree node object (the gathered node or a child of one)
  };
  std::vector<OpenPart> open_;  ///< the open arrays and objects of what is gathered
  std::string key_;             ///< the last key inside what is gathered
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
    text::Finished(tree);
    return tree;
  });
}

}  // namespace json
}  // namespace detail

///@{
/// nlohmann's conversions, found by argument-dependent lookup: `json j =
/// tree;` and `j.get<BinaryTree<T, A, S>>()`, of any summary policy.
/// from_json throws FormatError (offset 0) for a DOM that holds no tree,
/// naming the fault and its place as a JSON Pointer (`/left/right/value`),
/// and leaves `tree` as it was; on success what `tree` held, nodes and lists
/// (auxList1-3), is released.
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
/// does (text.h): summaries made once after every node is linked; what
/// `tree` held, nodes and lists (auxList1-3), released on success; `tree`
/// unchanged on a throw.
template <typename T, typename A, typename S>
void ReadJson(std::istream& in, BinaryTree<T, A, S>& tree) {
  BinaryTree<T, A, S> read = detail::json::ReadTree<T, A, S>(in, tree.get_allocator());
  tree.swap(read);
}

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_JSON_H_
