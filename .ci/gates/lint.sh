#!/usr/bin/env bash
# clang-format and clang-tidy over the project's own sources; any finding
# fails. clang-tidy reads the lint build's compilation database (configured
# only, about 2 s; no precompiled headers, so nothing must be built first)
# and runs once over each tracked translation unit in it, as many at a time
# as there are cores (more would only share the same cores and memory),
# largest first. Findings in
# the project's headers are reported through every unit that includes them
# (.clang-tidy's HeaderFilterRegex). Almost all of the time is the static
# analyzer (clang-analyzer-*) on the units' own functions: 94 s of
# tests/serialize_test.cpp's 100 s, against 6 s for parsing and every other
# check; checking each header through one unit would save only that small
# part, and it would lose the analyzer's paths into header code from the
# other units. Before the real run, a self-test plants a finding in a
# header under container/ and one in a test and requires both reported.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
cd "$(dirname "$0")/../.."
ensure_packages clang clang-format clang-tidy libgtest-dev libbenchmark-dev

mapfile -t sources < <(git ls-files '*.h' '*.cpp')
echo "-- clang-format on ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

cmake --preset lint >/dev/null
jobs=$(nproc)

# tidy DATABASE_DIR LOG UNITS...: clang-tidy over the units, in the order
# given; the findings, stripped of colour, are left in LOG.findings.
tidy() {
  local db=$1 log=$2
  shift 2
  printf '%s\n' "$@" | xargs -d '\n' -n 1 -P "$jobs" clang-tidy -p "$db" -quiet >"$log" 2>&1 || true
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '(warning|error):' >"$log.findings" || true
}

# The self-test: a header of the library's layout and a test that includes
# it, compiled as a test suite is, each with one finding.
planted=$PWD/build/lint/planted
rm -rf "$planted"
mkdir -p "$planted/container/binary_tree" "$planted/tests"
cat >"$planted/container/binary_tree/planted.h" <<'CPP'
#pragma once
inline int* PlantedNone() { return 0; }
CPP
cat >"$planted/tests/planted_test.cpp" <<'CPP'
#include <binary_tree/planted.h>
int main() {
  int* none = 0;
  return none == PlantedNone() ? 0 : 1;
}
CPP
python3 - "$PWD/build/lint/compile_commands.json" "$planted" <<'PY'
import json, sys
database, planted = sys.argv[1], sys.argv[2]
entry = next(e for e in json.load(open(database)) if e["file"].endswith("tests/rotation_test.cpp"))
source = planted + "/tests/planted_test.cpp"
command = entry["command"].replace(entry["file"], source)
command += " -I" + planted + "/container"
json.dump([{"directory": entry["directory"], "command": command, "file": source}],
          open(planted + "/compile_commands.json", "w"))
PY
tidy "$planted" "$planted/clang-tidy.log" "$planted/tests/planted_test.cpp"
for where in "container/binary_tree/planted.h:2:" "tests/planted_test.cpp:3:"; do
  grep -q "$where.*modernize-use-nullptr" "$planted/clang-tidy.log.findings" || {
    cat "$planted/clang-tidy.log"
    echo "lint self-test: the finding planted at $where was not reported"
    exit 1
  }
done
echo "-- clang-tidy self-test: the planted findings in a header and a test are reported"

# The tracked units that the database holds (the fuzz target's own flags
# need clang's fuzzer runtime; it is linted through the replay build, which
# compiles the same source), largest first, so that no long unit is left to
# run alone at the end.
mapfile -t units < <(python3 - "$PWD" <<'PY'
import json, os, subprocess, sys
root = sys.argv[1]
tracked = set(subprocess.run(["git", "ls-files", "*.cpp"], capture_output=True, text=True,
                             check=True).stdout.split())
held = {os.path.relpath(os.path.join(e["directory"], e["file"]), root)
        for e in json.load(open(os.path.join(root, "build/lint/compile_commands.json")))}
for unit in sorted(tracked & held, key=lambda u: -os.path.getsize(os.path.join(root, u))):
    print(os.path.join(root, unit))
PY
)
echo "-- clang-tidy on the ${#units[@]} tracked units that the database holds, $jobs at a time"
tidy build/lint build/lint/clang-tidy.log "${units[@]}"
if [[ -s build/lint/clang-tidy.log.findings ]]; then
  cat build/lint/clang-tidy.log.findings
  echo "clang-tidy reported findings"
  exit 1
fi
echo "-- clang-tidy: no findings"
