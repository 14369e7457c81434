#!/bin/sh
# The modules test: builds `binary_tree` and `binary_tree.text` with
# container/modules/build.sh, builds tests/modules/consumer.cpp twice, once
# importing them and once including the headers, runs both, and checks that
# the two print the same, and what the tree holds. Without clang++-19 (CXX
# names another) it says "skipped: " and passes: CTest reports it skipped.
# CXXFLAGS are added to every compile (the gate's release build: -DNDEBUG -O2).
#   tests/modules/run.sh WORK
set -eu
work=$1
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cxx=${CXX:-clang++-19}
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "skipped: $cxx not found (Debian: apt-get install clang-19)"
  exit 0
fi
flags="-std=c++20 -Wall -Wextra -Wpedantic -Werror ${CXXFLAGS:-}"
rm -rf "$work"
mkdir -p "$work"
# shellcheck disable=SC2086  # $flags is a list of flags
CXX=$cxx "$root/container/modules/build.sh" "$work" $flags
# shellcheck disable=SC2086
"$cxx" $flags -fmodule-file=binary_tree="$work/binary_tree.pcm" \
  -fmodule-file=binary_tree.text="$work/binary_tree.text.pcm" \
  "$here/consumer.cpp" "$work/binary_tree.o" "$work/binary_tree.text.o" -o "$work/imports"
# shellcheck disable=SC2086
"$cxx" $flags -DBINARY_TREE_CONSUMER_INCLUDES -I"$root/container" "$here/consumer.cpp" \
  -o "$work/includes"
"$work/imports" >"$work/imports.txt"
"$work/includes" >"$work/includes.txt"
if ! diff -u "$work/includes.txt" "$work/imports.txt"; then
  echo "the consumer prints differently through the modules (above: - headers, + modules)"
  exit 1
fi
for line in "pre-order: 1 2 4 3" "in-order: 2 4 1 3" "level order: 1 2 3 4" \
  "height 2, size 4, lowest common ancestor of 4 and 3: 1" "select 2: 30" \
  "text: (1 (2 () (4)) (3))" "level-order list: [1,2,3,null,4]" "read back equal: yes"; do
  if ! grep -qxF "$line" "$work/imports.txt"; then
    echo "the consumer did not print: $line"
    cat "$work/imports.txt"
    exit 1
  fi
done
grep -q "^refused: binary_tree: " "$work/imports.txt" || {
  echo "the consumer did not catch the module's FormatError"
  exit 1
}
echo "the consumer imports binary_tree and binary_tree.text and prints as the headers do"
