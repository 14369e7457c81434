#!/usr/bin/env bash
# The Debian package as a user installs it: `cpack -G DEB` makes
# libbinary-tree-dev (architecture all), dpkg installs it, tests/consumer
# builds against it through find_package (from /usr, no prefix given) and
# tests/pkgconfig through pkg-config's own search, and dpkg --purge removes
# it, leaving no file behind in /usr, /etc or /opt (their listings before
# and after are compared). Needs root for dpkg. Nothing is compiled but the
# two consumers: about 7 s of CPU time, 7 s on two cores (taskset -c 0,1).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
cd "$(dirname "$0")/../.."

if [[ $(id -u) -ne 0 ]]; then
  echo "package gate: dpkg -i and dpkg --purge need root; run it as root (CI does)" >&2
  exit 1
fi
ensure_packages cmake ninja-build g++ pkg-config

package=libbinary-tree-dev
dir=$PWD/build/package
rm -rf "$dir"
mkdir -p "$dir"
maintainer="binary_tree CI <ci@binary-tree.invalid>"
cmake -S . -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBINARY_TREE_BUILD_TESTS=OFF \
  -DBINARY_TREE_BUILD_BENCH=OFF -DBINARY_TREE_BUILD_EXAMPLES=OFF -DBINARY_TREE_BUILD_DRIVER=OFF \
  -DBINARY_TREE_PACKAGE_MAINTAINER="$maintainer" >"$dir/configure.log" || {
  cat "$dir/configure.log"
  exit 1
}
(cd "$dir/build" && cpack -G DEB -B "$dir/deb" >"$dir/cpack.log") || {
  cat "$dir/cpack.log"
  exit 1
}
deb=$(echo "$dir"/deb/*.deb)
echo "-- $(basename "$deb"): $(dpkg-deb --field "$deb" Architecture), $(dpkg-deb --contents "$deb" | wc -l) entries"
# The maintainer the build was given, and the copyright file where Debian
# policy puts it.
if [[ $(dpkg-deb --field "$deb" Maintainer) != "$maintainer" ]]; then
  echo "the .deb's Maintainer is '$(dpkg-deb --field "$deb" Maintainer)', not '$maintainer'"
  exit 1
fi
dpkg-deb --contents "$deb" >"$dir/contents.txt"
if ! grep -q " \./usr/share/doc/$package/copyright$" "$dir/contents.txt"; then
  echo "the .deb carries no usr/share/doc/$package/copyright"
  exit 1
fi

if dpkg -s "$package" >/dev/null 2>&1; then
  echo "-- $package was installed already (an earlier run?): purging it first"
  dpkg --purge "$package" >/dev/null
fi
listing() { find /usr /etc /opt -xdev 2>/dev/null | LC_ALL=C sort; }
listing >"$dir/before.txt"

# Removed again whatever happens below.
trap 'dpkg --purge "$package" >/dev/null 2>&1 || true' EXIT
dpkg -i "$deb" >"$dir/dpkg-install.log"
for file in /usr/include/binary_tree/binary_tree.h /usr/include/binary_tree/binary_tree_printers.py \
  /usr/include/binary_tree/binary_tree_lldb.py /usr/share/cmake/binary_tree/binary_treeConfig.cmake \
  /usr/share/pkgconfig/binary_tree.pc /usr/share/doc/$package/copyright \
  /usr/share/binary_tree/modules/binary_tree.cppm; do
  dpkg -S "$file" >/dev/null || {
    echo "dpkg does not know $file as the package's"
    exit 1
  }
done

consumer_args=(-DSOURCE_DIR="$PWD" -DBUILD_DIR="$dir/build" -DGENERATOR=Ninja
  -DCXX_COMPILER="$(command -v g++)" -DCONFIG=Release)
cmake -DMODE=prefix -DPREFIX=/usr -DWORK_DIR="$dir/consumer" "${consumer_args[@]}" \
  -P tests/consumer/run_consumer.cmake >"$dir/consumer.log" 2>&1 || {
  cat "$dir/consumer.log"
  exit 1
}
echo "-- find_package consumer: $(grep -o 'binary_tree [0-9.]* from [^ ]*' "$dir/consumer.log")"
cmake -DPREFIX=/usr -DWORK_DIR="$dir/pkgconfig" -DCXX_COMPILER="$(command -v g++)" \
  -DEXPECTED_VERSION="$(dpkg-deb --field "$deb" Version)" -DSOURCE="$PWD/tests/pkgconfig/main.cpp" \
  -P tests/pkgconfig/run_pkgconfig.cmake >"$dir/pkgconfig.log" 2>&1 || {
  cat "$dir/pkgconfig.log"
  exit 1
}
if grep -q "skipped: " "$dir/pkgconfig.log"; then
  cat "$dir/pkgconfig.log"
  exit 1
fi
echo "-- pkg-config consumer: $(grep -o 'binary_tree cflags: .*' "$dir/pkgconfig.log")"

dpkg --purge "$package" >"$dir/dpkg-purge.log"
trap - EXIT
if dpkg -s "$package" >/dev/null 2>&1; then
  echo "$package is still installed after dpkg --purge"
  exit 1
fi
listing >"$dir/after.txt"
if ! diff "$dir/before.txt" "$dir/after.txt" >"$dir/left.txt"; then
  echo "dpkg --purge left the file system changed:"
  head -40 "$dir/left.txt"
  exit 1
fi
echo "-- installed, built against, purged: no file left behind"
