#!/usr/bin/env bash
# Every test built with clang++ under AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer; any report fails the run. The tests' allocation hook
# replaces operator new with malloc-backed functions, which ASan still sees:
# leaks, use after free and overflows are caught, new/delete mismatches are not.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
ensure_packages clang libclang-rt-14-dev
cmake --workflow --preset asan
