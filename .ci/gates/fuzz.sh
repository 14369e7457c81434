#!/usr/bin/env bash
# The libFuzzer targets (ASan, UBSan, LeakSanitizer), the tree operations,
# Read and the three text readers (ReadText, ReadLevelOrder, ReadJson): each
# first on every committed input, then for a fifth of the gate's bounded time
# (FUZZ_SECONDS, 120 s by default, the same total as with two targets) from a
# copy of its seed corpus, so the committed corpora never change. Any crash, sanitizer report or failed check fails the gate; the
# input that caused it is printed and kept.
source "$(dirname "$0")/../lib.sh"
set -euo pipefail
ensure_packages cmake ninja-build clang libclang-rt-14-dev nlohmann-json3-dev

total=${FUZZ_SECONDS:-120}
targets=5
seconds=$((total / targets > 0 ? total / targets : 1))  # each target's share
artifacts=build/fuzz/artifacts

echo "-- configuring and building the fuzz targets (preset fuzz)"
cmake --preset fuzz
cmake --build --preset fuzz

top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
shopt -s nullglob

# fuzz_one NAME FUZZER CORPUS KEEP [COMMITTED...]: KEEP is where an input that
# finds a fault is committed.
fuzz_one() {
  local name=$1 fuzzer=$2 corpus=$3 keep=$4
  shift 4
  local committed=("$@")
  local work=$top/$name
  mkdir -p "$work/corpus" "$artifacts"
  cp "$corpus"/* "$work/corpus/"
  echo "-- $name: replaying ${#committed[@]} committed inputs"
  "$fuzzer" "${committed[@]}" >"$work/replay.log" 2>&1 || {
    cat "$work/replay.log"
    echo "fuzz $name: a committed input fails"
    exit 1
  }

  echo "-- $name: fuzzing for ${seconds}s from the seed corpus"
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
    echo "fuzz $name: the fuzzer found a fault (status $status); commit the input to $keep/"
    exit 1
  fi
  grep -E '^(INFO: Seed|INFO: seed corpus|Done )|^stat::|DONE ' "$work/fuzz.log" || true
  units=$(sed -n 's/^stat::number_of_executed_units:[[:space:]]*//p' "$work/fuzz.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec:[[:space:]]*//p' "$work/fuzz.log")
  echo "fuzz $name: ${units:-?} inputs run in ${seconds}s (${rate:-?}/s), no fault found"
}

fuzz_one tree build/fuzz/fuzz/fuzz fuzz/corpus fuzz/regressions fuzz/regressions/* fuzz/corpus/*
fuzz_one read build/fuzz/fuzz/read_fuzz fuzz/read_corpus fuzz/read_corpus fuzz/read_corpus/*
fuzz_one svg build/fuzz/fuzz/svg_fuzz fuzz/svg_corpus fuzz/svg_corpus fuzz/svg_corpus/*
for form in text level_order json; do
  fuzz_one "$form" "build/fuzz/fuzz/${form}_fuzz" "fuzz/${form}_corpus" "fuzz/${form}_corpus" \
    "fuzz/${form}_corpus"/*
done
