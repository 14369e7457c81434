# Sourced by .ci/run and the gate scripts.

# Installs the Debian packages given that are not installed yet, quietly.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "-- installing: ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# run_shards LOG_PREFIX COMMAND...: runs a GoogleTest program (the last
# words of COMMAND, after any wrapper such as valgrind or wine) in one shard
# per core (at most four), each its own process, in parallel; prints each
# shard's summary, the whole log of a shard that fails, and fails if any
# does. Starting one process per case, as CTest does, costs most under
# Valgrind and Wine; one process per shard costs it once. The shards split
# the cases by count, so they suit programs whose cases are all short.
run_shards() {
  local prefix=$1
  shift
  local shards i failed=0 pids=()
  shards=$(nproc)
  ((shards <= 4)) || shards=4
  echo "-- $* in $shards shards"
  for ((i = 0; i < shards; i++)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$@" >"$prefix-$i.log" 2>&1 &
    pids+=($!)
  done
  for ((i = 0; i < shards; i++)); do
    if wait "${pids[$i]}"; then
      grep -E "^\[  PASSED  \]|tests? from .* ran|ERROR SUMMARY" "$prefix-$i.log" || true
    else
      cat "$prefix-$i.log"
      echo "shard $i of $shards failed (log: $prefix-$i.log)"
      failed=1
    fi
  done
  return "$failed"
}
