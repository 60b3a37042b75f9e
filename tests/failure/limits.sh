#!/usr/bin/env bash
# quorvel-page under resource limits: a file size limit that stops the write half-way, and an
# address-space bound that the page does not fit in.
source "$(dirname "$0")/assert.sh"

# large_page_args MODE: arguments for a page of some hundred kilobytes, in the array $args.
large_page_args() {
    case $1 in
    demo) args=(--rows 2000) ;;
    csv)
        seq 2000 | awk '{ print "Row " $1 ",<row" $1 "@b.example>,é" }' >"$fixtures/large.csv"
        args=(--csv "$fixtures/large.csv")
        ;;
    esac
}

# Over the limit a write fails with EFBIG, once SIGXFSZ no longer ends the program first.
FileSizeLimitKeepsTheOldFile() {
    for mode in "${modes[@]}"; do
        trace=$mode
        large_page_args "$mode"
        echo "old page" >page.html
        run_page --limit -f 16 "${args[@]}" --output "$work/page.html"
        expect_status 1
        expect_stderr_has "Could not write"
        expect_stderr_has "File too large"
        expect_file page.html "old page"
        expect_folder "$work" page.html
    done
}

# A set's page that the limit stops in its last bytes, which are written behind while the next
# page begins, is the page named, and no page of the set is left.
SetPageStoppedInItsLastBytesIsTheOneNamed() {
    local filler
    filler=$(printf '%0100d' 0)
    # Two pages of about 6 MB, written behind from their start where there are cores for it.
    seq 40000 | awk -v f="$filler" '{ print "Row " $1 "," f "," f }' >"$fixtures/set.csv"
    mkdir "$fixtures/set"
    bounded "$QUORVEL_PAGE" --csv "$fixtures/set.csv" --rows-per-page 20000 --output "$fixtures/set/p.html" \
        || fail "the reference set could not be made"
    # ulimit -f counts blocks of 1024 bytes: the limit falls in the first page's last kilobyte.
    local size
    size=$(stat -c %s "$fixtures/set/p.html")
    run_page --limit -f $(((size - 1) / 1024)) --csv "$fixtures/set.csv" --rows-per-page 20000 --output "$work/p.html"
    expect_status 1
    expect_stderr_has "Could not write \"$work/p.html\": File too large"
    expect_folder "$work"
}

# A writable file in a folder that is not is written in place; a write that the file size limit
# stops half-way puts the old content back, kept in memory or, when large, in a file under
# $TMPDIR, and leaves nothing there.
InPlaceWriteOverTheLimitPutsTheOldContentBack() {
    mkdir folder scratch
    give_away folder scratch "$fixtures"
    echo "old page" >"$fixtures/small.old"
    head -c 1500000 /dev/zero | tr '\0' 'o' >"$fixtures/large.old"
    seq 20000 | awk '{ print "Row " $1 ",<row" $1 "@b.example>,é" }' >"$fixtures/over.csv"
    local old
    for old in small large; do
        for mode in "${modes[@]}"; do
            trace="$mode, $old old file"
            case $mode in
            demo) args=(--rows 20000) ;;
            csv) args=(--csv "$fixtures/over.csv") ;;
            esac
            chmod 755 folder
            cp "$fixtures/$old.old" folder/page.html
            give_away folder/page.html
            chmod 555 folder
            TMPDIR=$work/scratch run_page --unprivileged --limit -f 2048 "${args[@]}" --output "$work/folder/page.html"
            expect_status 1
            expect_stderr_has "Could not write"
            expect_stderr_has "File too large"
            expect_same folder/page.html "$fixtures/$old.old"
            expect_folder folder page.html
            expect_folder scratch
        done
    done
    chmod 755 folder
}

# An address-space bound is no guide under the address sanitizer, which reserves terabytes.
sanitized() {
    grep -q 'libasan\|libtsan' <<<"$(ldd "$QUORVEL_PAGE" 2>/dev/null)"
}

# Pages far larger than the address space the program may have are streamed, in both modes and
# paged: complete, and the same as the pages made without the bound.
PageBeyondMemoryIsStreamed() {
    if sanitized; then
        skip "a sanitized build cannot run under an address-space bound"
    fi
    seq 200000 | awk '{ r = "Row " $1; print r "," r "," r "," r "," r }' >"$fixtures/huge.csv"
    local -a cases=(
        "--rows 200000"
        "--csv $fixtures/huge.csv"
        "--rows 200000 --rows-per-page 80000"
        "--csv $fixtures/huge.csv --rows-per-page 80000"
    )
    local arguments page
    for arguments in "${cases[@]}"; do
        trace=$arguments
        mkdir reference
        # shellcheck disable=SC2086 # the case's words are its arguments
        bounded "$QUORVEL_PAGE" $arguments --output "$work/reference/page.html" 2>/dev/null || fail "no reference page"
        # About 29 MiB of address space for pages of 75 MB.
        # shellcheck disable=SC2086
        run_page --limit -v 30000 $arguments --output "$work/page.html"
        expect_status 0
        for page in reference/*; do
            expect_same "${page#reference/}" "$page"
        done
        rm -r reference ./page*.html
    done
}

# An input without a line break or a delimiter ends at --max-field-size as an input error, in
# bounded memory, instead of growing until the kernel kills the program.
EndlessFieldIsAnInputError() {
    local input
    for input in /dev/zero pipe; do
        trace=$input
        echo "old page" >page.html
        status=0
        # A gigabyte of address space, where the sanitizers leave room for a bound.
        local bound=unlimited
        sanitized || bound=1048576
        if [[ $input == pipe ]]; then
            (yes x | tr -d '\n' | (ulimit -v "$bound" && exec timeout --signal=KILL 60 "$QUORVEL_PAGE" --csv - \
                --max-field-size 16M --output "$work/page.html")) 2>"$fixtures/stderr" || status=$?
        else
            (ulimit -v "$bound" && exec timeout --signal=KILL 60 "$QUORVEL_PAGE" --csv /dev/zero \
                --output "$work/page.html") 2>"$fixtures/stderr" || status=$?
        fi
        stderr=$(<"$fixtures/stderr")
        expect_status 2
        expect_stderr_has "line 1: a field is longer than --max-field-size allows"
        expect_file page.html "old page"
        expect_folder "$work" page.html
    done
}

# Where no thread can be started (a limit of one process for the user), CSV mode reads on its
# main thread and writes the same page. The run is made by a user of its own, whose processes no
# other test starts: the limit counts every process of the user, and an exec beyond it fails.
CsvWithoutThreadsReadsOnTheMainThread() {
    ((EUID == 0)) || skip "needs root, to run as a user of its own with a limit of one process"
    local user=64999
    ! pgrep -u "$user" >/dev/null || skip "user $user has processes"
    printf 'Name,Mail\nAnn,<ann@b.example>\nBob,x\n' >"$fixtures/in.csv"
    "$QUORVEL_PAGE" --csv "$fixtures/in.csv" --output "$fixtures/expected.html" || fail "no reference page"
    chmod 755 "$fixtures" && chmod 644 "$fixtures/in.csv"
    chown "$user:$user" "$work"
    status=0
    # LeakSanitizer checks from a thread of its own, which this limit forbids.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    timeout --signal=KILL "$run_seconds" bash -c 'ulimit -u 1 && exec setpriv --reuid="$1" --regid="$1" \
        --clear-groups -- "$2" --csv "$3" --output "$4"' bash "$user" "$QUORVEL_PAGE" "$fixtures/in.csv" \
        "$work/page.html" 2>"$fixtures/stderr" || status=$?
    stderr=$(<"$fixtures/stderr")
    expect_status 0
    expect_stderr_empty
    expect_same page.html "$fixtures/expected.html"
}

# Demo mode refuses, before writing, a page that its file system has no room for.
DemoPageLargerThanTheFreeSpaceIsRefused() {
    local free
    free=$(df -P -B1 "$work" | awk 'NR == 2 { print $4 }')
    # 2,000,000,000 rows make a page of about 790 GB.
    ((free < 700000000000)) || skip "the file system has room for the page"
    echo "old page" >page.html
    run_page --rows 2000000000 --output "$work/page.html"
    expect_status 1
    expect_stderr_has "the page takes at least"
    expect_stderr_has ") free"
    expect_file page.html "old page"
    expect_folder "$work" page.html
}

run_cases "$@"
