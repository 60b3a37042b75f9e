#!/usr/bin/env bash
# Two builds of quorvel-page side by side in CSV mode, against cp of the page and a write-only dd
# of its size, in rounds of paired runs (A, B, cp, dd, one right after the other, so that the load
# of a shared machine falls on all alike); a ratio is the median of the rounds' ratios.
#
#   bench/ab_bench.sh BUILD_A BUILD_B [ARGS...]   # ARGS go to both, e.g. --rows-per-page 10000
#
# Environment: ROWS (1000000), SHAPES ("Row n,realistic"), CORES (8-10: a taskset list),
# RUNS (9), SHM (/dev/shm). The realistic table is made by BUILD_A's bench/realistic_csv.
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=bench/csv_shapes.sh
source "$HERE/csv_shapes.sh"

[[ $# -ge 2 ]] || { echo "usage: bench/ab_bench.sh BUILD_A BUILD_B [ARGS...]" >&2; exit 2; }
A=$1/cli/quorvel-page
B=$2/cli/quorvel-page
REALISTIC=$1/bench/realistic_csv
shift 2
for program in "$A" "$B" "$REALISTIC"; do
  [[ -x $program ]] || { echo "ab_bench: no $program (build the release preset)" >&2; exit 2; }
done
ROWS=${ROWS:-1000000}
CORES=${CORES:-8-10}
RUNS=${RUNS:-9}
SHM=${SHM:-/dev/shm}
IFS=, read -r -a SHAPES <<<"${SHAPES:-Row n,realistic}"

MEM=$(mktemp -d "$SHM/quorvel-ab.XXXXXX")
trap 'rm -rf "$MEM"' EXIT
mkdir "$MEM/out"
export SOURCE_DATE_EPOCH=1078495629

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# micros CMD...: the wall time of one pinned run of CMD, in microseconds.
micros() {
  local start end
  start=$(date +%s%N)
  taskset -c "$CORES" "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
clean() { rm -f "$MEM"/out/*; }

echo "# ab_bench: A=$A B=$B rows $ROWS cores $CORES runs $RUNS args '$*', $(date -u +%Y-%m-%dT%H:%MZ)"
echo "| shape | load before | A s | B s | cp s | dd s | B / A | A / dd | B / dd | B / cp |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for shape in "${SHAPES[@]}"; do
  make_input "$shape" "$MEM/in.csv" "$ROWS" || { echo "ab_bench: no shape \"$shape\"" >&2; exit 2; }
  "$A" --csv "$MEM/in.csv" --output "$MEM/ref.html" "$@" 2>/dev/null
  size=$(stat -c %s "$MEM/ref.html")
  load=$(awk '{ print $1, $2, $3 }' /proc/loadavg)
  : >"$MEM/rounds"
  for ((i = 0; i < RUNS; i++)); do
    clean; a=$(micros "$A" --csv "$MEM/in.csv" --output "$MEM/out/page.html" "$@")
    clean; b=$(micros "$B" --csv "$MEM/in.csv" --output "$MEM/out/page.html" "$@")
    clean; c=$(micros cp "$MEM/ref.html" "$MEM/out/page.html")
    clean; d=$(micros dd if=/dev/zero of="$MEM/out/page.html" bs=1M count="$size" iflag=count_bytes status=none)
    echo "$a $b $c $d" >>"$MEM/rounds"
  done
  clean
  wall() { awk -v f="$1" '{ printf "%.3f\n", $f / 1e6 }' "$MEM/rounds" | median; }
  ratio() { awk -v n="$1" -v d="$2" '{ printf "%.3f\n", $n / $d }' "$MEM/rounds" | median; }
  echo "| $shape | $load | $(wall 1) | $(wall 2) | $(wall 3) | $(wall 4) | $(ratio 2 1) | $(ratio 1 4) | $(ratio 2 4) | $(ratio 2 3) |"
  rm -f "$MEM/in.csv" "$MEM/ref.html"
done
