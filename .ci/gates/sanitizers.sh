#!/usr/bin/env bash
# Every test built with clang++ under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer; any report fails the run. The tests' allocation hook
# replaces operator new with malloc-backed functions, which ASan still sees:
# leaks, use after free and overflows are caught, new/delete mismatches are not.
# The suites named Deep* (ten million nodes, random shapes thousands of
# levels deep; tests/CMakeLists.txt) run here as well as in the optimised
# build: a use after free or a leak in the middle of a long chain shows only
# where the chain is long. The unit-test binary runs in one shard per core,
# each a process of its own (a sanitized process per case, as CTest starts
# them, costs a tenth of a second each: some 1500 of them); CTest runs the
# rest (`-LE unit`). `cmake --workflow --preset asan` runs the same tests
# one process per case.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
cd "$(dirname "$0")/../.."
ensure_packages clang libclang-rt-14-dev
cmake --preset asan
cmake --build --preset asan
# The asan test preset's settings, for the shards.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_shards build/asan/unit build/asan/tests/tests --gtest_brief=1
ctest --preset asan -LE unit
