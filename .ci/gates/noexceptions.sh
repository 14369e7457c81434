#!/usr/bin/env bash
# The library built without exceptions (-fno-exceptions, g++, Debug): the
# test suites that need no exceptions, with GoogleTest built from Debian's
# sources in the same mode, and the two ways the library ends a program
# there: a count overflow (a death test in the suite) and an allocation
# failure (a program of its own, whose runtime message and abort are checked
# here). About 35 s of CPU time: some 20 s on two cores.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
cd "$(dirname "$0")/../.."
ensure_packages cmake ninja-build g++ libgtest-dev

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
cmake --build "$dir" --target binary_tree_tests binary_tree_allocation_failure
"$dir/tests/tests" --gtest_filter='-*Deep*' --gtest_brief=1

for scenario in insert copy; do
  status=0
  "$dir/tests/binary_tree_allocation_failure" "$scenario" 2>"$dir/allocation_failure.log" || status=$?
  cat "$dir/allocation_failure.log"
  if ((status != 134)) || ! grep -q "std::bad_alloc" "$dir/allocation_failure.log"; then
    echo "allocation failure ($scenario): expected an abort naming std::bad_alloc, got status $status"
    exit 1
  fi
done
echo "-- no exceptions: the suites passed, and both failures ended the program with a message"
