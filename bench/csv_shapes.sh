# shellcheck shell=bash
# The CSV shapes that the benchmarks run, for scripts to source. Needs REALISTIC, the path of
# bench/realistic_csv in a release build.

# make_input SHAPE FILE ROWS: "Row n" (header "Column 1".."Column 5", every cell of data row n
# "Row n") or realistic (bench/realistic_csv); false for any other shape.
make_input() {
  case $1 in
  "Row n")
    awk -v rows="$3" 'BEGIN {
      print "Column 1,Column 2,Column 3,Column 4,Column 5"
      for (n = 1; n <= rows; n++) { c = "Row " n; print c "," c "," c "," c "," c }
    }' >"$2"
    ;;
  realistic) "$REALISTIC" "$3" >"$2" ;;
  *) return 1 ;;
  esac
}
