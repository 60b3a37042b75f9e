#!/usr/bin/env bash
# The modern page's figures, side by side in one run:
#   in headless chromium, for each size in SIZES (demo tables of 5 columns, every cell of row n
#     "Row n"): the first rows shown, the page idle, a sort and a search over all rows, the tab's
#     memory against the page's size (bench/modern_in_browser.mjs);
#   the writer: quorvel-page --style modern against cp of its page, files in memory, paired runs,
#     demo mode and CSV mode, with peak memory; the page's size against the CSV it came from.
#
#   bench/modern_bench.sh [BUILD_DIR]        # default build/release
#
# Environment: SIZES ("10000 100000 1000000"), RUNS (5 writer pairs; BROWSER_RUNS 3 page loads, 0
# for the writer alone), SHM (/dev/shm). Needs chromium, node and `npm ci` in tests/browser (not
# for the writer alone), and /usr/bin/time.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=${1:-$HERE/../build/release}
TOOL=$BUILD/cli/quorvel-page
SIZES=${SIZES:-10000 100000 1000000}
RUNS=${RUNS:-5}
BROWSER_RUNS=${BROWSER_RUNS:-3}
SHM=${SHM:-/dev/shm}
[[ -x $TOOL ]] || { echo "modern_bench: build quorvel-page first ($TOOL)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "modern_bench: needs /usr/bin/time (scripts/install-deps.sh peers)" >&2; exit 2; }

MEM=$(mktemp -d "$SHM/quorvel-modern-bench.XXXXXX")
trap 'rm -rf "$MEM"' EXIT
export SOURCE_DATE_EPOCH=1078495629

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
load() { awk '{ print $1, $2, $3 }' /proc/loadavg; }

# timed REPORT CMD...: appends "wall-seconds peak-KiB" of one run of CMD to REPORT.
timed() {
  local report=$1 start end
  shift
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$MEM/time.out" "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }') $(tail -1 "$MEM/time.out")" >>"$report"
}

# pair NAME ROWS -- CMD... -- FLOOR...: RUNS pairs; prints a table row.
pair() {
  local name=$1 rows=$2
  shift 3
  local cmd=() floor=()
  while [[ $1 != -- ]]; do cmd+=("$1"); shift; done
  shift
  floor=("$@")
  : >"$MEM/a"
  : >"$MEM/b"
  for ((i = 0; i < RUNS; i++)); do
    rm -f "$MEM/out.html"
    timed "$MEM/a" "${cmd[@]}"
    rm -f "$MEM/out.html"
    timed "$MEM/b" "${floor[@]}"
  done
  local wall floor_wall ratio peak
  wall=$(awk '{ print $1 }' "$MEM/a" | median)
  floor_wall=$(awk '{ print $1 }' "$MEM/b" | median)
  ratio=$(paste "$MEM/a" "$MEM/b" | awk '{ printf "%.4f\n", ($3 > 0 ? $1 / $3 : 0) }' | median)
  peak=$(awk '{ printf "%.1f\n", $2 / 1024 }' "$MEM/a" | median)
  printf '| %s | %s | %.3f | %.3f | %.2f | %s |\n' "$rows" "$name" "$wall" "$floor_wall" "$ratio" "$peak"
}

echo "# modern pages: SIZES=$SIZES RUNS=$RUNS BROWSER_RUNS=$BROWSER_RUNS, $(nproc) cores," \
  "$(date -u +%Y-%m-%dT%H:%MZ), load $(load); $(chromium --version 2>/dev/null | head -1)"
echo
echo "## Writing (files in $SHM; paired medians)"
echo
echo '| rows | run | wall s | cp s | x cp | peak MiB |'
echo '| --- | --- | --- | --- | --- | --- |'
pages=()
for rows in $SIZES; do
  "$TOOL" --style modern --rows "$rows" --output "$MEM/demo-$rows.html"
  pair "demo, modern" "$rows" -- "$TOOL" --style modern --rows "$rows" --output "$MEM/out.html" \
    -- cp "$MEM/demo-$rows.html" "$MEM/out.html"
  awk -v rows="$rows" 'BEGIN {
    print "Column 1,Column 2,Column 3,Column 4,Column 5"
    for (n = 1; n <= rows; n++) { c = "Row " n; print c "," c "," c "," c "," c }
  }' >"$MEM/in.csv"
  "$TOOL" --style modern --csv "$MEM/in.csv" --output "$MEM/csv.html"
  pair "csv, modern" "$rows" -- "$TOOL" --style modern --csv "$MEM/in.csv" --output "$MEM/out.html" \
    -- cp "$MEM/csv.html" "$MEM/out.html"
  echo "| $rows | page / CSV size | $(stat -c %s "$MEM/csv.html") B | $(stat -c %s "$MEM/in.csv") B |" \
    "$(awk -v a="$(stat -c %s "$MEM/csv.html")" -v b="$(stat -c %s "$MEM/in.csv")" 'BEGIN { printf "%.3f", a / b }') | |"
  rm -f "$MEM/csv.html" "$MEM/in.csv"
  pages+=("$MEM/demo-$rows.html")
done
((BROWSER_RUNS > 0)) || exit 0
echo
echo "## In headless chromium (medians of $BROWSER_RUNS loads; load now $(load))"
echo
RUNS=$BROWSER_RUNS node "$HERE/modern_in_browser.mjs" "${pages[@]}"
