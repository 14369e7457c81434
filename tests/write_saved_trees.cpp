// Writes the trees of saved_trees.h to the file named on the command line:
// run on the 32-bit Windows build, it made tests/data/saved_trees.bin.
#include <cstdio>
#include <exception>
#include <fstream>

#include "saved_trees.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  try {
    std::ofstream out(argv[1], std::ios::binary);
    saved_trees::WriteAll(out);
    out.close();
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "write_saved_trees: %s\n", error.what());
    return 1;
  }
  return 0;
}
