#!/usr/bin/env bash
# The project at each language level it supports, with g++ and with clang++
# (strict ISO modes, no GNU extensions; Debug, as the test preset uses), and
# with clang++ -stdlib=libc++ (Debian 12's libc++ 14, which has no
# <memory_resource>: the std::pmr suites are left out there, and GoogleTest
# is built from Debian's sources with libc++, since the prebuilt one is
# libstdc++'s).
#
# Every compiler, level and library is checked, but the whole suite runs
# only where the whole suite can see something new:
# - g++ as C++20: every target built (but the benchmarks, which the bench
#   gate builds) and every suite of the test binary run (but the Deep*
#   suites, which run the same code as the small trees: tests/CMakeLists.txt),
#   the one full build at the level where the most differs (concepts,
#   char8_t literals, rewritten comparisons). The rest of CTest (examples,
#   consumers, compile checks) does not depend on the level it is built at
#   and runs in the tests step;
# - libc++: every suite of the test binary, since the standard library under
#   all of them differs;
# - g++ as C++17 and C++23, clang++ as C++17, C++20 and C++23: the suites
#   whose code differs by level (ranges: the C++20 range concepts; fmt and
#   json: the optional dependencies and std::format's neighbours; allocator
#   and uses_allocator: std::pmr and uses-allocator construction, which
#   C++20 changed; value_semantics: the comparisons C++20 rewrites; text: its
#   JSON rows, absent without nlohmann/json). The other suites compile the
#   same templates the same way at each level; C++17 with both compilers is
#   built whole by the tests step (g++) and the sanitizers gate (clang++).
# The compile checks (ctest -R ^compile) pass -std=c++17 themselves and run
# with both compilers in every build: the tests step runs them already, so
# they are not repeated here. The clang C++17 build hides the optional
# dependencies (nlohmann/json, fmt) from find_package, so the library is
# built and tested without them too (the fmt and json suites are left out).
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

# The suites of the builds that run a subset (see above), and the filter
# that leaves out the Deep* suites.
level_suites="ranges;fmt;json;allocator;uses_allocator;value_semantics;text"
not_deep='-Deep*:*/Deep*'

# unit_tests NAME: build the test binary of NAME's folder and run it, one
# process for every suite it holds.
unit_tests() {
  cmake --build "$prefix-$1" --target binary_tree_tests
  "$prefix-$1/tests/tests" --gtest_filter="$not_deep" --gtest_brief=1
}

for compiler in ${STANDARDS_COMPILERS:-gcc clang}; do
  cxx=$([[ $compiler == gcc ]] && echo g++ || echo clang++)
  for standard in 17 20; do
    name=$compiler-$standard
    hidden=()
    if [[ $name == clang-17 ]]; then
      hidden=(-DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON -DCMAKE_DISABLE_FIND_PACKAGE_fmt=ON)
    fi
    suites=("-DBINARY_TREE_TEST_SUITES=$level_suites")
    [[ $name != gcc-20 ]] || suites=(-DBINARY_TREE_BUILD_BENCH=OFF)
    configure "$name" "$cxx" "$standard" "${hidden[@]}" "${suites[@]}"
    expect_level "$name" "-std=c++$standard"
    if ((${#hidden[@]})); then
      grep -q "No nlohmann_json" "$prefix-$name/configure.log" &&
        grep -q "No fmt" "$prefix-$name/configure.log" || {
        echo "$name: the optional dependencies were not hidden"
        exit 1
      }
    fi
    [[ $name != gcc-20 ]] || cmake --build "$prefix-$name"
    unit_tests "$name"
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
  configure "$compiler-23" "$cxx" 23 "-DBINARY_TREE_TEST_SUITES=$level_suites"
  expect_level "$compiler-23" "-std=c++2[3b]"
  unit_tests "$compiler-23"
done
# libc++: the test binary alone, every suite (the other targets and tests
# are the libstdc++ builds' business).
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
  "$dir/tests/tests" --gtest_filter="$not_deep" --gtest_brief=1
fi
echo "-- standards: every build passed"
