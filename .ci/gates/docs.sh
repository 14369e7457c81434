#!/usr/bin/env bash
# The manual and the API reference as a reader gets them: builds the site
# (`cmake --workflow --preset docs`: mkdocs in strict mode, then Doxygen,
# which fails on an undocumented public name or a broken reference), then
# tools/check_site.py checks every internal link and anchor of the built
# HTML and that nothing points at another host, opens each page in headless
# Chromium (no console message allowed) and checks that the screenshots of
# the start page and the operations page are not blank. The manual's samples
# (docs/examples) are run by the test workflow, not here. Nothing is
# compiled: about 120 s of CPU time, 120 s on two cores (taskset -c 0,1),
# most of it Chromium opening each of the 117 pages, two at a time.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
cd "$(dirname "$0")/../.."

ensure_packages cmake ninja-build python3 mkdocs mkdocs-material python3-pymdownx doxygen chromium

rm -rf build/docs
cmake --workflow --preset docs
python3 tools/check_site.py build/docs/site --work build/docs/check --jobs 2
