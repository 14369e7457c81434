#!/usr/bin/env bash
# Line and branch coverage of container/ by the unit-test binary, from
# clang's source-based coverage. Reported, not judged. Only that binary is
# built and run (once, every suite but the Deep* ones, which run the same
# lines as the small trees and take minutes instrumented), and only its
# profiles are merged: a profile of another program that compiles the same
# inline functions differently (the C++20 tests, the deep-checks program)
# would not match the report's binary and drop part of the data.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
cd "$(dirname "$0")/../.."
ensure_packages clang llvm
profiles=$PWD/build/coverage/profiles
rm -rf "$profiles"
cmake --preset coverage >/dev/null
cmake --build --preset coverage --target binary_tree_tests
# %p: the death tests' children write profiles of their own.
LLVM_PROFILE_FILE="$profiles/tests-%p.profraw" build/coverage/tests/tests \
  --gtest_filter='-Deep*:*/Deep*' --gtest_brief=1
llvm-profdata merge -sparse -o build/coverage/tests.profdata "$profiles"/tests-*.profraw
llvm-cov report build/coverage/tests/tests -instr-profile=build/coverage/tests.profdata \
  -show-branch-summary "$PWD/container/"
