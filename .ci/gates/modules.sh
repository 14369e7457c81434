#!/usr/bin/env bash
# The C++20 modules `binary_tree` and `binary_tree.text` (container/modules/),
# built with Debian's clang 19 (installed here; the README's test command
# does not need it), and the consumer that imports them
# (tests/modules/run.sh): it must run, not be skipped, and print what the
# same consumer including the headers prints. Then the same in a release
# build (-DNDEBUG -O2), whose module is the unchecked mode's. About 10 s.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
cd "$(dirname "$0")/../.."
ensure_packages clang-19 g++

dir=build/modules
rm -rf "$dir"
mkdir -p "$dir"
for mode in debug release; do
  flags=()
  [[ $mode == release ]] && flags=(-DNDEBUG -O2)
  CXX=clang++-19 CXXFLAGS="${flags[*]}" sh tests/modules/run.sh "$dir/$mode" >"$dir/$mode.log" 2>&1 || {
    cat "$dir/$mode.log"
    exit 1
  }
  if grep -q "^skipped: " "$dir/$mode.log"; then
    cat "$dir/$mode.log"
    exit 1
  fi
  echo "-- $mode: $(tail -1 "$dir/$mode.log")"
done
