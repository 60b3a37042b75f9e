#!/usr/bin/env bash
# Whole-process figures for quorvel-page, each against its floor in the same paired runs:
#   files in memory (SHM): demo mode (--rows N, 5 columns) and CSV mode (an N x 5 CSV: header
#     "Column 1".."Column 5", data row n all "Row n"), single page and paged, each against cp of
#     the same page, and CSV mode against sqlite3's HTML mode on the same CSV, which flushes
#     nothing and so is compared where a flush costs nothing;
#   files on disk (DISK): CSV mode against cp and dd conv=fsync of its page, and against sqlite3's
#     HTML mode as ../shared/bench/peers.sh runs it (only quorvel-page flushes there);
#   for every size in SIZES, with the cost per cell compared across the sizes, and peak memory.
# Each run of a pair is timed right after its partner, so that the load of a shared machine
# falls on both; a ratio is the median of the pairs' ratios.
#
#   bench/cli_bench.sh [BUILD_DIR]        # default build/release
#
# Environment: SIZES ("100000 1000000 10000000"), RUNS (5), PER_PAGE (10000, for paged runs),
# CORES (empty: all; else a taskset list, e.g. 0), SHM (/dev/shm), DISK (/var/tmp),
# SQLITE (1; 0 skips sqlite3, whose 10M run takes minutes), PEERS (0; 1 also runs peers.sh).
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=${1:-$HERE/../build/release}
TOOL=$BUILD/cli/quorvel-page
SIZES=${SIZES:-100000 1000000 10000000}
RUNS=${RUNS:-5}
PER_PAGE=${PER_PAGE:-10000}
CORES=${CORES:-}
SHM=${SHM:-/dev/shm}
DISK=${DISK:-/var/tmp}
SQLITE=${SQLITE:-1}
PEERS=${PEERS:-0}
COLUMNS_PER_ROW=5
[[ -x $TOOL ]] || { echo "cli_bench: build quorvel-page first ($TOOL)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "cli_bench: needs /usr/bin/time (scripts/install-deps.sh peers)" >&2; exit 2; }
if [[ $SQLITE == 1 ]] && ! command -v sqlite3 >/dev/null; then
  echo "cli_bench: needs sqlite3 (scripts/install-deps.sh peers), or SQLITE=0" >&2
  exit 2
fi
pin=()
[[ -n $CORES ]] && pin=(taskset -c "$CORES")

MEM=$(mktemp -d "$SHM/quorvel-bench.XXXXXX")
ON_DISK=$(mktemp -d "$DISK/quorvel-bench.XXXXXX")
trap 'rm -rf "$MEM" "$ON_DISK"' EXIT
export SOURCE_DATE_EPOCH=1078495629  # the same page every run

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }

# timed REPORT CMD...: one run of CMD (standard output and error dropped); appends "wall KiB" to
# REPORT. The wall time is taken to the nanosecond around the timer, whose own is in centiseconds.
timed() {
  local report=$1 start end
  shift
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$MEM/time.out" "${pin[@]}" "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }') $(tail -1 "$MEM/time.out")" >>"$report"
}

# clean DIR: removes every output of the runs from DIR, so that each run writes to a free name.
clean() { rm -f "$1"/out*.html; }

# measure NAME FLOOR_NAME DIR ROWS -- CMD... -- FLOOR_CMD...: RUNS pairs of CMD and FLOOR_CMD,
# both writing to DIR/out*.html; prints a table row each and leaves WALL (CMD's median),
# FLOOR_WALL, RATIO (median of the pairs), PEAK_MB (CMD's median peak).
measure() {
  local name=$1 floor_name=$2 dir=$3 rows=$4
  shift 5
  local cmd=() floor=()
  while [[ $1 != -- ]]; do cmd+=("$1"); shift; done
  shift
  floor=("$@")
  local a="$MEM/a.report" b="$MEM/b.report" i
  : >"$a"
  : >"$b"
  for ((i = 0; i < RUNS; i++)); do
    clean "$dir"
    timed "$a" "${cmd[@]}"
    clean "$dir"
    timed "$b" "${floor[@]}"
  done
  clean "$dir"
  WALL=$(awk '{ print $1 }' "$a" | median)
  FLOOR_WALL=$(awk '{ print $1 }' "$b" | median)
  RATIO=$(paste "$a" "$b" | awk '{ printf "%.4f\n", ($3 > 0 ? $1 / $3 : 0) }' | median)
  PEAK_MB=$(awk '{ printf "%.1f\n", $2 / 1024 }' "$a" | median)
  local ns
  ns=$(awk -v w="$WALL" -v c="$((rows * COLUMNS_PER_ROW))" 'BEGIN { printf "%.1f", w * 1e9 / c }')
  printf '| %s | %s | %.3f | %s | %s | %s | %.2f |\n' "$rows" "$name" "$WALL" "$PEAK_MB" "$ns" \
    "$floor_name $(printf %.3f "$FLOOR_WALL") s" "$RATIO"
  printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$rows" "$ns" "$RATIO" "$PEAK_MB" >>"$MEM/figures.tsv"
}

# make_csv FILE ROWS: the benchmark's CSV.
make_csv() {
  awk -v rows="$2" 'BEGIN {
    print "Column 1,Column 2,Column 3,Column 4,Column 5"
    for (n = 1; n <= rows; n++) { c = "Row " n; print c "," c "," c "," c "," c }
  }' >"$1"
}

load() { awk '{ print $1, $2, $3 }' /proc/loadavg; }

echo "# quorvel-page: SIZES=$SIZES RUNS=$RUNS PER_PAGE=$PER_PAGE cores=${CORES:-all of $(nproc)}," \
  "$(date -u +%Y-%m-%dT%H:%MZ), load $(load)"
echo "# memory: $SHM; disk: $DISK. Paired medians; ns/cell = wall / (rows x $COLUMNS_PER_ROW)."
echo
echo '| rows | run | wall s | peak MiB | ns/cell | floor | x floor |'
echo '| --- | --- | --- | --- | --- | --- | --- |'
: >"$MEM/figures.tsv"
: >"$MEM/sqlite.txt"

for rows in $SIZES; do
  # Files in memory: demo mode, single page and paged, against cp of the single page.
  "$TOOL" --rows "$rows" --output "$MEM/demo.html" 2>/dev/null
  measure "demo" "cp" "$MEM" "$rows" -- "$TOOL" --rows "$rows" --output "$MEM/out.html" \
    -- cp "$MEM/demo.html" "$MEM/out.html"
  measure "demo, paged" "cp" "$MEM" "$rows" -- "$TOOL" --rows "$rows" --rows-per-page "$PER_PAGE" \
    --output "$MEM/out.html" -- cp "$MEM/demo.html" "$MEM/out.html"
  rm -f "$MEM/demo.html"

  # Files in memory: CSV mode, single page and paged, against cp of the single page.
  make_csv "$MEM/in.csv" "$rows"
  "$TOOL" --csv "$MEM/in.csv" --output "$MEM/csv.html" 2>/dev/null
  measure "csv" "cp" "$MEM" "$rows" -- "$TOOL" --csv "$MEM/in.csv" --output "$MEM/out.html" \
    -- cp "$MEM/csv.html" "$MEM/out.html"
  measure "csv, paged" "cp" "$MEM" "$rows" -- "$TOOL" --csv "$MEM/in.csv" --rows-per-page "$PER_PAGE" \
    --output "$MEM/out.html" -- cp "$MEM/csv.html" "$MEM/out.html"
  # sqlite3 flushes nothing, so like is compared with like where a flush costs nothing: in memory.
  if [[ $SQLITE == 1 ]]; then
    measure "csv" "sqlite3 .mode html" "$MEM" "$rows" -- "$TOOL" --csv "$MEM/in.csv" --output "$MEM/out.html" \
      -- "$HERE/../../shared/bench/peers/sqlite3_html.sh" "$MEM/in.csv" "$MEM/out.html"
    echo "sqlite3 at $rows rows, files in memory: $(awk -v r="$RATIO" 'BEGIN { printf "%.1f", (r > 0 ? 1 / r : 0) }')" \
      "x slower than quorvel-page --csv (goal >= 5)" >>"$MEM/sqlite.txt"
  fi

  # Files on disk: CSV mode against cp and dd conv=fsync of its page, and against sqlite3.
  mv "$MEM/in.csv" "$ON_DISK/in.csv"
  mv "$MEM/csv.html" "$ON_DISK/csv.html"
  measure "csv, disk" "cp" "$ON_DISK" "$rows" -- "$TOOL" --csv "$ON_DISK/in.csv" --output "$ON_DISK/out.html" \
    -- cp "$ON_DISK/csv.html" "$ON_DISK/out.html"
  measure "csv, disk" "dd conv=fsync" "$ON_DISK" "$rows" \
    -- "$TOOL" --csv "$ON_DISK/in.csv" --output "$ON_DISK/out.html" \
    -- dd if="$ON_DISK/csv.html" of="$ON_DISK/out.html" bs=1M conv=fsync status=none
  if [[ $SQLITE == 1 ]]; then
    measure "csv, disk" "sqlite3 .mode html" "$ON_DISK" "$rows" \
      -- "$TOOL" --csv "$ON_DISK/in.csv" --output "$ON_DISK/out.html" \
      -- "$HERE/../../shared/bench/peers/sqlite3_html.sh" "$ON_DISK/in.csv" "$ON_DISK/out.html"
    echo "sqlite3 at $rows rows, files on disk (only quorvel-page flushes): $(awk -v r="$RATIO" 'BEGIN { printf "%.1f", (r > 0 ? 1 / r : 0) }') x slower" \
      "than quorvel-page --csv (goal >= 5)" >>"$MEM/sqlite.txt"
  fi
  rm -f "$ON_DISK/in.csv" "$ON_DISK/csv.html"
done

echo
echo "Goals: peak <= 16 MiB at 1M and 10M rows; in memory demo <= 1.25 x cp, csv <= 1.5 x cp;"
echo "cost per cell of every run within 15% across the sizes (largest / smallest):"
awk -F'\t' '$1 !~ /disk/ {
    key = $1; if (!(key in lo) || $3 < lo[key]) lo[key] = $3; if (!(key in hi) || $3 > hi[key]) hi[key] = $3
    if ($5 > peak[key]) peak[key] = $5
  }
  END { for (k in lo) printf "  %-12s ns/cell %s to %s: %.2f; largest peak %s MiB\n", k, lo[k], hi[k], (lo[k] > 0 ? hi[k] / lo[k] : 0), peak[k] }' \
  "$MEM/figures.tsv" | sort
cat "$MEM/sqlite.txt"
echo "load after the runs: $(load)"

# The durable commit: the page is flushed before its rename and the folder after it, so the floor
# on disk is a copy that flushes as well (dd conv=fsync); strace -T times the flushes themselves.
durable_rows=${DURABLE_ROWS:-1000000}
echo
echo "Durable commit, demo mode at $durable_rows rows, files in $DISK:"
echo
echo '| rows | run | wall s | peak MiB | ns/cell | floor | x floor |'
echo '| --- | --- | --- | --- | --- | --- | --- |'
"$TOOL" --rows "$durable_rows" --output "$ON_DISK/durable.html" 2>/dev/null
measure "demo, disk" "dd conv=fsync" "$ON_DISK" "$durable_rows" \
  -- "$TOOL" --rows "$durable_rows" --output "$ON_DISK/out.html" \
  -- dd if="$ON_DISK/durable.html" of="$ON_DISK/out.html" bs=1M conv=fsync status=none
durable_s=$WALL durable_dd=$RATIO
measure "demo, disk" "dd, no flush" "$ON_DISK" "$durable_rows" \
  -- "$TOOL" --rows "$durable_rows" --output "$ON_DISK/out.html" \
  -- dd if="$ON_DISK/durable.html" of="$ON_DISK/out.html" bs=1M status=none
durable_nf=$RATIO
flush_s=n/a
if command -v strace >/dev/null; then
  : >"$MEM/fsync.report"
  for ((i = 0; i < RUNS; i++)); do
    clean "$ON_DISK"
    strace -f -qq -T --seccomp-bpf -e trace=fsync,fdatasync -o "$MEM/fsync.trace" \
      "${pin[@]}" "$TOOL" --rows "$durable_rows" --output "$ON_DISK/out.html" 2>/dev/null
    awk -F'[<>]' '{ s += $(NF - 1) } END { printf "%.3f\n", s }' "$MEM/fsync.trace" >>"$MEM/fsync.report"
  done
  clean "$ON_DISK"
  flush_s=$(median <"$MEM/fsync.report")
fi
rm -f "$ON_DISK/durable.html"
echo
echo "durable: $durable_dd x dd conv=fsync ($durable_nf x dd without); its flushes take $flush_s s of $durable_s s"

if [[ $PEERS == 1 ]]; then
  for rows in $SIZES; do
    echo
    echo "Peers (../shared/bench/peers.sh, ROWS=$rows):"
    ROWS=$rows bash "$HERE/../../shared/bench/peers.sh"
  done
fi
