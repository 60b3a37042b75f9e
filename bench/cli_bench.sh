#!/usr/bin/env bash
# Whole-process figures for quorvel-page, each against its floors in the same rounds:
#   two CSV shapes: "Row n" (header "Column 1".."Column 5", data row n all "Row n") and a
#     realistic one (bench/realistic_csv: mixed numbers, names in Latin, Greek, Cyrillic and CJK
#     scripts, quoted fields with commas and doubled quotes, & < >; about 58 bytes a cell);
#   files in memory (SHM), on all cores (CORES) and on one (ONE_CORE): CSV mode against cp of its
#     page, a write-only dd of the page's size, and sqlite3's HTML mode doing the same job (the
#     CSV imported into a table in memory and printed, as ../shared/bench/peers.sh runs it) and
#     printing alone (from a database imported beforehand); demo mode against cp of its page;
#   paged (--rows-per-page PER_PAGE) against the single page: a fresh set, and one replacing the
#     set a run before left, in memory and on disk (DISK), where the flushes count;
#   files on disk: CSV mode against cp and dd conv=fsync of its page, and the durable commit;
#   for every size in SIZES, with the cost per cell compared across the sizes, and peak memory.
# Within a round every command runs right after the one before, so that the load of a shared
# machine falls on all alike; a ratio is the median of the rounds' ratios.
#
#   bench/cli_bench.sh [BUILD_DIR]        # default build/release
#
# Environment: SIZES ("100000 1000000"), LARGE (0; 1 adds 10000000 rows, which needs about
# 19 GB free in SHM for the realistic shape, with SQLITE=0), RUNS (5), PER_PAGE (10000), CORES (empty: all;
# else a taskset list, e.g. 2-7), ONE_CORE (the last of CORES, or 0), SHM (/dev/shm),
# DISK (/var/tmp), SQLITE (1; 0 skips sqlite3), DISK_RUNS (1; 0 skips the runs on disk),
# SHAPES ("Row n,realistic": the CSV shapes, by commas),
# PEERS (0; 1 also runs ../shared/bench/peers.sh).
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=${1:-$HERE/../build/release}
TOOL=$BUILD/cli/quorvel-page
REALISTIC=$BUILD/bench/realistic_csv
SIZES=${SIZES:-100000 1000000}
LARGE=${LARGE:-0}
[[ $LARGE == 1 ]] && SIZES="$SIZES 10000000"
RUNS=${RUNS:-5}
PER_PAGE=${PER_PAGE:-10000}
CORES=${CORES:-}
ONE_CORE=${ONE_CORE:-$(echo "${CORES:-0}" | tr ',-' '\n\n' | tail -1)}
SHM=${SHM:-/dev/shm}
DISK=${DISK:-/var/tmp}
SQLITE=${SQLITE:-1}
DISK_RUNS=${DISK_RUNS:-1}
PEERS=${PEERS:-0}
IFS=, read -r -a SHAPES <<<"${SHAPES:-Row n,realistic}"
COLUMNS_PER_ROW=5
for program in "$TOOL" "$REALISTIC"; do
  [[ -x $program ]] || { echo "cli_bench: build the release preset first ($program)" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "cli_bench: needs /usr/bin/time (scripts/install-deps.sh peers)" >&2; exit 2; }
if [[ $SQLITE == 1 ]] && ! command -v sqlite3 >/dev/null; then
  echo "cli_bench: needs sqlite3 (scripts/install-deps.sh peers), or SQLITE=0" >&2
  exit 2
fi

MEM=$(mktemp -d "$SHM/quorvel-bench.XXXXXX")
ON_DISK=$(mktemp -d "$DISK/quorvel-bench.XXXXXX")
trap 'rm -rf "$MEM" "$ON_DISK"' EXIT
mkdir "$MEM/out" "$ON_DISK/out"
export SOURCE_DATE_EPOCH=1078495629 # the same page every run

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
load() { awk '{ print $1, $2, $3 }' /proc/loadavg; }

# The runs' taskset, set per section.
pin=()
pin_to() { pin=(); [[ -n $1 ]] && pin=(taskset -c "$1"); return 0; }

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

# The steps a round is made of. Each writes into $OUT (a folder of its own), from $IN, against
# $REF (the page made beforehand); step_replace writes over the set that the step before left,
# step_page_over over a single page made just before.
clean() { rm -f "$OUT"/*; }
step_page() { clean; timed "$1" "$TOOL" "${TOOL_ARGS[@]}" --output "$OUT/page.html"; }
step_paged() { clean; timed "$1" "$TOOL" "${TOOL_ARGS[@]}" --rows-per-page "$PER_PAGE" --output "$OUT/page.html"; }
step_replace() {
  [[ -e $OUT/page-2.html ]] || { clean; "$TOOL" "${TOOL_ARGS[@]}" --rows-per-page "$PER_PAGE" --output "$OUT/page.html" 2>/dev/null; }
  timed "$1" "$TOOL" "${TOOL_ARGS[@]}" --rows-per-page "$PER_PAGE" --output "$OUT/page.html"
}
step_page_over() {
  clean
  "$TOOL" "${TOOL_ARGS[@]}" --output "$OUT/page.html" 2>/dev/null
  timed "$1" "$TOOL" "${TOOL_ARGS[@]}" --output "$OUT/page.html"
}
step_cp() { clean; timed "$1" cp "$REF" "$OUT/page.html"; }
step_dd() { clean; timed "$1" dd if=/dev/zero of="$OUT/page.html" bs=1M count="$(stat -c %s "$REF")" iflag=count_bytes status=none; }
step_dd_fsync() { clean; timed "$1" dd if="$REF" of="$OUT/page.html" bs=1M conv=fsync status=none; }
step_sqlite() {
  clean
  timed "$1" sqlite3 :memory: -cmd ".mode csv" -cmd ".import $MEM/in.csv t" -cmd ".headers on" \
    -cmd ".mode html" -cmd ".output $OUT/page.html" "select * from t;"
}
step_sqlite_print() {
  clean
  timed "$1" sqlite3 -readonly "$DB" -cmd ".headers on" -cmd ".mode html" -cmd ".output $OUT/page.html" "select * from t;"
}

# rounds STEP...: RUNS rounds of the steps in order; leaves WALL[step] (median wall s),
# PEAK[step] (median peak MiB) and VS[step] (median over the rounds of the first step's wall
# divided by this step's: x its floor for a floor, 1 / x for a slower run).
declare -A WALL PEAK VS
rounds() {
  local step i first=$1
  for step in "$@"; do : >"$MEM/$step.report"; done
  for ((i = 0; i < RUNS; i++)); do
    for step in "$@"; do "step_$step" "$MEM/$step.report"; done
  done
  clean
  for step in "$@"; do
    WALL[$step]=$(awk '{ print $1 }' "$MEM/$step.report" | median)
    PEAK[$step]=$(awk '{ printf "%.1f\n", $2 / 1024 }' "$MEM/$step.report" | median)
    VS[$step]=$(paste "$MEM/$first.report" "$MEM/$step.report" |
      awk '{ printf "%.4f\n", ($3 > 0 ? $1 / $3 : 0) }' | median)
  done
}

# cell ROWS STEP: nanoseconds per cell of STEP's median.
ns_per_cell() { awk -v w="${WALL[$2]}" -v c="$(($1 * COLUMNS_PER_ROW))" 'BEGIN { printf "%.1f", w * 1e9 / c }'; }
fmt() { printf '%.3f' "$1"; }
times() { printf '%.2f' "$1"; }
inverse() { awk -v r="$1" 'BEGIN { printf "%.2f", (r > 0 ? 1 / r : 0) }'; }

# paged_rounds FILES CORES: the single page, a fresh set, a set replacing the one before, and a
# single page replacing one, each against the single page made fresh; the last two also against
# each other, as both give the old pages' storage back.
paged_rounds() {
  rounds page paged replace page_over
  local replace_x
  replace_x=$(paste "$MEM/replace.report" "$MEM/page_over.report" |
    awk '{ printf "%.4f\n", ($3 > 0 ? $1 / $3 : 0) }' | median)
  printf '| %s | %s | %s | %s | %s | %s s, %s | %s s, %s | %s s | %s |\n' "$rows" "$shape" "$(cores_label "$2")" "$1" \
    "$(fmt "${WALL[page]}")" "$(fmt "${WALL[paged]}")" "$(inverse "${VS[paged]}")" \
    "$(fmt "${WALL[replace]}")" "$(inverse "${VS[replace]}")" "$(fmt "${WALL[page_over]}")" \
    "$(times "$replace_x")" >>"$MEM/paged.md"
}

# shellcheck source=bench/csv_shapes.sh
source "$HERE/csv_shapes.sh"

cores_label() { if [[ -z $1 ]]; then echo "all ($(nproc))"; else echo "$1"; fi; }

echo "# quorvel-page: SIZES=$SIZES RUNS=$RUNS PER_PAGE=$PER_PAGE cores ${CORES:-all of $(nproc)} and $ONE_CORE," \
  "$(date -u +%Y-%m-%dT%H:%MZ), load $(load)"
echo "# memory: $SHM; disk: $DISK. Rounds of paired runs, medians; ns/cell = wall / (rows x $COLUMNS_PER_ROW)."
: >"$MEM/figures.tsv"
: >"$MEM/csv.md"
: >"$MEM/paged.md"
: >"$MEM/demo.md"
: >"$MEM/disk.md"

for rows in $SIZES; do
  # Demo mode, in memory.
  OUT=$MEM/out
  "$TOOL" --rows "$rows" --output "$MEM/ref.html" 2>/dev/null
  REF=$MEM/ref.html
  for cores in "$CORES" "$ONE_CORE"; do
    pin_to "$cores"
    TOOL_ARGS=(--rows "$rows")
    rounds page cp paged
    printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$rows" "$(cores_label "$cores")" "$(fmt "${WALL[page]}")" \
      "$(fmt "${WALL[cp]}")" "$(times "${VS[cp]}")" "$(fmt "${WALL[paged]}")" "$(inverse "${VS[paged]}")" >>"$MEM/demo.md"
    printf 'demo %s\t%s\t%s\t%s\n' "$cores" "$rows" "$(ns_per_cell "$rows" page)" "${PEAK[page]}" >>"$MEM/figures.tsv"
  done

  for shape in "${SHAPES[@]}"; do
    make_input "$shape" "$MEM/in.csv" "$rows"
    TOOL_ARGS=(--csv "$MEM/in.csv")
    "$TOOL" "${TOOL_ARGS[@]}" --output "$REF" 2>/dev/null
    steps=(page cp dd)
    if [[ $SQLITE == 1 ]]; then
      DB=$MEM/in.sqlite
      rm -f "$DB"
      sqlite3 "$DB" -cmd ".mode csv" ".import $MEM/in.csv t"
      steps+=(sqlite sqlite_print)
    fi
    for cores in "$CORES" "$ONE_CORE"; do
      pin_to "$cores"
      rounds "${steps[@]}"
      sqlite_x=n/a sqlite_print_x=n/a
      if [[ $SQLITE == 1 ]]; then
        sqlite_x="$(fmt "${WALL[sqlite]}") s, $(inverse "${VS[sqlite]}") x slower"
        sqlite_print_x="$(fmt "${WALL[sqlite_print]}") s, $(inverse "${VS[sqlite_print]}") x slower"
      fi
      printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$rows" "$shape" "$(cores_label "$cores")" \
        "$(fmt "${WALL[page]}")" "$(ns_per_cell "$rows" page)" "${PEAK[page]}" \
        "$(fmt "${WALL[cp]}") s, $(times "${VS[cp]}")" "$(fmt "${WALL[dd]}") s, $(times "${VS[dd]}")" \
        "$sqlite_x" "$sqlite_print_x" "$(mib "$(stat -c %s "$REF")")" >>"$MEM/csv.md"
      printf 'csv %s %s\t%s\t%s\t%s\n' "$shape" "$cores" "$rows" "$(ns_per_cell "$rows" page)" "${PEAK[page]}" >>"$MEM/figures.tsv"
      tail -1 "$MEM/csv.md" >&2
    done
    rm -f "$MEM/in.sqlite"
    # The sets' rounds need no reference page: it goes first (to disk, for the runs there), so
    # that a large table's set and the set it replaces fit in memory beside the CSV.
    if [[ $DISK_RUNS == 1 ]]; then mv "$REF" "$ON_DISK/ref.html"; else rm -f "$REF"; fi
    for cores in "$CORES" "$ONE_CORE"; do
      pin_to "$cores"
      paged_rounds memory "$cores"
      tail -1 "$MEM/paged.md" >&2
    done

    # On disk, on all cores: the single page against cp and dd conv=fsync of it, and paged.
    if [[ $DISK_RUNS == 1 ]]; then
      pin_to "$CORES"
      OUT=$ON_DISK/out
      mv "$MEM/in.csv" "$ON_DISK/in.csv"
      REF=$ON_DISK/ref.html
      TOOL_ARGS=(--csv "$ON_DISK/in.csv")
      rounds page cp dd_fsync
      printf '| %s | %s | %s | %s s, %s | %s s, %s |\n' "$rows" "$shape" "$(fmt "${WALL[page]}")" \
        "$(fmt "${WALL[cp]}")" "$(times "${VS[cp]}")" "$(fmt "${WALL[dd_fsync]}")" \
        "$(times "${VS[dd_fsync]}")" >>"$MEM/disk.md"
      paged_rounds disk "$CORES"
      rm -f "$ON_DISK/in.csv" "$ON_DISK/ref.html"
      OUT=$MEM/out
      REF=$MEM/ref.html
    fi
    rm -f "$MEM/in.csv" "$REF"
  done
done

echo
echo "CSV mode, files in memory (x = quorvel-page's time over the floor's):"
echo
echo '| rows | CSV | cores | quorvel-page s | ns/cell | peak MiB | cp of the page | dd, write only | sqlite3 .mode html, CSV in | sqlite3, printing only | page MiB |'
echo '| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |'
cat "$MEM/csv.md"
echo
echo "Paged (--rows-per-page $PER_PAGE) against the single page (x = paged time over single):"
echo
echo '| rows | CSV | cores | files | single page s | fresh set | replacing a set | single page replacing one | replacing: set / page |'
echo '| --- | --- | --- | --- | --- | --- | --- | --- | --- |'
cat "$MEM/paged.md"
echo
echo "Demo mode, files in memory:"
echo
echo '| rows | cores | demo s | cp s | x cp | paged s | x single |'
echo '| --- | --- | --- | --- | --- | --- | --- |'
cat "$MEM/demo.md"
if [[ $DISK_RUNS == 1 ]]; then
  echo
  echo "CSV mode, files on disk ($DISK), all cores; quorvel-page flushes its page:"
  echo
  echo '| rows | CSV | quorvel-page s | cp | dd conv=fsync |'
  echo '| --- | --- | --- | --- | --- |'
  cat "$MEM/disk.md"
fi
echo
echo "Cost per cell across the sizes (largest / smallest), and the largest peak:"
awk -F'\t' '{
    key = $1; if (!(key in lo) || $3 < lo[key]) lo[key] = $3; if (!(key in hi) || $3 > hi[key]) hi[key] = $3
    if ($4 > peak[key]) peak[key] = $4
  }
  END { for (k in lo) printf "  %-22s ns/cell %s to %s: %.2f; peak %s MiB\n", k, lo[k], hi[k], (lo[k] > 0 ? hi[k] / lo[k] : 0), peak[k] }' \
  "$MEM/figures.tsv" | sort
echo "load after the runs: $(load)"

# The durable commit: the page is flushed before its rename and the folder after it, so the floor
# on disk is a copy that flushes as well (dd conv=fsync); strace -T times the flushes themselves.
if [[ $DISK_RUNS == 1 ]]; then
  durable_rows=${DURABLE_ROWS:-1000000}
  pin_to "$CORES"
  OUT=$ON_DISK/out
  REF=$ON_DISK/ref.html
  TOOL_ARGS=(--rows "$durable_rows")
  "$TOOL" "${TOOL_ARGS[@]}" --output "$REF" 2>/dev/null
  step_dd_nf() { clean; timed "$1" dd if="$REF" of="$OUT/page.html" bs=1M status=none; }
  rounds page dd_fsync dd_nf
  flush_s=n/a
  if command -v strace >/dev/null; then
    : >"$MEM/fsync.report"
    for ((i = 0; i < RUNS; i++)); do
      clean
      strace -f -qq -T --seccomp-bpf -e trace=fsync,fdatasync -o "$MEM/fsync.trace" \
        "${pin[@]}" "$TOOL" "${TOOL_ARGS[@]}" --output "$OUT/page.html" 2>/dev/null
      awk -F'[<>]' '{ s += $(NF - 1) } END { printf "%.3f\n", s }' "$MEM/fsync.trace" >>"$MEM/fsync.report"
    done
    clean
    flush_s=$(median <"$MEM/fsync.report")
  fi
  rm -f "$REF"
  echo
  echo "Durable commit, demo mode at $durable_rows rows in $DISK: $(fmt "${WALL[page]}") s," \
    "$(times "${VS[dd_fsync]}") x dd conv=fsync ($(times "${VS[dd_nf]}") x dd without); its flushes take $flush_s s"
fi

if [[ $PEERS == 1 ]]; then
  for rows in $SIZES; do
    echo
    echo "Peers (../shared/bench/peers.sh, ROWS=$rows):"
    ROWS=$rows bash "$HERE/../../shared/bench/peers.sh"
  done
fi
