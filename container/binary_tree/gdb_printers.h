/// @file
/// Opt-in: a program that includes this header (in any one or more of its
/// translation units) names the library's gdb pretty-printers in its
/// `.debug_gdb_scripts` section, so gdb loads them by itself when it loads
/// the program; no `source` command is needed. gdb still asks for the
/// printer file to be trusted, and its warning names the line to add and
/// where: `add-auto-load-safe-path <the printer file>` in
/// ~/.config/gdb/gdbinit (or ~/.gdbinit, if there is one).
///
/// The script is named by BINARY_TREE_GDB_PRINTERS_FILE, which the CMake
/// target binary_tree::container defines as the printer's absolute path
/// (in the source tree under add_subdirectory, in the prefix once
/// installed); without CMake, define it to that path. The entry is one
/// string in a mergeable section, so every translation unit's copy folds
/// into one. Only ELF targets have the section; elsewhere this header adds
/// nothing.
#ifndef BINARY_TREE_GDB_PRINTERS_H_
#define BINARY_TREE_GDB_PRINTERS_H_

#if defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))

#ifndef BINARY_TREE_GDB_PRINTERS_FILE
#error "define BINARY_TREE_GDB_PRINTERS_FILE as the path of binary_tree_printers.py"
#endif

/// Entry kind 1: the file name of a Python script.
__asm__(
    ".pushsection \".debug_gdb_scripts\", \"MS\", @progbits, 1\n"
    ".byte 1\n"
    ".asciz \"" BINARY_TREE_GDB_PRINTERS_FILE
    "\"\n"
    ".popsection\n");

#endif

#endif  // BINARY_TREE_GDB_PRINTERS_H_
