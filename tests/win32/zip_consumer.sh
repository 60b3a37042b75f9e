#!/usr/bin/env bash
# The zip's library for MinGW users: examples/ (a program of someone else's) is built with the
# cross compiler against the unpacked zip's CMake package alone, and the program runs under Wine
# and writes its page.
#
#     tests/win32/zip_consumer.sh Quorvel-1.0.0.1-win64.zip SOURCE_DIR
set -euo pipefail

zip=$(realpath "$1")
source=$(realpath "$2")
for tool in wine wineserver unzip x86_64-w64-mingw32-g++-posix; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh windows-gui)"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-zip.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  timeout 20 wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

unzip -q "$zip" -d "$work"
package=$work/$(basename "$zip" .zip)/lib/cmake/Quorvel
[ -f "$package/QuorvelConfig.cmake" ] || fail "the zip has no CMake package"
# Quorvel_DIR, because the toolchain file looks for packages under the cross compiler's root only.
cmake -S "$source/examples" -B "$work/build" -G Ninja --toolchain "$source/cmake/mingw-w64-x86_64.cmake" \
  "-DQuorvel_DIR=$package" >/dev/null || fail "examples/ does not configure against the zip"
cmake --build "$work/build" >/dev/null || fail "examples/ does not build against the zip"
(cd "$work" && timeout 120 wine build/price_list.exe >/dev/null 2>&1) || fail "the program built against the zip failed"
[ -s "$work/price_list.html" ] || fail "the program built against the zip wrote no page"
grep -q '</html>' "$work/price_list.html" || fail "the page is not complete"
echo "PASS"
