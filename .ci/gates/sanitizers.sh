#!/usr/bin/env bash
# Every test built with clang++ under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer; any report fails the run. The tests' allocation hook
# replaces operator new with malloc-backed functions, which ASan still sees:
# leaks, use after free and overflows are caught, new/delete mismatches are not.
# The suites named Deep* (ten million nodes, random shapes thousands of
# levels deep; tests/CMakeLists.txt) run here as well as in the optimised
# build: a use after free or a leak in the middle of a long chain shows only
# where the chain is long. CTest runs them one process per case, two at a
# time, which keeps both cores busy to the end: the Deep cases take from a
# few seconds to minutes each under ASan, and GoogleTest's shards, which
# split the cases by count, left one shard three minutes behind the other.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
ensure_packages clang libclang-rt-14-dev
cmake --workflow --preset asan
