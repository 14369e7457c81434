#!/usr/bin/env bash
# Compiles expression_tree.cpp against the library's headers, runs it and
# renders the DOT it writes with Graphviz's dot: docs/expression_tree.png,
# or the PNG file named as the first argument. Needs a C++17 compiler ($CXX,
# else c++) and dot (Debian's graphviz); exits 77 when dot is missing.
set -euo pipefail
docs=$(cd "$(dirname "$0")" && pwd)
png=${1:-$docs/expression_tree.png}

if ! command -v dot >/dev/null; then
  echo "render.sh: dot not found (Debian package graphviz)" >&2
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$(dirname "$png")"
"${CXX:-c++}" -std=c++17 -Wall -Wextra -Wpedantic -Werror -I"$docs/../container" \
  "$docs/expression_tree.cpp" -o "$work/expression_tree"
"$work/expression_tree" >"$work/expression_tree.dot"
dot -Nshape=circle -Nfontname=Helvetica -Tpng -o "$png" "$work/expression_tree.dot"
