#!/usr/bin/env bash
# Builds GoogleTest (with GoogleMock) for 32-bit Windows from the sources
# Debian's googletest package installs in /usr/src/googletest, and installs
# it in build/windows-googletest/prefix, where the windows preset's
# find_package(GTest) looks. Run from anywhere; a rerun rebuilds only what
# changed.
set -euo pipefail
cd "$(dirname "$0")/.."

src=/usr/src/googletest
out=$PWD/build/windows-googletest
if [[ ! -f $src/CMakeLists.txt ]]; then
  echo "$src/CMakeLists.txt is missing: apt-get install googletest" >&2
  exit 1
fi

set -x
cmake -S "$src" -B "$out/build" -G Ninja \
  --toolchain "$PWD/cmake/toolchains/i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$out/prefix" \
  -DCMAKE_INSTALL_MESSAGE=LAZY
cmake --build "$out/build"
cmake --install "$out/build"
