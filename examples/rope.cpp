// The rope of rope.h against a std::string: random insertions and erasures
// at random positions, the text compared after every thousand edits and at
// the end, every position read back through Select, and every node's Rank
// equal to its in-order position; then the final text made into a rope at once.
//
//   rope [EDITS]    (default 20000)
#include "rope.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>

int main(int argc, char** argv) try {
  const long edits = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
  if (edits <= 0) {
    std::fprintf(stderr, "usage: rope [EDITS]\n");
    return 1;
  }
  rope::Rope text;
  std::string reference;
  std::mt19937 random(11);
  bool same = true;
  for (long i = 0; i < edits && same; ++i) {
    const auto size = static_cast<std::int32_t>(reference.size());
    // Two insertions for each erasure, so the text grows.
    if (size == 0 || random() % 3 != 0) {
      const auto at = static_cast<std::int32_t>(random() % static_cast<unsigned>(size + 1));
      const char symbol = static_cast<char>('a' + random() % 26);
      text.Insert(at, symbol);
      reference.insert(reference.begin() + at, symbol);
    } else {
      const auto at = static_cast<std::int32_t>(random() % static_cast<unsigned>(size));
      text.Erase(at);
      reference.erase(reference.begin() + at);
    }
    if (i % 1000 == 999) same = text.Text() == reference && text.tree().Verify();
  }
  same = same && text.Text() == reference && text.tree().Verify();
  // The same text made at once: linked as a chain, then one Rebalance.
  const rope::Rope made(reference);
  same = same && made.Text() == reference && made.tree().Verify() &&
         binary_tree::Height(made.tree().root) < 32;
  bool positions = true;
  for (std::int32_t at = 0; at < text.size() && positions; ++at) {
    positions = text.At(at) == reference[static_cast<std::size_t>(at)];
  }
  std::int32_t expected_rank = 0;
  for (const auto& node : binary_tree::InOrder(text.tree())) {
    positions = positions && binary_tree::Rank(text.tree(), &node) == expected_rank++;
  }
  std::printf("%ld edits, %d characters, height %d\n", edits, text.size(),
              binary_tree::Height(text.tree().root));
  std::printf("text equals std::string: %s; Select and Rank agree: %s\n", same ? "yes" : "no",
              positions ? "yes" : "no");
  return same && positions ? 0 : 2;
} catch (const std::exception& error) {
  std::fprintf(stderr, "rope: %s\n", error.what());
  return 3;
}
