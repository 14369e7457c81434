// Helpers of the text-form suites: a tree's text in each form, a tree read
// from a string, and the out-of-memory loop every reader goes through.
#ifndef TESTS_TEXT_FORMS_H_
#define TESTS_TEXT_FORMS_H_

#include <binary_tree/binary_tree.h>
#include <binary_tree/level_order_text.h>
#include <binary_tree/text.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <istream>
#include <new>
#include <sstream>
#include <string>

#include "alloc_hook.h"

namespace text_forms {

template <typename T, typename A>
std::string TextOf(const binary_tree::BinaryTree<T, A>& tree) {
  std::ostringstream out;
  binary_tree::WriteText(out, tree);
  EXPECT_TRUE(out.good());
  return out.str();
}

template <typename T>
binary_tree::BinaryTree<T> FromText(const std::string& text) {
  std::istringstream in(text);
  return binary_tree::ReadText<T>(in);
}

template <typename T, typename A>
std::string LevelsOf(const binary_tree::BinaryTree<T, A>& tree) {
  std::ostringstream out;
  binary_tree::WriteLevelOrder(out, tree);
  EXPECT_TRUE(out.good());
  return out.str();
}

template <typename T>
binary_tree::BinaryTree<T> FromLevels(const std::string& text) {
  std::istringstream in(text);
  return binary_tree::ReadLevelOrder<T>(in);
}

// For k = 0, 1, 2, ...: the k-th allocation of read(in) over `text` fails;
// nothing may leak and the stream must be left failed, until a read
// completes, whose tree must have `count` nodes.
template <typename Read>
void ExpectNoLeakOnAllocationFailure(const std::string& text, std::int32_t count, Read read) {
  for (std::int64_t k = 0;; ++k) {
    std::istringstream in(text);
    const std::int64_t live = alloc_hook::Live();
    alloc_hook::FailAfter(k);
    bool failed = false;
    try {
      const auto tree = read(in);
      alloc_hook::NeverFail();
      EXPECT_EQ(tree.count, count) << text;
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    alloc_hook::NeverFail();
    EXPECT_EQ(alloc_hook::Live(), live) << "allocation " << k << " of " << text;
    if (!failed) break;
    EXPECT_TRUE(in.fail());
  }
}

}  // namespace text_forms

#endif  // TESTS_TEXT_FORMS_H_
