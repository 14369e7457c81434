#!/usr/bin/env python3
"""Joins the library's public headers into one file, for a project (or an online compiler) that
takes a single header: single_include/binary_tree/binary_tree.h.

Every header in container/binary_tree/ except the optional parts (the gdb section entry and the
JSON and fmt adapters, which need other libraries or a file path) is inlined, each with the
headers it includes, where the preprocessor would first read it: a header already inlined is
not repeated (its include guard would keep it out anyway), so the result holds every header
once, in dependency order, guards and all. A header that needs exceptions (it stops with
`#error` when they are off, as serialize.h does, or catches and rethrows, as dot.h does) is
wrapped in `#if BINARY_TREE_EXCEPTIONS_ON`, so that the single file builds with -fno-exceptions
wherever the chief header does, without those parts. Standard headers are
left as #include lines.

    tools/amalgamate.py            # rewrite the committed file
    tools/amalgamate.py --check    # status 1 when the committed file is out of date
    tools/amalgamate.py --output FILE [--check]   # another file

Rerun it after changing any header; CTest's single_header.up_to_date fails until then.
"""

import argparse
import difflib
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INCLUDE_ROOT = os.path.join(ROOT, "container")
DEFAULT_OUTPUT = os.path.join(ROOT, "single_include", "binary_tree", "binary_tree.h")
# Optional parts: each needs what a single header cannot bring (a path on
# this machine, another library).
LEFT_OUT = {"binary_tree/gdb_printers.h", "binary_tree/json.h", "binary_tree/fmt.h"}
# The chief header goes first, so the file reads as it does.
FIRST = "binary_tree/binary_tree.h"

LIBRARY_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](binary_tree/[^">]+)[">]')
# Headers that need exceptions: those that say so with an #error, and dot.h,
# whose stream handling catches and rethrows.
NEEDS_EXCEPTIONS = re.compile(r"^#if !BINARY_TREE_EXCEPTIONS_ON\n#error ", re.MULTILINE)
USE_EXCEPTIONS = {"binary_tree/dot.h"}

HEADING = """\
// binary_tree as one header: every public header of the library but the
// optional ones ({left_out}), joined by tools/amalgamate.py. Generated:
// edit the headers in container/binary_tree/ and rerun that script, never
// this file. Use it with nothing else on the include path:
//   #include "binary_tree.h"    (or <binary_tree/binary_tree.h> with -I single_include)
// It defines what <binary_tree/binary_tree.h> and the headers beside it do.
// The headers keep their own layout, so clang-format leaves the joined file be.
// clang-format off
#ifndef BINARY_TREE_SINGLE_INCLUDE_H_
#define BINARY_TREE_SINGLE_INCLUDE_H_
"""
ENDING = "\n#endif  // BINARY_TREE_SINGLE_INCLUDE_H_\n// clang-format on\n"


def public_headers():
    folder = os.path.join(INCLUDE_ROOT, "binary_tree")
    names = sorted("binary_tree/" + name for name in os.listdir(folder) if name.endswith(".h"))
    names.remove(FIRST)
    return [FIRST] + [name for name in names if name not in LEFT_OUT]


def read(name):
    with open(os.path.join(INCLUDE_ROOT, name), encoding="utf-8") as f:
        return f.read()


def amalgamate():
    """The single header's text. The walk over includes keeps its own stack,
    so the nesting of headers sets no limit."""
    done = set()
    out = []

    def begin(name):
        done.add(name)
        text = read(name)
        guarded = name in USE_EXCEPTIONS or bool(NEEDS_EXCEPTIONS.search(text))
        out.append("\n// ---- %s%s\n" % (name, " (needs exceptions)" if guarded else ""))
        if guarded:
            out.append("#if BINARY_TREE_EXCEPTIONS_ON\n")
        return [name, guarded, iter(text.splitlines(keepends=True))]

    for root in public_headers():
        if root in done:
            continue
        stack = [begin(root)]
        while stack:
            name, guarded, lines = stack[-1]
            line = next(lines, None)
            if line is None:
                stack.pop()
                out.append("#endif  // BINARY_TREE_EXCEPTIONS_ON (%s)\n" % name if guarded else "")
                out.append("// ---- end of %s\n" % name)
                continue
            match = LIBRARY_INCLUDE.match(line)
            if not match:
                out.append(line)
                continue
            included = match.group(1)
            if included in LEFT_OUT:
                sys.exit("%s includes %s, which the single header leaves out" % (name, included))
            if not os.path.isfile(os.path.join(INCLUDE_ROOT, included)):
                sys.exit("%s includes %s, which does not exist" % (name, included))
            if included not in done:
                stack.append(begin(included))
    return HEADING.format(left_out=", ".join(sorted(os.path.basename(n) for n in LEFT_OUT))) + \
        "".join(out) + ENDING


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--output", default=DEFAULT_OUTPUT, help="the file to write or check")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; exit 1 when the file differs from a fresh run")
    args = parser.parse_args()

    text = amalgamate()
    if args.check:
        try:
            with open(args.output, encoding="utf-8") as f:
                committed = f.read()
        except OSError as error:
            committed = ""
            print("cannot read %s: %s" % (args.output, error))
        if committed != text:
            diff = difflib.unified_diff(committed.splitlines(), text.splitlines(),
                                        args.output, "fresh run", lineterm="", n=1)
            print("\n".join(list(diff)[:40]))
            print("%s is out of date: run tools/amalgamate.py and commit the result" %
                  os.path.relpath(args.output, ROOT))
            return 1
        print("%s is up to date" % os.path.relpath(args.output, ROOT))
        return 0
    os.makedirs(os.path.dirname(args.output), exist_ok=True)
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(text)
    print("wrote %s (%d lines)" % (os.path.relpath(args.output, ROOT), text.count("\n")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
