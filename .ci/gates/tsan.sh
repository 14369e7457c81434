#!/usr/bin/env bash
# The tests built with clang++ under ThreadSanitizer, among them the test of
# const operations on one tree from many threads; any report fails the run.
# ThreadSanitizer brings its own operator new, so the counting allocation
# hook is off in this build and only the thread-safety suite runs, so only
# the unit-test binary is built (the tsan build preset's one target).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
ensure_packages clang libclang-rt-14-dev
cmake --workflow --preset tsan
