#!/usr/bin/env bash
# clang-format and clang-tidy over the project's own sources; any finding fails.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
ensure_packages clang clang-format clang-tidy libgtest-dev libbenchmark-dev

mapfile -t sources < <(git ls-files '*.h' '*.cpp')
echo "-- clang-format on ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

cmake --preset lint >/dev/null
# The fuzz target's own flags need clang's fuzzer runtime; it is linted
# through the replay build, which compiles the same source.
mapfile -t units < <(git ls-files '*.cpp')
echo "-- clang-tidy on ${#units[@]} translation units"
run-clang-tidy -p build/lint -quiet "${units[@]/#/$PWD/}" >build/lint/clang-tidy.log 2>&1 || true
sed 's/\x1b\[[0-9;]*m//g' build/lint/clang-tidy.log | grep -E '(warning|error):' && {
  echo "clang-tidy reported findings"
  exit 1
}
echo "-- clang-tidy: no findings"
