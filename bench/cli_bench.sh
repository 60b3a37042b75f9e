#!/usr/bin/env bash
# Whole-process figures for quorvel-page, each against its floor in the same run:
#   demo mode, --rows ROWS (5 columns), against cp of the finished page;
#   CSV mode on a ROWS x 5 CSV (header "Column 1".."Column 5", data row n all "Row n"), against cp of
#   its finished page, and (PEERS=1) against the peer tools that ../shared/bench/peers.sh measures.
#
#   bench/cli_bench.sh [BUILD_DIR]        # default build/release; ROWS=1000000 RUNS=5 PEERS=0
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=${1:-$HERE/../build/release}
TOOL=$BUILD/cli/quorvel-page
ROWS=${ROWS:-1000000}
RUNS=${RUNS:-5}
PEERS=${PEERS:-0}
[[ -x $TOOL ]] || { echo "cli_bench: build quorvel-page first ($TOOL)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "cli_bench: needs /usr/bin/time (scripts/install-deps.sh peers)" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export SOURCE_DATE_EPOCH=1078495629  # the same page every run

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# measure NAME CMD...: RUNS runs; sets SECONDS_MEDIAN and PEAK_MB (medians), prints a row.
measure() {
  local name=$1 report="$WORK/report"
  shift
  : >"$report"
  for ((i = 0; i < RUNS; i++)); do
    /usr/bin/time -f '%e %M' -o "$WORK/time.out" "$@" >/dev/null
    tail -1 "$WORK/time.out" >>"$report"
  done
  SECONDS_MEDIAN=$(awk '{ print $1 }' "$report" | median)
  PEAK_MB=$(awk '{ printf "%.1f\n", $2 / 1024 }' "$report" | median)
  printf '| %s | %s | %s |\n' "$name" "$SECONDS_MEDIAN" "$PEAK_MB"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo "# quorvel-page: ROWS=$ROWS RUNS=$RUNS, medians, $(nproc) cores, $(date -u +%Y-%m-%dT%H:%MZ)"
echo
echo '| run | wall s | peak MiB |'
echo '| --- | --- | --- |'

"$TOOL" --rows "$ROWS" --output "$WORK/demo.html"
demo_bytes=$(stat -c %s "$WORK/demo.html")
measure "quorvel-page --rows $ROWS" "$TOOL" --rows "$ROWS" --output "$WORK/demo-out.html"
demo_s=$SECONDS_MEDIAN demo_mb=$PEAK_MB
measure "cp of its page ($demo_bytes B)" cp "$WORK/demo.html" "$WORK/demo-copy.html"
demo_cp=$SECONDS_MEDIAN

awk -v rows="$ROWS" 'BEGIN {
  print "Column 1,Column 2,Column 3,Column 4,Column 5"
  for (n = 1; n <= rows; n++) { c = "Row " n; print c "," c "," c "," c "," c }
}' >"$WORK/in.csv"
"$TOOL" --csv "$WORK/in.csv" --output "$WORK/csv.html"
csv_bytes=$(stat -c %s "$WORK/csv.html")
measure "quorvel-page --csv ($(stat -c %s "$WORK/in.csv") B in)" "$TOOL" --csv "$WORK/in.csv" --output "$WORK/csv-out.html"
csv_s=$SECONDS_MEDIAN csv_mb=$PEAK_MB
measure "cp of its page ($csv_bytes B)" cp "$WORK/csv.html" "$WORK/csv-copy.html"
csv_cp=$SECONDS_MEDIAN

page_mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
echo
echo "demo: $(ratio "$demo_s" "$demo_cp") x cp (goal <= 1.5); peak $demo_mb MiB for a $(page_mb "$demo_bytes") MiB page" \
  "(goal <= $(awk -v b="$demo_bytes" 'BEGIN { printf "%.1f", 1.25 * b / 1048576 }') MiB + a few)"
echo "csv:  $(ratio "$csv_s" "$csv_cp") x cp (goal <= 2); peak $csv_mb MiB for a $(page_mb "$csv_bytes") MiB page" \
  "(goal <= $(awk -v b="$csv_bytes" 'BEGIN { printf "%.1f", 1.25 * b / 1048576 }') MiB + a few)"

# The durable commit: the page is flushed before its rename and the folder after it, so the floor
# on disk is a copy that flushes as well (dd conv=fsync); strace -T times the flushes themselves.
echo
echo "Durable commit, files in ${TMPDIR:-/tmp}:"
echo
echo '| run | wall s | peak MiB |'
echo '| --- | --- | --- |'
"$TOOL" --rows "$ROWS" --output "$WORK/durable.html"
measure "quorvel-page --rows $ROWS" "$TOOL" --rows "$ROWS" --output "$WORK/durable-out.html"
durable_s=$SECONDS_MEDIAN
measure "dd conv=fsync of its page" dd if="$WORK/durable.html" of="$WORK/durable-dd.html" bs=1M conv=fsync status=none
durable_dd=$SECONDS_MEDIAN
measure "dd of its page, no flush" dd if="$WORK/durable.html" of="$WORK/durable-nf.html" bs=1M status=none
durable_nf=$SECONDS_MEDIAN
flush_s=n/a
if command -v strace >/dev/null; then
  : >"$WORK/fsync.report"
  for ((i = 0; i < RUNS; i++)); do
    strace -f -qq -T --seccomp-bpf -e trace=fsync,fdatasync -o "$WORK/fsync.trace" \
      "$TOOL" --rows "$ROWS" --output "$WORK/durable-out.html"
    awk -F'[<>]' '{ s += $(NF - 1) } END { printf "%.3f\n", s }' "$WORK/fsync.trace" >>"$WORK/fsync.report"
  done
  flush_s=$(median <"$WORK/fsync.report")
fi
echo
echo "durable: $(ratio "$durable_s" "$durable_dd") x dd conv=fsync ($(ratio "$durable_s" "$durable_nf") x dd without);" \
  "its flushes take $flush_s s of $durable_s s"

if [[ $PEERS == 1 ]]; then
  echo
  echo "Peers (../shared/bench/peers.sh, ROWS=$ROWS):"
  ROWS=$ROWS bash "$HERE/../../shared/bench/peers.sh"
fi
