#!/usr/bin/env bash
# Memcheck over the driver and the test binary of the dev build. The
# ten-million-node trees and lists (the suites named Deep*) are left to the
# native and sanitizer runs: under Valgrind they take minutes each, and they
# run the same code as the small trees here.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
ensure_packages valgrind
cmake --preset dev >/dev/null
cmake --build --preset dev

# nouserintercepts: the tests' own operator new must stay in place, or the
# allocation counts the tests check would read zero.
memcheck=(valgrind --soname-synonyms=somalloc=nouserintercepts --leak-check=full
  --errors-for-leak-kinds=definite,indirect,possible --error-exitcode=1)
log=build/dev/valgrind-driver.log
"${memcheck[@]}" --log-file="$log" build/dev/driver/binary_tree_driver one "" two
cat "$log"
grep -q "ERROR SUMMARY: 0 errors" "$log"
grep -q "in use at exit: 0 bytes in 0 blocks" "$log"

"${memcheck[@]}" build/dev/tests/tests --gtest_filter='-*Deep*'
