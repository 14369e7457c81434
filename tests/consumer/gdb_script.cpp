// A program that has gdb load the library's printers by itself: it includes
// <binary_tree/gdb_printers.h>, whose section entry names the file that
// BINARY_TREE_GDB_PRINTERS_FILE gives. Exits with status 1 unless that is
// the very file the package names in binary_tree_GDB_PRINTERS (passed in
// as EXPECTED_PRINTERS): the installed copy once installed, the source
// tree's under add_subdirectory.
#include <binary_tree/binary_tree.h>
#include <binary_tree/gdb_printers.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

int main() {
  std::printf("the program names %s\n", BINARY_TREE_GDB_PRINTERS_FILE);
  std::error_code error;
  return std::filesystem::equivalent(BINARY_TREE_GDB_PRINTERS_FILE, EXPECTED_PRINTERS, error) ? 0
                                                                                              : 1;
}
