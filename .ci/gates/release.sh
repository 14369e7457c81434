#!/usr/bin/env bash
# Every test optimised and with NDEBUG (`cmake --workflow --preset
# release-tests`, g++ -O3): the build users ship. It is the only build whose
# unit tests run without the debug checks, so the release-build rows of the
# misuse table (MisuseRefusedTest: what a misuse does when nothing stops it)
# run here and nowhere else, and it is where the suites named Deep* (ten
# million nodes, random shapes thousands of levels deep; see
# tests/CMakeLists.txt) run natively: optimised they take seconds, and an
# optimiser that turns a loop into recursion or drops a bound shows here.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
cd "$(dirname "$0")/../.."
ensure_packages cmake ninja-build g++ libgtest-dev libgmock-dev
cmake --workflow --preset release-tests
