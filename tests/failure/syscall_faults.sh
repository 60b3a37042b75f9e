#!/usr/bin/env bash
# quorvel-page with each system call of its write path failing in turn, by strace's fault
# injection: exit status 1, the cause named, the old file byte for byte (or, for a fault after the
# new file replaced it, the new one, and a message that says it was written), and nothing else left
# in the folder.
source "$(dirname "$0")/assert.sh"

# The calls a write may make, by the names strace gives them; "?" lets a name be missing on an
# architecture. The removal of a temporary file is not among them: it is what a fault leads to.
calls="?openat,?newfstatat,?fstat,?faccessat,?faccessat2,?fchmod,?write,?pwrite64,?read,?pread64,?fsync,?fdatasync"
calls+=",?ftruncate,?linkat,?rename,?renameat,?renameat2,?close"

# The leak checker stops the world with ptrace, which a traced program cannot.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# A page of a few MiB, so that it takes several writes.
page=(--rows 6000)

need_strace() {
    command -v strace >/dev/null || skip "strace is not installed (scripts/install-deps.sh test)"
    strace -qq -o /dev/null true 2>/dev/null || skip "strace cannot trace here"
}

# trace_write RUNNER... : runs quorvel-page once under strace with the injections in $extra, from
# outside the folder, and lists the calls that touch the folder (or $scratch), one
# "NAME NUMBER AFTER" per line: the syscall, its number among the process's calls of that name
# (what strace's when= counts), and whether the new page was already in place.
trace_write() {
    (cd "$fixtures" && bounded strace -f -y -qq -e trace="$calls" "${extra[@]}" -o "$fixtures/trace" \
        "$@" "$QUORVEL_PAGE" "${page[@]}" --output "$work/page.html") 2>/dev/null
    awk -v folder="$work" -v scratch="${scratch:-//}" -v in_place="${in_place:-0}" '
        / resumed>/ { next }
        {
            name = $2; sub(/\(.*/, "", name)
            number = ++seen[$1 " " name]
            touches = index($0, folder "/") || index($0, folder ">") || index($0, folder "\"") \
                || index($0, scratch "/") || index($0, scratch "\"")
            # The copy of an old content is let go once the new one is in place: its close is
            # past the write.
            if (name == "close" && index($0, scratch "/")) touches = 0
            # So is the close of a file written in place once the page is on disk there.
            if (name == "close" && in_place && index($0, folder "/page.html")) touches = 0
            if (touches) print name, number, after + 0
            if (touches && name ~ /^rename/ && $NF == "0") after = 1
        }' "$fixtures/trace"
}

# inject_each OLD-FILE RUNNER...: makes every call that `trace_write` lists fail in turn, with the
# faults in $extra in place as well; page.html holds the content of OLD-FILE before each run.
inject_each() {
    local old=$1 name number after errno when message
    shift
    trace=
    cp "$old" page.html
    mapfile -t steps < <(trace_write "$@")
    ((${#steps[@]} >= 8)) || fail "only ${#steps[@]} calls of the write path were seen: ${steps[*]}"
    local call
    for call in "${required[@]}"; do
        grep -Eq "$call" <<<"$(printf '%s\n' "${steps[@]}")" || fail "the write path lacks \"$call\": ${steps[*]}"
    done
    cp page.html "$fixtures/new.html"
    for step in "${steps[@]}"; do
        read -r name number after <<<"$step"
        [[ $name == openat && $number == "${unnamed_open:-}" ]] && continue  # refused by $extra already
        trace="$name #$number"
        cp "$old" page.html
        errno=EIO message="Input/output error" when=$number
        [[ $name == write ]] && errno=ENOSPC message="No space left on device"
        local -a faults=("${extra[@]}")
        if [[ $name == openat && -n ${unnamed_open:-} ]]; then
            # One injection per call name: this one also refuses the unnamed file, as $extra does.
            faults=()
            errno=EOPNOTSUPP message="Operation not supported"
            when="$unnamed_open..$number+$((number - unnamed_open))"
        fi
        status=0
        # A file of its own for each thread (-ff), so that no call is split over two lines.
        rm -f "$fixtures"/injected.*
        (cd "$fixtures" && bounded strace -ff -y -qq -o "$fixtures/injected" "${faults[@]}" \
            -e inject="$name:error=$errno:when=$when" \
            "$@" "$QUORVEL_PAGE" "${page[@]}" --output "$work/page.html") 2>"$fixtures/stderr" || status=$?
        stderr=$(<"$fixtures/stderr")
        expect_status 1
        # strace counts each thread's calls on their own: a fault in the thread that writes the
        # page behind hits the main thread's call of that number too, which may be the message
        # itself. Then there is no message to read, and the rest still holds.
        if grep -qh '^write(2<.*(INJECTED)$' "$fixtures"/injected.*; then
            expect_same page.html "$old"
            expect_folder "$work" page.html
            continue
        fi
        expect_stderr_has "$message"
        if ((after)); then
            # The page is in place; only its folder's flush failed, and the message says so.
            expect_stderr_has "\"$work/page.html\" was written, but the folder could not be flushed: $message"
            expect_stderr_has "; after a power loss the old page may come back"
            expect_same page.html "$fixtures/new.html"
        else
            expect_stderr_has "Could not write"
            expect_same page.html "$old"
        fi
        expect_folder "$work" page.html
    done
}

# What a replacing write must do, as "NAME NUMBER AFTER" patterns: flush the file before the
# rename, and the folder after it.
replacing=('^fsync [0-9]+ 0$' '^rename' '^fsync [0-9]+ 1$')

# An unnamed file, linked in under a hidden name and renamed over the old one.
ReplacingAFile() {
    need_strace
    extra=()
    required=("${replacing[@]}" '^linkat')
    echo "old page" >"$fixtures/old.html"
    inject_each "$fixtures/old.html"
}

# A file system without unnamed files (refused here by an injected EOPNOTSUPP): the named
# temporary file.
ReplacingAFileWithNamedTemporary() {
    need_strace
    extra=()
    required=("${replacing[@]}")
    echo "old page" >page.html
    local unnamed
    unnamed=$(trace_write | awk '$1 == "openat" { print $2; exit }')
    [[ -n $unnamed ]] || fail "no open of the folder was seen"
    grep -q 'O_TMPFILE' "$fixtures/trace" || fail "the first open of the folder is not for an unnamed file"
    extra=(-e "inject=openat:error=EOPNOTSUPP:when=$unnamed")
    unnamed_open=$unnamed
    cp page.html "$fixtures/old.html"
    inject_each "$fixtures/old.html"
}

# A writable file in a folder that is not: written in place. The page is made complete in a file
# under $TMPDIR first, then the old content is kept in memory or, when large, in another file
# there, and the page is copied over the file in one pass, cut to its length and flushed; every
# fault until then puts the old content back.
WritingInPlace() {
    need_strace
    in_place=1
    required=('^ftruncate' '^fsync [0-9]+ 0$' '^pwrite64' '^pread64')
    scratch=$fixtures/tmp
    mkdir "$scratch"
    give_away "$work" "$fixtures" "$scratch"
    extra=()
    echo "old page" >"$fixtures/small.html"
    head -c 1500000 /dev/zero | tr '\0' 'x' >"$fixtures/large.html"
    for old in "$fixtures/small.html" "$fixtures/large.html"; do
        rm -f page.html
        cp "$old" page.html
        give_away page.html
        chmod 555 "$work"
        expect_bits_bind "$work"
        inject_each "$old" env TMPDIR="$scratch" "${unprivileged[@]}"
        chmod 755 "$work"
        expect_folder "$scratch"
    done
}

expect_bits_bind() {
    if "${unprivileged[@]}" test -w "$1"; then
        fail "$1 is writable for the user of the test, so the case proves nothing"
    fi
}

run_cases "$@"
