#!/usr/bin/env bash
# Memcheck over the driver and the test binary of the dev build (built by the
# tests step before, so only reused here). The suites named Deep* (ten
# million nodes; see tests/CMakeLists.txt) are left to the optimised and
# sanitizer runs: under Valgrind they take minutes each, and they run the
# same code as the small trees here. The test binary runs in as many
# GoogleTest shards as there are cores (Memcheck runs one thread at a time),
# each shard its own process with its own leak check.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
cd "$(dirname "$0")/../.."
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

run_shards build/dev/valgrind-tests "${memcheck[@]}" build/dev/tests/tests \
  --gtest_filter='-Deep*:*/Deep*' --gtest_brief=1
