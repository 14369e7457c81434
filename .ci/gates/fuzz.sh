#!/usr/bin/env bash
# The libFuzzer target (ASan, UBSan, LeakSanitizer): first on every committed
# input, then for a bounded time from a copy of the seed corpus, so the
# committed corpus never changes. Any crash, sanitizer report or failed check
# fails the gate; the input that caused it is printed and kept.
source "$(dirname "$0")/../lib.sh"
set -euo pipefail
ensure_packages cmake ninja-build clang libclang-rt-14-dev

seconds=${FUZZ_SECONDS:-120}
fuzzer=build/fuzz/fuzz/fuzz
artifacts=build/fuzz/artifacts

echo "-- configuring and building the fuzz target (preset fuzz)"
cmake --preset fuzz
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$artifacts"
cp fuzz/corpus/* "$work/corpus/"

shopt -s nullglob
committed=(fuzz/regressions/* fuzz/corpus/*)
echo "-- replaying ${#committed[@]} committed inputs"
"$fuzzer" "${committed[@]}" >"$work/replay.log" 2>&1 || {
  cat "$work/replay.log"
  echo "fuzz: a committed input fails"
  exit 1
}

echo "-- fuzzing for ${seconds}s from the seed corpus"
status=0
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=30 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/corpus" >"$work/fuzz.log" 2>&1 || status=$?
crashes=("$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* "$work"/slow-unit-*)
if ((status != 0 || ${#crashes[@]})); then
  # Everything but the progress lines: the report and the stack.
  grep -v -E '^#[0-9]+' "$work/fuzz.log" | tail -n 150
  for input in "${crashes[@]}"; do
    cp "$input" "$artifacts/"
    echo "-- failing input $(basename "$input") (kept in $artifacts/), base64:"
    base64 "$input"
  done
  echo "fuzz: the fuzzer found a fault (status $status); commit the input to fuzz/regressions/"
  exit 1
fi
grep -E '^(INFO: Seed|INFO: seed corpus|Done )|^stat::|DONE ' "$work/fuzz.log" || true
units=$(sed -n 's/^stat::number_of_executed_units:[[:space:]]*//p' "$work/fuzz.log")
rate=$(sed -n 's/^stat::average_exec_per_sec:[[:space:]]*//p' "$work/fuzz.log")
echo "fuzz: ${units:-?} inputs run in ${seconds}s (${rate:-?}/s), no fault found"
