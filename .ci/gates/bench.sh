#!/usr/bin/env bash
# Smoke run of the benchmarks: builds them in Release and runs each once at
# the smallest size. No timing is judged here; bench/run measures.
source "$(dirname "$0")/../lib.sh"
set -euo pipefail
ensure_packages cmake ninja-build g++ libbenchmark-dev

echo "-- configuring and building the benchmarks (preset bench)"
cmake --preset bench
cmake --build --preset bench

echo "-- running every benchmark once at 1000 nodes"
build/bench/bench/bench --benchmark_filter='/1000/' --benchmark_repetitions=1 \
  --benchmark_min_time=0.01
echo "-- memory helper modes"
build/bench/bench/bench --sizes
build/bench/bench/bench --peak-rss tree 1000
build/bench/bench/bench --peak-rss set 1000
