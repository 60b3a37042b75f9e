#!/bin/bash
# quorvel-page.exe under Wine against the Linux quorvel-page: the same arguments and inputs give
# byte-identical pages (every page of a set) and the same exit status.
#
#     differential.sh LINUX_QUORVEL_PAGE QUORVEL_PAGE_EXE [WINE...]
# WINE is the command that runs a Windows program (default: wine), e.g. env WINEPREFIX=... wine.
set -u
linux=$1
windows=$2
shift 2
wine=("$@")
[ ${#wine[@]} -eq 0 ] && wine=(wine)
export WINEDEBUG=-all SOURCE_DATE_EPOCH=1078495629

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inputs=$work/inputs
mkdir -p "$inputs"

# The inputs: UTF-8 in several shapes, and the encodings --encoding names.
printf 'Name,Town,Note\r\nZo\xc3\xab,K\xc3\xb6ln,"a ""quoted"" <b>word</b> & more"\r\nx,y,"two\nlines"\r\n' >"$inputs/crlf.csv"
printf '\xef\xbb\xbfA;B;C\n1;2;3\n\xe2\x82\xac;\xf0\x9f\x98\x80;mail@example.org\n' >"$inputs/bom.csv"
printf 'sep=|\nH1|H2\n<script>|&amp;\n' >"$inputs/sep.csv"
printf 'A,B\n\xe9t\xe9,\x80uro\n\xfc,\xdf\n' >"$inputs/cp1252.csv"
printf 'A,B\n\xa4,\xbd\xbe\n' >"$inputs/latin9.csv"
printf '\xff\xfeA\x00,\x00B\x00\n\x00\xe9\x00,\x00\xac\x20\n\x00' >"$inputs/utf16bom.csv"
printf 'A\x00,\x00B\x00\n\x001\x00,\x002\x00\n\x00' >"$inputs/utf16le.csv"
printf 'A,B\n\x93\xfa\x96\x7b,\x82\xa0\n' >"$inputs/shift_jis.csv"
printf 'A,B\n\xd6\xd0,\xce\xc4\n' >"$inputs/gbk.csv"
printf 'A,B\n\xa4\xa4,\xa4\xe5\n' >"$inputs/big5.csv"
printf 'A,B\n\x81x\n' >"$inputs/cp1252-undefined.csv"
{
    echo "Id,Name,Mail"
    for n in $(seq 1 57); do echo "$n,Person $n,p$n@example.org"; done
} >"$inputs/rows.csv"
printf 'A,B\n\xe9\n' >"$inputs/not-utf8.csv"
printf 'A,B\n1,2,3\n' >"$inputs/too-many.csv"

# One case a line: a name, then the arguments; INPUT/ stands for the inputs' folder and OUT for
# the page to write.
cases=$(cat <<'CASES'
demo-default --output OUT
demo-small --columns 2 --rows 3 --output OUT
demo-banner --columns 7 --rows -4 --scroll-text --output OUT
demo-text-counts --columns 3xyz --rows abc --output OUT
demo-modern --style modern --output OUT
demo-paged --rows 25 --rows-per-page 10 --output OUT
csv-crlf --csv INPUT/crlf.csv --output OUT
csv-bom --csv INPUT/bom.csv --title Tïtle --author Ünïcode --banner Scroll --link https://example.org --output OUT
csv-sep INPUT/sep.csv --output OUT
csv-html --csv INPUT/sep.csv --html --output OUT
csv-no-header --csv INPUT/crlf.csv --no-header --background #102030 --text-color #FFEEDD --output OUT
csv-cp1252 --csv INPUT/cp1252.csv --encoding windows-1252 --output OUT
csv-cp1252-alias --csv INPUT/cp1252.csv --encoding CP1252 --output OUT
csv-latin9 --csv INPUT/latin9.csv --encoding iso-8859-15 --output OUT
csv-shift-jis --csv INPUT/shift_jis.csv --encoding shift_jis --output OUT
csv-gbk --csv INPUT/gbk.csv --encoding GBK --output OUT
csv-big5 --csv INPUT/big5.csv --encoding big5 --output OUT
bad-cp1252-undefined --csv INPUT/cp1252-undefined.csv --encoding windows-1252 --output OUT
csv-utf16-bom --csv INPUT/utf16bom.csv --output OUT
csv-utf16-named --csv INPUT/utf16le.csv --encoding utf-16 --output OUT
csv-paged --csv INPUT/rows.csv --rows-per-page 20 --output OUT
csv-modern --csv INPUT/rows.csv --style modern --output OUT
csv-skip --csv INPUT/rows.csv --skip-lines 3 --delimiter , --output OUT
bad-not-utf8 --csv INPUT/not-utf8.csv --output OUT
bad-too-many --csv INPUT/too-many.csv --output OUT
bad-encoding --csv INPUT/crlf.csv --encoding no-such-thing --output OUT
bad-option --no-such-option
bad-epoch-mixed --columns 3 --csv INPUT/crlf.csv --output OUT
CASES
)

failures=0
while read -r name args; do
    for side in linux windows; do
        mkdir -p "$work/$side/$name"
    done
    read -ra words <<<"$args"
    run() {  # side, program...
        local side=$1
        shift
        local out=$work/$side/$name/page.html
        local input=$inputs
        local converted=()
        for word in "${words[@]}"; do
            word=${word//INPUT/$input}
            word=${word//OUT/$out}
            converted+=("$word")
        done
        "$@" "${converted[@]}" >"$work/$side/$name.stdout" 2>"$work/$side/$name.stderr"
        echo $? >"$work/$side/$name.status"
    }
    run linux "$linux"
    run windows "${wine[@]}" "$windows"
    if ! cmp -s "$work/linux/$name.status" "$work/windows/$name.status"; then
        echo "FAIL $name: exit status $(cat "$work/linux/$name.status") on Linux, $(cat "$work/windows/$name.status") on Windows"
        sed 's/^/  windows: /' "$work/windows/$name.stderr"
        failures=$((failures + 1))
        continue
    fi
    if ! diff -r -q "$work/linux/$name" "$work/windows/$name" >/dev/null; then
        echo "FAIL $name: the pages differ"
        diff -r -q "$work/linux/$name" "$work/windows/$name" | sed 's/^/  /'
        failures=$((failures + 1))
        continue
    fi
    pages=$(find "$work/linux/$name" -type f | wc -l)
    echo "ok   $name: status $(cat "$work/linux/$name.status"), $pages identical page(s)"
done <<<"$cases"

# A page on standard output is the same bytes as in a file: no CR LF translation.
"$linux" --output - >"$work/linux-stdout.html"
"${wine[@]}" "$windows" --output - >"$work/windows-stdout.html"
if cmp -s "$work/linux-stdout.html" "$work/windows-stdout.html"; then
    echo "ok   stdout: identical"
else
    echo "FAIL stdout: the pages on standard output differ"
    failures=$((failures + 1))
fi
# And standard input is read as bytes.
"$linux" --csv - --output - <"$inputs/crlf.csv" >"$work/linux-stdin.html"
"${wine[@]}" "$windows" --csv - --output - <"$inputs/crlf.csv" >"$work/windows-stdin.html"
if cmp -s "$work/linux-stdin.html" "$work/windows-stdin.html"; then
    echo "ok   stdin: identical"
else
    echo "FAIL stdin: the pages from standard input differ"
    failures=$((failures + 1))
fi

[ $failures -eq 0 ] && echo "all identical" || echo "$failures case(s) failed"
[ $failures -eq 0 ]
