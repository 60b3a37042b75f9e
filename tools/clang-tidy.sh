#!/bin/sh
# Runs clang-tidy, with the checks of .clang-tidy at the root, over the sources of the library,
# the command-line tool and the demo, using the compile commands of a build folder of its own.
# Fails on any finding.
#
#   TIDY_BUILD=build/tidy  the build folder
#   TIDY_JOBS=N            builds and checks on N cores at once (default: all of them)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${TIDY_BUILD:-$root/build/tidy}
jobs=${TIDY_JOBS:-$(nproc)}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_CLI=ON -DQUORVEL_BUILD_DEMO=ON >/dev/null
# A full build, so that the demo's generated sources (moc, uic, rcc) exist for clang-tidy to read.
cmake --build "$build" -j "$jobs" >/dev/null

run-clang-tidy-14 -p "$build" -quiet -j "$jobs" "^$root/(platform|generator|cli|demo)/.*\.cpp$"
