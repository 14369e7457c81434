#!/usr/bin/env bash
# The whole project at each language level it supports: built and tested as
# C++17 and as C++20 with g++ and with clang++ (build/std-gcc-17, ...), and
# built as C++23 by each compiler that accepts it; then the test suites built
# and run with clang++ -stdlib=libc++ (Debian 12's libc++ 14, which has no
# <memory_resource>: the std::pmr suites are left out there, and GoogleTest
# is built from Debian's sources with libc++, since the prebuilt one is
# libstdc++'s). Strict ISO modes (no GNU extensions); Debug builds, as the
# test preset uses. The ten-million-node
# suites (Deep*) are left to the main test run: they run the same code as the
# small trees here. The clang C++17 build hides the optional dependencies
# (nlohmann/json, fmt) from find_package, so the library is built and tested
# without them too; that costs no build of its own (it compiles two suites
# fewer), the other builds test json.h and fmt.h.
#   STANDARDS_BUILD_PREFIX  build folders' common prefix (default build/std)
#   STANDARDS_COMPILERS     the compilers, of gcc and clang (default both)
#   CMAKE_BUILD_PARALLEL_LEVEL, CTEST_PARALLEL_LEVEL  jobs (default: cores)
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
cd "$(dirname "$0")/../.."
ensure_packages cmake ninja-build g++ clang libc++-dev libc++abi-dev libgtest-dev libgmock-dev \
  libbenchmark-dev gdb lldb pkg-config nlohmann-json3-dev libfmt-dev

prefix=${STANDARDS_BUILD_PREFIX:-build/std}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# configure NAME COMPILER STANDARD [CMAKE ARGUMENTS...]: a fresh build
# folder for that level.
configure() {
  local dir=$prefix-$1
  echo "-- $1: $2 as C++$3 in $dir"
  rm -rf "$dir"
  mkdir -p "$dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$2" \
    -DCMAKE_CXX_STANDARD="$3" -DCMAKE_CXX_STANDARD_REQUIRED=ON -DCMAKE_CXX_EXTENSIONS=OFF \
    "${@:4}" >"$dir/configure.log" || {
    cat "$dir/configure.log"
    return 1
  }
}

# expect_level NAME FLAG: the test binary was compiled with FLAG, so the level
# asked for is the level used (the library's own C++17 minimum must not win).
expect_level() {
  grep -q -- "$2" "$prefix-$1/build.ninja" || {
    echo "$1: no $2 on the compile lines"
    return 1
  }
}

# accepts COMPILER FLAG: whether the compiler takes that -std flag.
accepts() {
  echo 'int main() { return 0; }' | "$1" "$2" -x c++ -fsyntax-only - 2>/dev/null
}

for compiler in ${STANDARDS_COMPILERS:-gcc clang}; do
  cxx=$([[ $compiler == gcc ]] && echo g++ || echo clang++)
  for standard in 17 20; do
    name=$compiler-$standard
    hidden=()
    if [[ $name == clang-17 ]]; then
      hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON -DCMAKE_DISABLE_FIND_PACKAGE_fmt=ON)
    fi
    configure "$name" "$cxx" "$standard" "${hidden[@]}"
    expect_level "$name" "-std=c++$standard"
    if ((${#hidden[@]})); then
      grep -q "No nlohmann_json" "$prefix-$name/configure.log" &&
        grep -q "No fmt" "$prefix-$name/configure.log" || {
        echo "$name: the optional dependencies were not hidden"
        exit 1
      }
    fi
    cmake --build "$prefix-$name"
    ctest --test-dir "$prefix-$name" --output-on-failure --no-tests=error -E 'Deep'
  done

  # CMake passes -std=c++23 or, to a compiler that knows only the draft's
  # name (clang 14), -std=c++2b.
  flag=
  for candidate in -std=c++23 -std=c++2b; do
    if accepts "$cxx" "$candidate"; then
      flag=$candidate
      break
    fi
  done
  if [[ -z $flag ]]; then
    echo "-- $compiler-23: $cxx accepts neither -std=c++23 nor -std=c++2b; not built"
    continue
  fi
  configure "$compiler-23" "$cxx" 23
  expect_level "$compiler-23" "-std=c++2[3b]"
  cmake --build "$prefix-$compiler-23"
done
# libc++: the test binary alone (the other targets and tests are the
# libstdc++ builds' business): about 30 s of CPU time, some 15 s on two
# cores.
if [[ " ${STANDARDS_COMPILERS:-gcc clang} " == *" clang "* ]]; then
  dir=$prefix-clang-libcxx
  echo "-- clang-libcxx: clang++ -stdlib=libc++ in $dir"
  rm -rf "$dir"
  mkdir -p "$dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_CXX_EXTENSIONS=OFF \
    -DBINARY_TREE_GTEST_SOURCE_DIR=/usr/src/googletest -DBINARY_TREE_BUILD_BENCH=OFF \
    -DBINARY_TREE_BUILD_EXAMPLES=OFF -DBINARY_TREE_INSTALL=OFF >"$dir/configure.log" || {
    cat "$dir/configure.log"
    exit 1
  }
  grep "left out" "$dir/configure.log" || true
  cmake --build "$dir" --target binary_tree_tests
  grep -q -- "-stdlib=libc++" "$dir/build.ninja"
  "$dir/tests/tests" --gtest_filter='-*Deep*' --gtest_brief=1
fi
echo "-- standards: every build passed"
