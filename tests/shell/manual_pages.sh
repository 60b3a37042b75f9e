#!/usr/bin/env bash
# The manual pages: they render without a single warning, and quorvel-page's page documents every
# option that quorvel-page --help lists, each as an entry of its own.
#   bash manual_pages.sh render PAGE.1...
#   bash manual_pages.sh options QUORVEL_PAGE PAGE.1
set -u -o pipefail
usage="usage: $0 render PAGE.1... | options QUORVEL_PAGE PAGE.1"
failures=0
fail() {
    printf 'FAILED: %s\n' "$*"
    failures=$((failures + 1))
}

render() {
    local page warnings
    for page in "$@"; do
        # -ww: every warning; -z: no output but the warnings. UTF-8, as man renders it.
        warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z "$page" 2>&1) || fail "groff failed on $page"
        [[ -z $warnings ]] && continue
        fail "$page renders with warnings:"
        printf '%s\n' "$warnings"
    done
    ((failures == 0)) && echo "$# pages render without a warning"
}

options() {
    local program=$1 page=$2 help tags option
    local -a options
    help=$("$program" --help) || fail "$program --help failed"
    # The option names from the help's option lines ("  -h,--help   Print ..."), long and short.
    mapfile -t options < <(grep -E '^ +-' <<<"$help" | sed -E 's/^ +([^ ]+).*/\1/' | tr ',' '\n' |
        grep -E '^--?[a-zA-Z]' | sort -u)
    ((${#options[@]} >= 10)) || fail "found only ${#options[@]} options in --help: ${options[*]}"

    # The tags of the option entries (the line after each .TP), with roff's "\-" as plain "-" and
    # the font changes gone, one option name a line.
    tags=$(awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' "$page" | sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/^\.[A-Z]+ //' |
        grep -oE -- '(^|[ ,"])--?[a-z][a-z-]*' | sed -E 's/^[ ,"]//' | sort -u)
    for option in "${options[@]}"; do
        grep -qxF -- "$option" <<<"$tags" || fail "$page has no entry for $option"
    done
    ((failures == 0)) && echo "${#options[@]} options of --help, each with an entry in $page"
}

case ${1:-} in
render) (($# >= 2)) || { echo "$usage" >&2; exit 2; } ;;
options) (($# == 3)) || { echo "$usage" >&2; exit 2; } ;;
*) echo "$usage" >&2; exit 2 ;;
esac
"$@"
((failures == 0))
