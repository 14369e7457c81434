#!/usr/bin/env python3
"""Runs lldb in batch mode on the sample program with the formatters imported
(`command script import`, the one command users run), keeps what its `frame
variable` commands show and compares that with the expected text.

Each result is compared without the type lldb puts before it. Addresses of five or more hex digits differ from run to run, so each is
replaced by @1, @2, ... in order of first appearance, by value (lldb pads
pointers with zeros, the summaries do not): the expected text still says
which addresses are the same. Exits 0 on a match, 1 otherwise; prints
"lldb formatter test skipped" and exits 0 when lldb is missing, unless CI is
set.

    check_formatters.py --lldb LLDB --program P --formatters F --commands C --expected E
"""
import argparse
import glob
import os
import re
import subprocess
import sys

RESULT = re.compile(r"^\(.*\) \S+ = ")
MODE_NAMESPACE = re.compile(r"binary_tree::(checked|unchecked|deep_checked)(_no_exceptions)?::")
ADDRESS = re.compile(r"0x[0-9a-f]{5,}")


def python_path(lldb):
    """The folder of lldb's Python module. Debian 12's lldb 14 names a folder
    that does not hold it (`lldb -P`); the module is then in the versioned
    LLVM tree."""
    named = subprocess.run([lldb, "-P"], capture_output=True, text=True).stdout.strip()
    if os.path.isfile(os.path.join(named, "lldb", "embedded_interpreter.py")):
        return named
    version = subprocess.run([lldb, "--version"], capture_output=True, text=True).stdout
    match = re.search(r"version (\d+)", version)
    if match:
        pattern = "/usr/lib/llvm-%s/lib/python3*/dist-packages" % match.group(1)
        for folder in sorted(glob.glob(pattern)):
            if os.path.isfile(os.path.join(folder, "lldb", "embedded_interpreter.py")):
                return folder
    return None


def without_type(line):
    """`name = ...` of a result line `(type) name = ...`: lldb's spelling of
    the declared type differs between compilers, the formatters' text must
    not."""
    depth = 0
    for index, char in enumerate(line):
        depth += {"(": 1, ")": -1}.get(char, 0)
        if depth == 0:
            return line[index + 2:]
    return line


def results(output):
    """The results of `frame variable`, each without its type: one line
    each, and the lines of a raw record up to its closing brace."""
    kept = []
    open_record = False
    for line in output.splitlines():
        if open_record:
            kept.append(line)
            open_record = line != "}"
        elif RESULT.match(line) and not line.startswith("(lldb) "):
            kept.append(without_type(line))
            open_record = line.endswith("{")
    return kept


def renamed(lines):
    names = {}

    def rename(match):
        value = int(match.group(0), 16)
        names.setdefault(value, "@%d" % (len(names) + 1))
        return names[value]

    return [ADDRESS.sub(rename, MODE_NAMESPACE.sub("binary_tree::", line)) for line in lines]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("lldb", "program", "formatters", "commands", "expected"):
        parser.add_argument("--" + name, required=name != "lldb", default="")
    args = parser.parse_args()
    if not args.lldb or not os.path.exists(args.lldb):
        if os.environ.get("CI"):
            print("lldb not found; CI must install the lldb package")
            return 1
        print("lldb not found: lldb formatter test skipped")
        return 0
    environment = dict(os.environ)
    folder = python_path(args.lldb)
    if folder is None:
        print("lldb's Python module not found (lldb -P, /usr/lib/llvm-*/lib/python3*)")
        return 1
    environment["PYTHONPATH"] = folder
    # lldb's embedded Python takes its home from the first python3 on PATH;
    # the one running this script (a virtual environment's, pyenv's) may
    # come first there, with a standard library that is not lldb's.
    own = os.path.dirname(os.path.realpath(sys.executable))
    environment["PATH"] = os.pathsep.join(
        part for part in environment.get("PATH", "").split(os.pathsep)
        if part and os.path.realpath(part) != own)
    command = [args.lldb, "--no-lldbinit", "--batch",
               "-o", "command script import %s" % args.formatters, "-s", args.commands,
               args.program]
    run = subprocess.run(command, capture_output=True, text=True, env=environment, timeout=120)
    actual = "\n".join(renamed(results(run.stdout))) + "\n"
    with open(args.expected, encoding="utf-8") as f:
        expected = f.read()
    if actual != expected:
        written = os.path.join(os.getcwd(), "lldb_formatters_actual.txt")
        with open(written, "w", encoding="utf-8") as f:
            f.write(actual)
        print("lldb showed, after address renaming:\n%s\nexpected (%s):\n%s\n(written to %s)\n"
              "lldb exit status %d; full output:\n%s\n%s" % (
                  actual, args.expected, expected, written, run.returncode, run.stdout,
                  run.stderr))
        return 1
    print("lldb showed the expected text (%d results)" % actual.count("\n"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
