#!/bin/sh
# Builds the libFuzzer targets with clang and runs each one for a bounded time, starting from its
# seed corpus. New inputs go to the build folder, never into the seed corpus; a failing input is
# kept there too (crash-*, oom-*, timeout-*) and named at the end.
#
#   FUZZ_SECONDS=60      seconds per target
#   FUZZ_BUILD=build/fuzz the build folder
#   FUZZ_TARGETS="..."   the targets to run (default: all)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD:-$root/build/fuzz}
targets=${FUZZ_TARGETS:-cstring_fuzz generator_fuzz writer_fuzz csv_fuzz}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVEL_BUILD_FUZZERS=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_DEMO=OFF \
    -DQUORVEL_BUILD_CLI=ON >/dev/null
# shellcheck disable=SC2086 # one word per target
cmake --build "$build" --target $targets

failed=""
for target in $targets; do
    work="$build/fuzz-runs/$target"
    mkdir -p "$work/corpus"
    echo "== $target: $seconds s"
    # -timeout: a single input taking seconds is a fault of its own (a loop that does not end).
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$root/fuzz/corpus/$target" \
        >"$work/log" 2>&1; then
        failed="$failed $target"
        grep -E 'check failed|ERROR|runtime error|Test unit written' "$work/log" || true
    fi
    grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$work/log" || true
done

if [ -n "$failed" ]; then
    echo "fuzzing found faults in:$failed (inputs and logs under $build/fuzz-runs)" >&2
    exit 1
fi
echo "fuzzing found nothing"
