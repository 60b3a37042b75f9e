#!/usr/bin/env bash
# The inputs whose memory grows with them, measured as quorvel-page's peak resident memory
# (/usr/bin/time's maximum resident set size) against a small case of the same kind:
#   a field of FIELD_MIB MiB (1024), in a two-line CSV, with --max-field-size above it;
#   a header of COLUMNS columns (1,000,000) and one data row;
#   a set of PAGES pages (200,000) of one row each, in demo mode.
# The files go to SHM (/dev/shm), where flushes cost nothing; the field case needs about three
# times FIELD_MIB there.
#
#   bench/memory_bench.sh [BUILD_DIR]      # default build/release
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=${1:-$HERE/../build/release}
TOOL=$BUILD/cli/quorvel-page
FIELD_MIB=${FIELD_MIB:-1024}
COLUMNS=${COLUMNS:-1000000}
PAGES=${PAGES:-200000}
SHM=${SHM:-/dev/shm}
[[ -x $TOOL ]] || { echo "memory_bench: build quorvel-page first ($TOOL)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "memory_bench: needs /usr/bin/time (scripts/install-deps.sh peers)" >&2; exit 2; }

work=$(mktemp -d "$SHM/quorvel-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1700000000

# peak_kib ARG...: quorvel-page's peak resident memory in KiB for one run.
peak_kib() {
  /usr/bin/time -f %M -o "$work/peak" "$TOOL" "$@" >/dev/null 2>"$work/stderr" \
    || { echo "memory_bench: quorvel-page $* failed: $(<"$work/stderr")" >&2; exit 1; }
  cat "$work/peak"
}

# report WHAT SMALL_KIB LARGE_KIB UNITS UNIT: the peak of both and the cost of one unit.
report() {
  awk -v what="$1" -v small="$2" -v large="$3" -v units="$4" -v unit="$5" 'BEGIN {
    printf "%-34s %9.1f MiB  (small case %6.1f MiB; %.0f bytes a %s)\n", what, large / 1024, small / 1024,
      (large - small) * 1024 / units, unit }'
}

echo "quorvel-page $("$TOOL" --version | awk '{ print $2 }'), peak resident memory:"

# A field: one of 1 MiB against one of FIELD_MIB MiB.
field_csv() {
  { echo title; head -c $(($1 << 20)) /dev/zero | tr '\0' x; echo; } >"$work/field.csv"
}
field_csv 1
small=$(peak_kib --csv "$work/field.csv" --output "$work/field.html")
field_csv "$FIELD_MIB"
large=$(peak_kib --csv "$work/field.csv" --max-field-size $((FIELD_MIB + 1))M --output "$work/field.html")
report "a field of $FIELD_MIB MiB" "$small" "$large" $(((FIELD_MIB - 1) << 20)) "byte of the field"
rm -f "$work"/field.*

# Columns: a header of 10 columns against one of COLUMNS.
columns_csv() {
  awk -v n="$1" 'BEGIN { for (c = 1; c <= n; ++c) printf "%s%s", (c > 1 ? "," : ""), "column " c; print "";
    for (c = 1; c <= n; ++c) printf "%s%s", (c > 1 ? "," : ""), c; print "" }' >"$work/columns.csv"
}
columns_csv 10
small=$(peak_kib --csv "$work/columns.csv" --output "$work/columns.html")
columns_csv "$COLUMNS"
large=$(peak_kib --csv "$work/columns.csv" --output "$work/columns.html")
report "$COLUMNS columns" "$small" "$large" $((COLUMNS - 10)) column
rm -f "$work"/columns.*

# Pages: a set of 10 pages against one of PAGES, one row and one column a page.
mkdir "$work/pages"
small=$(peak_kib --columns 1 --rows 10 --rows-per-page 1 --output "$work/pages/p.html")
rm -f "$work"/pages/*
large=$(peak_kib --columns 1 --rows "$PAGES" --rows-per-page 1 --output "$work/pages/p.html")
report "a set of $PAGES pages" "$small" "$large" $((PAGES - 10)) page
