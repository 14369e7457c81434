#!/usr/bin/env bash
# Gate: the driver and the unit tests built as 32-bit Windows console
# programs with MinGW-w64 (cmake/toolchains/i686-w64-mingw32.cmake, the
# windows preset) and run under Wine. Fails unless both are PE32 Intel 80386
# console executables, every test passes under Wine, and the driver exits 0
# with nothing on stdout or stderr. The suites named Deep* (ten million
# nodes; tests/CMakeLists.txt) are left out by the windows test preset: a
# Debug build under Wine runs them slowest of all, and the small-stack runner
# bounds their stack the same way in every build, so the optimised and
# sanitizer builds see what they check.
source "$(dirname "$0")/../lib.sh"
set -euo pipefail
cd "$(dirname "$0")/../.."

step() {
  echo "-- $*"
  "$@"
}

# wine32 is an i386 package; the foreign architecture is added once.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  step dpkg --add-architecture i386
  step apt-get update -qq
fi
ensure_packages cmake ninja-build file googletest g++-mingw-w64-i686-posix wine wine32:i386

export WINEDEBUG=-all
export WINEPREFIX=$PWD/build/windows-wine  # the windows presets use the same one
echo "-- WINEDEBUG=$WINEDEBUG WINEPREFIX=$WINEPREFIX"

# A server still running for this prefix, even a persistent one from a
# gate that was interrupted, would make `wineserver -w` below wait for ever.
if [[ -d $WINEPREFIX ]]; then
  step wineserver -k || true
fi

# A new prefix announces itself on stderr, so it is made (or brought up to
# date) before anything is checked; its parent must exist, the prefix must
# not. Then one persistent wineserver, with Wine's background services,
# serves every program the gate runs: a server or service started by a test
# would inherit that test's output pipe and keep CTest waiting on it until
# the server exits.
mkdir -p "$(dirname "$WINEPREFIX")"
step wineboot -i
step wineserver -w
step wineserver -p
trap 'echo "-- wineserver -k"; wineserver -k || true' EXIT
step wineboot

step bash cmake/windows-googletest.sh
step cmake --preset windows
step cmake --build --preset windows

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

driver=build/windows/driver/binary_tree_driver.exe
tests=build/windows/tests/tests.exe
for exe in "$driver" "$tests"; do
  echo "-- file $exe"
  kind=$(file -b "$exe")
  echo "$kind"
  [[ $kind == "PE32 executable (console) Intel 80386,"* ]] ||
    fail "$exe is not a PE32 Intel 80386 console executable"
done

out=$(mktemp)
err=$(mktemp)
echo "-- wine $driver"
status=0
wine "$driver" >"$out" 2>"$err" </dev/null || status=$?
out_bytes=$(wc -c <"$out")
err_bytes=$(wc -c <"$err")
echo "exit status $status, $out_bytes bytes on stdout, $err_bytes on stderr"
if ((status != 0 || out_bytes != 0 || err_bytes != 0)); then
  echo "stdout:"
  cat "$out"
  echo
  echo "stderr:"
  cat "$err"
  echo
  fail "the driver must exit 0 and write nothing"
fi
rm -f "$out" "$err"

# The unit-test binary in shards, one Wine process each (a Wine process per
# case, as CTest starts them, costs about a tenth of a second: some 1400 of
# them), then the rest of CTest; `ctest --preset windows` runs them all one
# process per case.
run_shards build/windows/unit wine "$tests" --gtest_filter='-Deep*:*/Deep*' --gtest_brief=1 \
  </dev/null || fail "the unit tests under Wine"
echo "-- ctest --preset windows -LE unit"
ctest --preset windows -LE unit </dev/null || fail "tests under Wine"

exit "$failed"
