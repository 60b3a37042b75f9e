#!/bin/bash
# quorvel-page.exe from the outside under Wine: what only Windows has. Wide file names, reserved
# names, the read-only attribute, a page set that a read-only page stops before anything is
# written, --open through the shell's stand-in, and the messages' Windows paths.
#
#     page_exe.sh QUORVEL_PAGE_EXE RECORD_ARGUMENT_EXE [WINE...]
set -u
exe=$1
recorder=$2
shift 2
wine=("$@")
[ ${#wine[@]} -eq 0 ] && wine=(wine)
export WINEDEBUG=-all SOURCE_DATE_EPOCH=1078495629

work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}
page() {  # runs quorvel-page.exe; its status in $status, its standard error in $work/stderr
    "${wine[@]}" "$exe" "$@" >"$work/stdout" 2>"$work/stderr"
    status=$?
}
expect() {  # what, wanted status, a part of the message (or "")
    if [ "$status" -ne "$2" ]; then
        fail "$1: exit status $status, not $2"
        sed 's/^/  /' "$work/stderr"
    elif [ -n "$3" ] && ! grep -qF -- "$3" "$work/stderr"; then
        fail "$1: the message does not say \"$3\""
        sed 's/^/  /' "$work/stderr"
    else
        echo "ok   $1"
    fi
}
hidden_left() {  # the set's or writer's hidden files in a folder
    find "$1" -name '.quorvel-*' | grep -q .
}

# A name beyond ASCII, in a folder beyond ASCII.
mkdir -p "$work/Zoë"
page --output "$work/Zoë/Überblick.html"
expect "a wide name is written" 0 ""
[ -s "$work/Zoë/Überblick.html" ] || fail "a wide name: no page at $work/Zoë/Überblick.html"

# Names that Windows keeps for devices, or would change: refused, nothing made.
for name in aux.html CON nul.txt "page.html." "page.html "; do
    mkdir -p "$work/reserved"
    page --output "$work/reserved/$name"
    expect "\"$name\" is refused" 1 "choose a"
    [ -z "$(ls -A "$work/reserved")" ] || fail "\"$name\": something was left: $(ls -A "$work/reserved")"
done

# A read-only page (Wine shows a file without write permission as read-only) stays as it was.
mkdir -p "$work/ro"
echo old >"$work/ro/page.html"
chmod a-w "$work/ro/page.html"
page --output "$work/ro/page.html"
expect "a read-only page is kept" 1 "read-only"
[ "$(cat "$work/ro/page.html")" = old ] || fail "the read-only page was changed"
grep -qF 'ro\page.html' "$work/stderr" || grep -qF "ro/page.html" "$work/stderr" ||
    fail "the message does not name the page"
hidden_left "$work/ro" && fail "a hidden file was left beside the read-only page"

# A page set: written as one; a read-only second page stops the next run before anything is
# written; an older, longer set's pages go when a shorter one replaces it.
mkdir -p "$work/set"
{
    echo "Id,Name"
    for n in $(seq 1 30); do echo "$n,Row $n"; done
} >"$work/rows.csv"
page --csv "$work/rows.csv" --rows-per-page 10 --output "$work/set/rows.html"
expect "a set of three pages" 0 ""
ls "$work/set" | sort | tr '\n' ' ' | grep -qx "rows-2.html rows-3.html rows.html " ||
    fail "the set is not rows.html rows-2.html rows-3.html: $(ls -A "$work/set")"
cp -r "$work/set" "$work/set-before"
chmod a-w "$work/set/rows-2.html"
page --csv "$work/rows.csv" --rows-per-page 15 --title Other --output "$work/set/rows.html"
expect "a read-only second page stops the set" 1 "read-only"
chmod u+w "$work/set/rows-2.html"
diff -r -q "$work/set-before" "$work/set" >/dev/null || fail "the stopped set changed a page"
page --csv "$work/rows.csv" --rows-per-page 15 --output "$work/set/rows.html"
expect "a shorter set replaces the longer one" 0 ""
[ -e "$work/set/rows-3.html" ] && fail "the older set's third page is still there"
hidden_left "$work/set" && fail "hidden files were left beside the set: $(ls -A "$work/set")"

# --open hands the page's Windows path to the program that opens it.
export QUORVEL_RECORD="$work/opened.txt"
QUORVEL_OPENER=$("${wine[@]}" winepath -w "$recorder" 2>/dev/null) page --output "$work/open.html" --open
expect "--open starts the opener" 0 ""
for _ in $(seq 1 100); do
    [ -e "$QUORVEL_RECORD" ] && break
    sleep 0.1
done
opened=$(cat "$QUORVEL_RECORD" 2>/dev/null)
case "$opened" in
*'\open.html') echo "ok   --open: the opener got $opened" ;;
*) fail "--open: the opener got \"$opened\", not the page's Windows path" ;;
esac
unset QUORVEL_RECORD
QUORVEL_OPENER='C:\no such folder\opener.exe' page --output "$work/open2.html" --open
expect "--open without an opener says so" 1 "could not be opened"
grep -qF 'open2.html' "$work/stderr" && grep -qF '\' "$work/stderr" ||
    fail "the message does not give the page's Windows path"

[ $failures -eq 0 ] && echo "all passed" || echo "$failures case(s) failed"
[ $failures -eq 0 ]
