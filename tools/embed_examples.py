#!/usr/bin/env python3
"""Writes the manual's samples into its pages, so that a page read as plain
Markdown (on a code host, in an editor) shows each example where it belongs.

A sample's block in a page sits between two comments that name its file,
relative to the repository root:

    <!-- begin docs/examples/walks.cpp: written by tools/embed_examples.py from that file -->
    ```cpp
    ...the file's text...
    ```
    <!-- end docs/examples/walks.cpp -->

The script rewrites the text between them from the file; a block written as
a fence holding only `--8<-- "FILE"` is turned into such a block. The
samples themselves are compiled and run, their output compared with the
`.expected` file beside them, by the test workflow (docs/examples/).

    tools/embed_examples.py                  # rewrite the pages in docs/
    tools/embed_examples.py --check          # status 1 when a page is out of date
    tools/embed_examples.py --check PAGE...  # other pages

Rerun it after changing a sample; CTest's docs.examples_up_to_date fails
until then.
"""

import argparse
import difflib
import glob
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
BEGIN = re.compile(r"^<!-- begin (\S+): written by tools/embed_examples\.py from that file -->$")
FENCE = re.compile(r"^```(\w*)$")
SNIPPET = re.compile(r'^--8<-- "([^"]+)"$')


class PageError(Exception):
    pass


def block(path, language):
    try:
        with open(os.path.join(ROOT, path), encoding="utf-8") as f:
            text = f.read()
    except OSError as error:
        raise PageError("cannot read %s: %s" % (path, error)) from error
    if re.search(r"^```", text, re.MULTILINE):
        raise PageError("%s holds a ``` line, which would end its block early" % path)
    if text and not text.endswith("\n"):
        text += "\n"
    return ("<!-- begin %s: written by tools/embed_examples.py from that file -->\n"
            "```%s\n%s```\n<!-- end %s -->\n" % (path, language, text, path))


def embed(page_text, page):
    """The page with every sample block written from its file."""
    lines = page_text.splitlines(keepends=True)
    out = []
    i = 0
    while i < len(lines):
        line = lines[i].rstrip("\n")
        begin = BEGIN.match(line)
        if begin:
            path = begin.group(1)
            fence = FENCE.match(lines[i + 1].rstrip("\n")) if i + 1 < len(lines) else None
            end = "<!-- end %s -->" % path
            j = i + 1
            while j < len(lines) and lines[j].rstrip("\n") != end:
                j += 1
            if fence is None or j == len(lines):
                raise PageError("%s line %d: the block of %s has no fence or no '%s'" %
                                (page, i + 1, path, end))
            out.append(block(path, fence.group(1)))
            i = j + 1
            continue
        fence = FENCE.match(line)
        snippet = SNIPPET.match(lines[i + 1].rstrip("\n")) if fence and i + 1 < len(lines) else None
        if snippet and i + 2 < len(lines) and lines[i + 2].rstrip("\n") == "```":
            out.append(block(snippet.group(1), fence.group(1)))
            i += 3
            continue
        out.append(lines[i])
        i += 1
    return "".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="change nothing; status 1 if stale")
    parser.add_argument("pages", nargs="*", help="the pages (default: docs/*.md)")
    args = parser.parse_args()
    pages = args.pages or sorted(glob.glob(os.path.join(ROOT, "docs", "*.md")))
    stale = 0
    for page in pages:
        with open(page, encoding="utf-8") as f:
            text = f.read()
        try:
            wanted = embed(text, page)
        except PageError as error:
            print(error)
            return 1
        if wanted == text:
            continue
        name = os.path.relpath(page, ROOT)
        if args.check:
            stale += 1
            print("%s is out of date: run tools/embed_examples.py" % name)
            sys.stdout.writelines(difflib.unified_diff(
                text.splitlines(keepends=True), wanted.splitlines(keepends=True),
                name, "from the samples", n=1))
        else:
            with open(page, "w", encoding="utf-8") as f:
                f.write(wanted)
            print("wrote %s" % name)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main())
