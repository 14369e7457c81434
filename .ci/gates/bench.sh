#!/usr/bin/env bash
# Smoke run of the benchmarks: builds them in Release and runs each once at
# the smallest size, on every allocator. No timing is judged here (bench/run
# measures); a benchmark whose own check fails (a copy that compares
# unequal, nodes left after Remove) fails the gate.
source "$(dirname "$0")/../lib.sh"
set -euo pipefail
ensure_packages cmake ninja-build g++ libbenchmark-dev

echo "-- configuring and building the benchmarks (preset bench)"
cmake --preset bench
cmake --build --preset bench

echo "-- running every benchmark once at 1000 nodes"
log=build/bench/smoke.log
build/bench/bench/bench --benchmark_filter='/1000/' --benchmark_repetitions=1 \
  --benchmark_min_time=0.01 | tee "$log"
if grep -q 'ERROR OCCURRED' "$log"; then
  echo "a benchmark's own check failed"
  exit 1
fi
echo "-- Write and Read once at 1M nodes (complete tree and chain)"
build/bench/bench/serialize_bench --benchmark_filter='/(complete|chain)/1000000/' \
  --benchmark_repetitions=1 | tee "$log"
if grep -q 'ERROR OCCURRED' "$log"; then
  echo "a serialize benchmark's own check failed"
  exit 1
fi
echo "-- the summary benchmarks once: the rope at 10k edits, Select and Rank"
build/bench/bench/summary_bench --benchmark_filter='rope/.*/10000/|select|rank|pbds' \
  --benchmark_min_time=0.01 | tee "$log"
if grep -q 'ERROR OCCURRED' "$log"; then
  echo "a summary benchmark's own check failed"
  exit 1
fi
echo "-- erase once at its smallest depth, and the walks that erase"
build/bench/bench/erase_bench --benchmark_filter='Leaf/1000/|ns_per_node' \
  --benchmark_repetitions=1 --benchmark_min_time=0.01 | tee "$log"
if grep -q 'ERROR OCCURRED' "$log"; then
  echo "an erase benchmark's own check failed"
  exit 1
fi
echo "-- Layout and WriteSvg once at 1000 nodes (dot is timed by hand, never here)"
build/bench/bench/picture_bench --benchmark_filter='/1000$' \
  --benchmark_repetitions=1 --benchmark_min_time=0.01 | tee "$log"
if grep -q 'ERROR OCCURRED' "$log"; then
  echo "a picture benchmark's own check failed"
  exit 1
fi
echo "-- memory helper modes"
build/bench/bench/bench --sizes
build/bench/bench/bench --peak-rss tree 1000
build/bench/bench/bench --peak-rss set 1000
echo "-- the hand-rolled tree's overflow depth, bisected in child processes"
for what in destroy copy compare; do
  build/bench/bench/bench --overflow-depth "$what"
done
