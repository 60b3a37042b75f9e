#!/usr/bin/env bash
# quorvel-page's bash completion, run as bash runs it on Tab: the options that --help lists, file
# names after --csv and --output, the few values of --encoding, --delimiter, --columns and --style.
#   bash completion.sh COMPLETION-FILE QUORVEL_PAGE
set -u -o pipefail
completion=$(realpath "${1:?usage: $0 COMPLETION-FILE QUORVEL_PAGE}")
program=$(realpath "${2:?usage: $0 COMPLETION-FILE QUORVEL_PAGE}")
failures=0
fail() {
    printf 'FAILED: %s\n' "$*"
    failures=$((failures + 1))
}

# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion || exit 1
# shellcheck source=/dev/null
source "$completion" || exit 1

# offered LINE: what Tab offers at the end of the command line LINE, sorted, one a line. The words
# are split as readline splits them, "=" being a word of its own.
offered() {
    local line=$1
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -ra COMP_WORDS <<<"${line//=/ = }"
    [[ $line == *' ' ]] && COMP_WORDS+=('')
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _quorvel_page quorvel-page "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir data
touch people.csv people.html notes.txt data/more.csv

# Each case: the command line, then what it must offer, blank-separated ("" for nothing).
cases=(
    "quorvel-page --rows|--rows --rows-per-page"
    "quorvel-page --link|--link --link-text"
    "quorvel-page --no|--no-header"
    "quorvel-page --csv |- data notes.txt people.csv people.html"
    "quorvel-page --csv p|people.csv people.html"
    "quorvel-page --csv data/|data/more.csv"
    "quorvel-page --columns 2 --output |- data notes.txt people.csv people.html"
    "quorvel-page --csv people.csv --output=people.h|people.html"
    "quorvel-page --csv people.csv --encoding |iso-8859-1 iso-8859-15 utf-16 utf-16be utf-16le utf-8 windows-1252"
    "quorvel-page --csv people.csv --encoding iso|iso-8859-1 iso-8859-15"
    "quorvel-page --csv people.csv --encoding UTF-16|utf-16 utf-16be utf-16le"
    "quorvel-page --csv people.csv --encoding=win|windows-1252"
    "quorvel-page --csv people.csv --delimiter |, \\; \\| tab"
    "quorvel-page --columns |1 2 3 4 5"
    "quorvel-page --style |classic modern"
    "quorvel-page --csv people.csv --style m|modern"
    "quorvel-page --title |"
    "quorvel-page --csv people.csv --rows-per-page |"
    "quorvel-page p|people.csv people.html"
    "quorvel-page --csv people.csv --skip-lines |"
)
for entry in "${cases[@]}"; do
    line=${entry%%|*}
    expected=$(tr ' ' '\n' <<<"${entry#*|}" | grep -v '^$' | sort)
    actual=$(offered "$line")
    [[ $actual == "$expected" ]] || fail "'$line' offers [$(echo $actual)], expected [$(echo $expected)]"
done

# Every option that --help lists is offered after "--".
all=$(offered "quorvel-page --")
help=$("$program" --help) || fail "$program --help failed"
mapfile -t options < <(grep -oE -- '^ +(-[a-z],)?--[a-z][a-z-]*' <<<"$help" | grep -oE -- '--[a-z-]+')
((${#options[@]} >= 10)) || fail "found only ${#options[@]} options in --help"
for option in "${options[@]}"; do
    grep -qxF -- "$option" <<<"$all" || fail "'quorvel-page --' does not offer $option"
done

((failures == 0)) || exit 1
echo "${#cases[@]} command lines and ${#options[@]} options of --help complete as expected"
