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
    ldd "$QUORVEL_PAGE" 2>/dev/null | grep -q 'libasan\|libtsan'
}

# Pages far beyond the bound (refused up front, or when the allocation fails) and one that fails
# while it grows (CSV, whose size is not known before it is read).
PageBeyondMemoryIsRefused() {
    if sanitized; then
        skip "a sanitized build cannot run under an address-space bound"
    fi
    seq 700000 | awk '{ r = "Row " $1; print r "," r "," r "," r "," r }' >"$fixtures/huge.csv"
    local -a cases=(
        "--rows 50000000"
        "--rows 5000000"
        "--csv $fixtures/huge.csv"
    )
    local bound=1000000 arguments
    for arguments in "${cases[@]}"; do
        trace=$arguments
        [[ $arguments == --csv* ]] && bound=200000
        echo "old page" >page.html
        # shellcheck disable=SC2086 # the case's words are its arguments
        run_page --limit -v "$bound" $arguments --output "$work/page.html"
        expect_status 2
        expect_stderr_has "too large for this machine"
        expect_file page.html "old page"
        expect_folder "$work" page.html
    done
}

run_cases "$@"
