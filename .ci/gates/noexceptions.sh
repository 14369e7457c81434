#!/usr/bin/env bash
# The library built without exceptions (-fno-exceptions, Debug). With g++:
# the test suites that need no exceptions, with GoogleTest built from
# Debian's sources in the same mode; a program that uses every public
# template of the headers that need no exceptions; and the two ways the
# library ends a program there: a count overflow (a death test in the suite)
# and an allocation failure (a program of its own, whose runtime message and
# abort are checked here). With clang++: the same every-template program
# alone, compiled directly and run (the suites would double the time for
# little: the two compilers differ in what they accept, not in what the
# suites check). That dot.h, errors.h and serialize.h refuse such a build
# with their #error is checked with both. About 65 s of CPU time (15 s on
# four cores), of which clang++ and the #error checks take about 4 s.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
cd "$(dirname "$0")/../.."
ensure_packages cmake ninja-build g++ clang libgtest-dev

dir=build/no-exceptions
rm -rf "$dir"
mkdir -p "$dir"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-fno-exceptions \
  -DBINARY_TREE_GTEST_SOURCE_DIR=/usr/src/googletest -DBINARY_TREE_BUILD_BENCH=OFF \
  -DBINARY_TREE_BUILD_EXAMPLES=OFF -DBINARY_TREE_INSTALL=OFF >"$dir/configure.log" || {
  cat "$dir/configure.log"
  exit 1
}
grep "left out" "$dir/configure.log" || true
cmake --build "$dir" --target binary_tree_tests binary_tree_allocation_failure \
  binary_tree_every_template
"$dir/tests/tests" --gtest_filter='-Deep*:*/Deep*' --gtest_brief=1
"$dir/tests/binary_tree_every_template"

flags=(-std=c++17 -fno-exceptions -Wall -Wextra -Wpedantic -Werror -Icontainer)
clang++ "${flags[@]}" tests/no_exceptions/every_template.cpp -o "$dir/every_template_clang"
"$dir/every_template_clang"
for compiler in g++ clang++; do
  for header in dot errors serialize svg; do
    if echo "#include <binary_tree/$header.h>" |
      "$compiler" "${flags[@]}" -x c++ -fsyntax-only - 2>"$dir/refused.log"; then
      echo "$header.h compiled with $compiler without exceptions: it should refuse with its #error"
      exit 1
    fi
    grep -q "$header.h .*needs exceptions" "$dir/refused.log" || {
      cat "$dir/refused.log"
      exit 1
    }
  done
done

for scenario in insert copy; do
  status=0
  "$dir/tests/binary_tree_allocation_failure" "$scenario" 2>"$dir/allocation_failure.log" || status=$?
  cat "$dir/allocation_failure.log"
  if ((status != 134)) || ! grep -q "std::bad_alloc" "$dir/allocation_failure.log"; then
    echo "allocation failure ($scenario): expected an abort naming std::bad_alloc, got status $status"
    exit 1
  fi
done
echo "-- no exceptions: the suites and every template passed (g++; clang++ the templates), and both failures ended the program with a message"
