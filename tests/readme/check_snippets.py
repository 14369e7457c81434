#!/usr/bin/env python3
"""Compiles every C++ block of a Markdown file, so that its snippets cannot
drift from the library.

A block fenced with ```cpp is compiled as it stands, a file of its own, so
that it builds when pasted into one: it has its #include lines and, when it
runs anything, its `main`. A comment line just before the fence changes that:
  <!-- snippet: examples/huffman.cpp -->  the block is an excerpt of that
      file: its lines must appear there, in order and together; not compiled
  <!-- snippet: std=c++20 -->  compiled as C++20 instead of C++17; a block
      that uses std::views is skipped, and says so, when the compiler cannot
      build the standard library's views at all (clang before 16 with
      libstdc++)

With --single-header FILE the compiled blocks are built against that one
file alone (tools/amalgamate.py's output), with nothing but its folder on the
include path: each #include of a library header becomes an #include of the
file, a block that includes one of the optional headers the file leaves out
is skipped and says so, and excerpts are not checked (the plain run does).

Exit status 0 when every block passes, 1 otherwise; each failure is printed.
"""
import argparse
import os
import re
import subprocess
import sys

FENCE = re.compile(r"^```(cpp|c\+\+)\s*$")
MARKER = re.compile(r"^<!--\s*snippet:\s*(\S+)\s*-->\s*$")
LIBRARY_INCLUDE = re.compile(r"^\s*#\s*include\s*<(binary_tree/[^>]+)>")
# The headers the single file leaves out (tools/amalgamate.py's LEFT_OUT).
NOT_IN_SINGLE_HEADER = {"binary_tree/gdb_printers.h", "binary_tree/json.h", "binary_tree/fmt.h"}


def blocks(markdown):
    """Yields (line number, marker or None, lines) for each C++ block."""
    lines = markdown.splitlines()
    i = 0
    while i < len(lines):
        if FENCE.match(lines[i]):
            marker = None
            if i > 0:
                m = MARKER.match(lines[i - 1].strip())
                marker = m.group(1) if m else None
            start = i + 1
            end = start
            while end < len(lines) and lines[end].strip() != "```":
                end += 1
            yield start, marker, lines[start:end]
            i = end + 1
        else:
            i += 1


def excerpt_of(lines, path):
    try:
        with open(path, encoding="utf-8") as f:
            source = [line.rstrip() for line in f.read().splitlines()]
    except OSError as error:
        return "cannot read %s: %s" % (path, error)
    wanted = [line.rstrip() for line in lines]
    for k in range(len(source) - len(wanted) + 1):
        if source[k:k + len(wanted)] == wanted:
            return None
    return "its lines are not found together in %s" % path


VIEWS_PROBE = """#include <ranges>
#include <vector>
int main() {
  std::vector<int> v{1, 2};
  for (int x : v | std::views::transform([](int y) { return y + 1; })) (void)x;
}
"""


def compiles(cxx, standard, source_text, work, name):
    source = os.path.join(work, name)
    with open(source, "w", encoding="utf-8") as f:
        f.write(source_text)
    result = subprocess.run([cxx, "-std=" + standard, "-c", source, "-o", os.devnull],
                            capture_output=True, text=True)
    return result.returncode == 0


def translation_unit(lines):
    return "\n".join(lines) + "\n"


def for_single_header(lines, single_header):
    """The block with its library includes naming the single file, or None
    when it includes a header the single file leaves out."""
    out = []
    for line in lines:
        match = LIBRARY_INCLUDE.match(line)
        if match and match.group(1) in NOT_IN_SINGLE_HEADER:
            return None
        out.append('#include "%s"' % os.path.basename(single_header) if match else line)
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("markdown")
    parser.add_argument("--cxx", required=True, help="the C++ compiler")
    parser.add_argument("--include", help="the folder that holds binary_tree/")
    parser.add_argument("--single-header", help="build against this one file instead")
    parser.add_argument("--root", required=True, help="the folder excerpt paths start from")
    parser.add_argument("--work", required=True, help="a scratch folder for the sources")
    args = parser.parse_args()
    if bool(args.include) == bool(args.single_header):
        parser.error("give one of --include and --single-header")
    include = args.include or os.path.dirname(os.path.abspath(args.single_header))

    with open(args.markdown, encoding="utf-8") as f:
        markdown = f.read()
    os.makedirs(args.work, exist_ok=True)
    failures = 0
    count = 0
    views_work = {}
    for number, (line, marker, lines) in enumerate(blocks(markdown), start=1):
        count += 1
        where = "snippet %d (%s line %d)" % (number, os.path.basename(args.markdown), line)
        if marker is not None and not marker.startswith("std="):
            if args.single_header:
                continue
            problem = excerpt_of(lines, os.path.join(args.root, marker))
            if problem:
                failures += 1
                print("%s: %s" % (where, problem))
            continue
        if args.single_header:
            lines = for_single_header(lines, args.single_header)
            if lines is None:
                print("%s skipped: it includes a header the single file leaves out" % where)
                continue
        standard = marker[len("std="):] if marker else "c++17"
        if any("std::views" in line for line in lines):
            if standard not in views_work:
                views_work[standard] = compiles(args.cxx, standard, VIEWS_PROBE, args.work,
                                                "views_probe.cpp")
            if not views_work[standard]:
                print("%s skipped: %s cannot build std::views as %s" % (where, args.cxx, standard))
                continue
        source = os.path.join(args.work, "snippet_%d.cpp" % number)
        with open(source, "w", encoding="utf-8") as f:
            f.write(translation_unit(lines))
        command = [args.cxx, "-std=" + standard, "-Wall", "-Wextra", "-Wpedantic", "-Werror",
                   "-I", include, "-c", source, "-o", os.devnull]
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            failures += 1
            print("%s does not compile (%s):\n%s" % (where, source, result.stderr))
    print("%d of %d snippets failed" % (failures, count))
    return 1 if failures or count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
