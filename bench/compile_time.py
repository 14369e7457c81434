#!/usr/bin/env python3
"""Compile time of the public headers against their floors: for each header, a
file that includes just it, and a file that includes just the standard headers
its documented interface needs (its floor), both compiled with
`-std=c++17 -O0 -fsyntax-only` by g++ and clang++. Every file is compiled once
a round, in a new random order each round (so that drift on a shared machine
falls on every case alike), for five rounds; the table gives the medians,
each header's ratio to its floor with its target, and each floor's ratio to a
file including <map> and <set>.

    bench/compile_time.py                 # the table, as docs/performance.md shows it
    bench/compile_time.py --check         # status 1 when a header misses its target
    BENCH_CPU=3 bench/compile_time.py     # pinned to one core with taskset
    bench/compile_time.py --root DIR      # the headers of another checkout

With clang++-19 on the path it also times a C++20 consumer that imports the
library's modules against the same consumer including the headers
(tests/modules/consumer.cpp; the modules are built first, untimed, with
container/modules/build.sh).

CMake: `cmake --build --preset bench --target compile_time` runs it.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ROOT = HERE  # the checkout whose headers are timed (--root)

# What the chief header's interface needs: allocator_traits and unique_ptr
# (<memory>), std::length_error from max_size checks (<stdexcept>), the
# iterator tags of the walks (<iterator>) and LevelOrder's queue (<vector>).
CHIEF_FLOOR = ["cstddef", "cstdint", "iterator", "limits", "memory", "stdexcept",
               "type_traits", "utility", "vector"]
# The text forms add the streams, std::string and std::optional.
TEXT_FLOOR = CHIEF_FLOOR + ["istream", "optional", "ostream", "string"]
# The single header holds every header but the optional ones, pmr.h with
# its <memory_resource> among them.
SINGLE_FLOOR = TEXT_FLOOR + ["memory_resource"]

# (name, include lines, include root, floor name, target ratio to the floor)
CASES = [
    ("<map> + <set>", ["<map>", "<set>"], None, None, None),
    ("floor of binary_tree.h", ["<%s>" % h for h in CHIEF_FLOOR], None, None, None),
    # What LevelOrder's <vector> adds to the chief header's floor: whether
    # level order would pay for a header of its own.
    ("floor of binary_tree.h without <vector>",
     ["<%s>" % h for h in CHIEF_FLOOR if h != "vector"], None, "floor of binary_tree.h", None),
    ("floor of text.h", ["<%s>" % h for h in TEXT_FLOOR], None, None, None),
    ("floor of the single header", ["<%s>" % h for h in SINGLE_FLOOR], None, None, None),
    ("binary_tree.h", ["<binary_tree/binary_tree.h>"], "container",
     "floor of binary_tree.h", 1.2),
    ("pmr.h", ["<binary_tree/pmr.h>"], "container", None, None),
    ("text.h", ["<binary_tree/text.h>"], "container", "floor of text.h", 1.3),
    ("single header", ["<binary_tree/binary_tree.h>"], "single_include",
     "floor of the single header", 1.35),
]
BASE = "<map> + <set>"
FLAGS = ["-std=c++17", "-O0", "-fsyntax-only", "-w"]
ROUNDS = 5


def time_one(command):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit("compile failed: %s\n%s" % (" ".join(command), result.stderr.decode()))
    return elapsed * 1000.0


def pinned(command):
    cpu = os.environ.get("BENCH_CPU")
    return (["taskset", "-c", cpu] + command) if cpu else command


def measure(jobs, rounds):
    """jobs: {key: command}. Medians in ms, every job once a round, shuffled."""
    times = {key: [] for key in jobs}
    for command in jobs.values():  # warm the file cache, untimed
        time_one(pinned(command))
    keys = list(jobs)
    for _ in range(rounds):
        random.shuffle(keys)
        for key in keys:
            times[key].append(time_one(pinned(jobs[key])))
    return {key: statistics.median(values) for key, values in times.items()}


def header_table(compilers, folder, rounds):
    jobs = {}
    for name, includes, root, _, _ in CASES:
        source = os.path.join(folder, "case%d.cpp" % len(jobs))
        with open(source, "w") as f:
            f.write("".join("#include %s\n" % line for line in includes))
        flags = ["-I" + os.path.join(ROOT, root)] if root else []
        for compiler in compilers:
            jobs[(name, compiler)] = [compiler] + FLAGS + flags + [source]
    medians = measure(jobs, rounds)
    rows = ["| file | compiler | median ms | against | ratio | target |",
            "|---|---|---:|---|---:|---|"]
    missed = []
    for name, _, _, floor, target in CASES:
        for compiler in compilers:
            ms = medians[(name, compiler)]
            if floor:
                against, ratio = floor, ms / medians[(floor, compiler)]
            elif name != BASE:
                against, ratio = BASE, ms / medians[(BASE, compiler)]
            else:
                against, ratio = "", None
            verdict = ""
            if target:
                verdict = "%.2fx %s" % (target, "met" if ratio <= target else "MISSED")
                if ratio > target:
                    missed.append("%s with %s: %.2fx" % (name, compiler, ratio))
            rows.append("| %s | %s | %.0f | %s | %s | %s |" % (
                name, compiler, ms, against, "%.2fx" % ratio if ratio else "", verdict))
    return rows, missed


def module_table(folder, rounds):
    """The module consumer against the same consumer with #include, clang 19."""
    clang = shutil.which("clang++-19")
    if not clang:
        return ["(clang++-19 not found: the module figures are left out)"]
    build = os.path.join(folder, "modules")
    subprocess.run([os.path.join(ROOT, "container", "modules", "build.sh"), build], check=True,
                   stdout=subprocess.DEVNULL, env=dict(os.environ, CXX=clang))
    consumer = os.path.join(ROOT, "tests", "modules", "consumer.cpp")
    module_flags = ["-std=c++20", "-O0", "-c", "-o", os.devnull,
                    "-fmodule-file=binary_tree=" + os.path.join(build, "binary_tree.pcm"),
                    "-fmodule-file=binary_tree.text=" + os.path.join(build, "binary_tree.text.pcm")]
    include_flags = ["-std=c++20", "-O0", "-c", "-o", os.devnull, "-DBINARY_TREE_CONSUMER_INCLUDES",
                     "-I" + os.path.join(ROOT, "container")]
    jobs = {"import": [clang] + module_flags + [consumer],
            "#include": [clang] + include_flags + [consumer]}
    medians = measure(jobs, rounds)
    return ["| tests/modules/consumer.cpp, clang++-19 -std=c++20 -O0 -c | median ms | ratio |",
            "|---|---:|---:|",
            "| `#include` | %.0f | 1.00x |" % medians["#include"],
            "| `import` | %.0f | %.2fx |" % (medians["import"], medians["import"] / medians["#include"])]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="status 1 when a target is missed")
    parser.add_argument("--rounds", type=int, default=ROUNDS)
    parser.add_argument("--compilers", default="g++,clang++")
    parser.add_argument("--root", default=HERE, help="the checkout whose headers to time")
    parser.add_argument("--no-modules", action="store_true", help="leave the module figures out")
    args = parser.parse_args()
    global ROOT
    ROOT = os.path.abspath(args.root)
    compilers = [c for c in args.compilers.split(",") if shutil.which(c)]
    with tempfile.TemporaryDirectory() as folder:
        rows, missed = header_table(compilers, folder, args.rounds)
        print("\n".join(rows))
        print()
        if not args.no_modules:
            print("\n".join(module_table(folder, args.rounds)))
    if missed:
        print("\nmissed: " + "; ".join(missed), file=sys.stderr)
        if args.check:
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
