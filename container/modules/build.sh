#!/bin/sh
# Builds the C++20 modules `binary_tree` and `binary_tree.text` with clang
# (19 or later; CXX, default clang++-19) into OUT: binary_tree.pcm and
# binary_tree.text.pcm, the precompiled interfaces a consumer imports, and
# binary_tree.o and binary_tree.text.o, which it links. Extra arguments go to
# every compile (the consumer's flags: -DNDEBUG, -O2, -stdlib=libc++).
#   container/modules/build.sh OUT [FLAGS...]
#   clang++-19 -std=c++20 -fmodule-file=binary_tree=OUT/binary_tree.pcm \
#     -fmodule-file=binary_tree.text=OUT/binary_tree.text.pcm app.cpp \
#     OUT/binary_tree.o OUT/binary_tree.text.o
set -eu
[ $# -ge 1 ] || { echo "usage: $0 OUT [FLAGS...]" >&2; exit 2; }
out=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
cxx=${CXX:-clang++-19}
mkdir -p "$out"
"$cxx" -std=c++20 -I"$here/.." "$@" --precompile "$here/binary_tree.cppm" \
  -o "$out/binary_tree.pcm"
"$cxx" -std=c++20 "$@" -c "$out/binary_tree.pcm" -o "$out/binary_tree.o"
"$cxx" -std=c++20 -I"$here/.." "$@" -fmodule-file=binary_tree="$out/binary_tree.pcm" \
  --precompile "$here/binary_tree.text.cppm" -o "$out/binary_tree.text.pcm"
"$cxx" -std=c++20 "$@" -fmodule-file=binary_tree="$out/binary_tree.pcm" \
  -c "$out/binary_tree.text.pcm" -o "$out/binary_tree.text.o"
