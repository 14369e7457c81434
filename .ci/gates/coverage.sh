#!/usr/bin/env bash
# Line and branch coverage of container/ by the whole test suite, from
# clang's source-based coverage. Reported, not judged.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
ensure_packages clang llvm
rm -rf build/coverage/profiles
cmake --workflow --preset coverage
llvm-profdata merge -sparse -o build/coverage/tests.profdata build/coverage/profiles/*.profraw
llvm-cov report build/coverage/tests/tests -instr-profile=build/coverage/tests.profdata \
  -show-branch-summary "$PWD/container/"
