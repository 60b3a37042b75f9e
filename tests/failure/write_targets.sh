#!/usr/bin/env bash
# quorvel-page writing to outputs that are not plain files in a plain folder.
source "$(dirname "$0")/assert.sh"

# The devices are written as the unprivileged user: a program that replaced the name instead of
# writing to it could not take /dev/null or /dev/full away from the machine.
FullDeviceFailsWithItsReason() {
    for mode in "${modes[@]}"; do
        trace=$mode
        page_args "$mode"
        run_page --unprivileged "${args[@]}" --output /dev/full
        expect_status 1
        expect_stderr_has "Could not write"
        expect_stderr_has "No space left on device"
    done
}

MissingFolderFailsAndCreatesNothing() {
    for mode in "${modes[@]}"; do
        trace=$mode
        page_args "$mode"
        run_page "${args[@]}" --output "$work/missing/page.html"
        expect_status 1
        expect_stderr_has "No such file or directory"
        expect_folder "$work"
    done
}

# Also as the first page of a set: a folder is no device or pipe, and not a usage error.
FolderAsOutputIsRefused() {
    mkdir page.html
    echo kept >page.html/inside
    local paged
    for mode in "${modes[@]}"; do
        for paged in "" "--rows-per-page 1"; do
            trace="$mode${paged:+, $paged}"
            page_args "$mode"
            # shellcheck disable=SC2086 # the words are options
            run_page "${args[@]}" $paged --output "$work/page.html"
            expect_status 1
            expect_stderr_has "Is a directory"
            expect_folder "$work" page.html
            expect_folder "$work/page.html" inside
            expect_file page.html/inside kept
        done
    done
}

# A name directly in / has "/" as its folder, where the new file is made and which is flushed.
# Only root may write there; the names are unique, since other runs share the machine.
PageInTheRootFolderIsWritten() {
    ((EUID == 0)) || skip "only root may write in /"
    local name
    name=$(mktemp -u /quorvel-failure-test.XXXXXX)
    # shellcheck disable=SC2064 # the names are fixed now
    trap "rm -f '$name.html' '$name-2.html'" EXIT
    for mode in "${modes[@]}"; do
        trace=$mode
        page_args "$mode"
        reference_page "$mode" "$fixtures/$mode.html"
        run_page "${args[@]}" --output "$name.html"
        expect_status 0
        expect_stderr_empty
        expect_same "$name.html" "$fixtures/$mode.html"
        rm -f "$name.html"
    done
    trace="a paged set"
    run_page --rows 2 --rows-per-page 1 --output "$name.html"
    expect_status 0
    expect_stderr_empty
    grep -q 'page 1 of 2 | <a href="'"${name#/}"'-2.html">next page</a>' "$name.html" \
        || fail "$name.html lacks its navigation"
    grep -q 'page 2 of 2 |' "$name-2.html" || fail "$name-2.html is not the second page"
    [[ -z $(compgen -G "/.quorvel-*") ]] || fail "a hidden file was left in /: $(compgen -G "/.quorvel-*")"
}

# The page goes to the link's target, in the target's folder; the link stays a link.
SymbolicLinkIsWrittenThrough() {
    mkdir pages links
    for mode in "${modes[@]}"; do
        trace=$mode
        page_args "$mode"
        reference_page "$mode" "$fixtures/$mode.html"
        echo "old page" >pages/old.html
        ln -sfn ../pages/old.html links/old.html
        ln -sfn ../pages/new.html links/new.html  # nothing there yet
        for link in old new; do
            run_page "${args[@]}" --output "$work/links/$link.html"
            expect_status 0
            expect_stderr_empty
            [[ -L links/$link.html && $(readlink "links/$link.html") == "../pages/$link.html" ]] \
                || fail "links/$link.html is no longer the link it was"
            expect_same "pages/$link.html" "$fixtures/$mode.html"
        done
        expect_folder pages old.html new.html
        expect_folder links old.html new.html
        rm -f pages/* links/*
    done
}

NullDeviceSucceeds() {
    for mode in "${modes[@]}"; do
        trace=$mode
        page_args "$mode"
        run_page --unprivileged "${args[@]}" --output /dev/null
        expect_status 0
        expect_stderr_empty
    done
}

# Standard output into a pipe, and a named pipe as the output file: the reader gets the page.
PipeGetsThePage() {
    for mode in "${modes[@]}"; do
        trace=$mode
        page_args "$mode"
        reference_page "$mode" "$fixtures/$mode.html"

        status=0
        bounded "$QUORVEL_PAGE" "${args[@]}" --output - 2>"$fixtures/stderr" | cat >"$fixtures/from-stdout" || status=$?
        stderr=$(<"$fixtures/stderr")
        expect_status 0
        expect_stderr_empty
        expect_same "$fixtures/from-stdout" "$fixtures/$mode.html"

        mkfifo page.html
        # Bounded: a program that never opens the pipe would leave the reader waiting.
        timeout 20 cat page.html >"$fixtures/from-fifo" &
        run_page "${args[@]}" --output "$work/page.html"
        wait $! || fail "the pipe's reader got no end of the page"
        expect_status 0
        expect_stderr_empty
        expect_same "$fixtures/from-fifo" "$fixtures/$mode.html"
        [[ -p page.html ]] || fail "page.html is no longer a named pipe"
        expect_folder "$work" page.html
        rm page.html
    done
}

# A paged set counts its rows before writing: from a pipe, which can be read only once, and from a
# file on standard input that something before it has read a part of.
PagedSetFromAPipeOrAPartlyReadFile() {
    local from
    printf 'skipped line\na\n1\n2\n3\n' >"$fixtures/in.csv"
    for from in pipe file; do
        trace=$from
        status=0
        if [[ $from == pipe ]]; then
            tail -n +2 "$fixtures/in.csv" | bounded "$QUORVEL_PAGE" --csv - --rows-per-page 2 --output "$work/page.html" \
                2>"$fixtures/stderr" || status=$?
        else
            { read -r _ && bounded "$QUORVEL_PAGE" --csv - --rows-per-page 2 --output "$work/page.html"; } \
                <"$fixtures/in.csv" 2>"$fixtures/stderr" || status=$?
        fi
        stderr=$(<"$fixtures/stderr")
        expect_status 0
        expect_stderr_empty
        expect_folder "$work" page.html page-2.html
        grep -q '>a<br>' page.html || fail "page.html lacks the header a"
        grep -q 'page 1 of 2 | <a href="page-2.html">next page</a>' page.html || fail "page.html lacks its navigation"
        grep -q 'page 2 of 2 | <a href="page.html">previous page</a>' page-2.html || fail "page-2.html lacks its navigation"
        rm page*.html
    done
}

# A set of pages that fails at its third page, by a file size limit, by bad input or by a folder
# in the way, leaves the old set as it was and no temporary file behind.
PagedSetFailingHalfWayLeavesTheOldSet() {
    local wide row
    wide=$(head -c 200000 /dev/zero | tr '\0' w)
    {
        echo "a,b"
        for row in 1 2 3 4; do echo "$row,x"; done
        for row in 5 6 7 8; do echo "$row,$wide"; done
    } >"$fixtures/wide.csv"
    { echo "a,b"; for row in 1 2 3 4; do echo "$row,x"; done; echo "5,x,x"; } >"$fixtures/bad.csv"
    local -a cases=(
        "1 File too large|--limit -f 100 --csv $fixtures/wide.csv"
        "2 line 6 has 3 fields|--csv $fixtures/bad.csv"
        "1 Is a directory|--rows 8"
    )
    local c expected arguments old
    for c in "${cases[@]}"; do
        expected=${c%%|*} arguments=${c#*|}
        trace=$arguments
        bounded "$QUORVEL_PAGE" --rows 4 --rows-per-page 1 --output "$work/page.html" || fail "no old set"
        mkdir old && cp page*.html old/
        [[ $arguments == --rows* ]] && rm page-3.html && mkdir page-3.html
        # shellcheck disable=SC2086 # the case's words are its arguments
        run_page $arguments --rows-per-page 2 --output "$work/page.html"
        expect_status "${expected%% *}"
        expect_stderr_has "${expected#* }"
        for old in old/*; do
            [[ ${old#old/} == page-3.html && -d page-3.html ]] || expect_same "${old#old/}" "$old"
        done
        expect_folder "$work" old page.html page-2.html page-3.html page-4.html
        rm -r old page*.html
    done
}

# A reader that stops early ends the page on standard output by SIGPIPE, as it does any filter,
# which is what --help says.
ReaderThatStopsEarlyEndsThePageBySigpipe() {
    status=0
    bounded "$QUORVEL_PAGE" --rows 100000 --output - 2>"$fixtures/stderr" | head -c 100 >/dev/null
    status=${PIPESTATUS[0]}
    stderr=$(<"$fixtures/stderr")
    expect_status 141
    expect_stderr_empty
    local help
    help=$(bounded "$QUORVEL_PAGE" --help)
    grep -q "stops early ends the program by SIGPIPE" <<<"${help//$'\n'/ }" \
        || fail "--help does not say what a reader that stops early does"
    expect_folder "$work"
}

run_cases "$@"
