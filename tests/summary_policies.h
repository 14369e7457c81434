// What the tests and the fuzz target of per-subtree summaries share: a sum
// and maximum policy, a sum and minimum one without ==, a sum with an
// incremental Update beside the ready
// OrderStatistics and Heights, and the removal
// calls in whichever spelling the container has (erase or Erase, erase_if
// or EraseIf).
#ifndef TESTS_SUMMARY_POLICIES_H_
#define TESTS_SUMMARY_POLICIES_H_

#include <cstdint>

namespace summary_policies {

// A sum and a maximum per subtree.
struct SumMax {
  struct summary_type {
    std::int64_t sum = 0;
    std::int32_t max = 0;
    bool operator==(const summary_type& other) const noexcept {
      return sum == other.sum && max == other.max;
    }
  };
  static summary_type Summarize(const std::int32_t& value, const summary_type* left,
                                const summary_type* right) noexcept {
    summary_type out{value, value};
    for (const summary_type* child : {left, right}) {
      if (child == nullptr) continue;
      out.sum += child->sum;
      if (child->max > out.max) out.max = child->max;
    }
    return out;
  }
};

// A sum and a minimum in a plain struct with no ==, as a C++17 user writes
// it: the upkeep cannot tell an unchanged summary, so it climbs to the root,
// and Verify does not compile for it (the tests compare with Same).
struct PlainSumMin {
  struct summary_type {
    std::int64_t sum = 0;
    std::int32_t min = 0;
  };
  static summary_type Summarize(const std::int32_t& value, const summary_type* left,
                                const summary_type* right) noexcept {
    summary_type out{value, value};
    for (const summary_type* child : {left, right}) {
      if (child == nullptr) continue;
      out.sum += child->sum;
      if (child->min < out.min) out.min = child->min;
    }
    return out;
  }
  static bool Same(const summary_type& a, const summary_type& b) noexcept {
    return a.sum == b.sum && a.min == b.min;
  }
};

// A plain sum with the incremental Update: a node's sum takes a child's
// change without reading the other child.
struct Sum {
  using summary_type = std::int64_t;
  static summary_type Summarize(const std::int32_t& value, const summary_type* left,
                                const summary_type* right) noexcept {
    return value + (left != nullptr ? *left : 0) + (right != nullptr ? *right : 0);
  }
  static void Update(summary_type& summary, summary_type before, summary_type after) noexcept {
    summary += after - before;
  }
};

struct Fallback {};
struct Preferred : Fallback {};
template <typename Tree, typename It>
auto EraseAt(Tree& tree, It it, Preferred /*spelling*/) -> decltype(tree.erase(it)) {
  return tree.erase(it);
}
template <typename Tree, typename It>
auto EraseAt(Tree& tree, It it, Fallback /*spelling*/) -> decltype(tree.Erase(it)) {
  return tree.Erase(it);
}
// The member erase (or Erase) of `it`.
template <typename Tree, typename It>
auto EraseAt(Tree& tree, It it) {
  return EraseAt(tree, it, Preferred());
}
template <typename Tree, typename Pred>
auto EraseWhere(Tree& tree, Pred pred, Preferred /*spelling*/) -> decltype(erase_if(tree, pred)) {
  return erase_if(tree, pred);
}
template <typename Tree, typename Pred>
auto EraseWhere(Tree& tree, Pred pred, Fallback /*spelling*/) -> decltype(EraseIf(tree, pred)) {
  return EraseIf(tree, pred);
}
// The free erase_if (or EraseIf), found by ADL.
template <typename Tree, typename Pred>
auto EraseWhere(Tree& tree, Pred pred) {
  return EraseWhere(tree, pred, Preferred());
}

}  // namespace summary_policies

#endif  // TESTS_SUMMARY_POLICIES_H_
