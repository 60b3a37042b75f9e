#!/usr/bin/env bash
# quorvel-page against permission bits, run as a user they bind (nobody, when the tests run as root).
source "$(dirname "$0")/assert.sh"

# The cases prove nothing where the bits do not bind the user that runs them.
expect_bits_bind() {
    if "${unprivileged[@]}" test -w "$1"; then
        fail "$1 is writable for the user of the test, so the case proves nothing"
    fi
}

ReadOnlyFileStaysUnchanged() {
    give_away "$work" "$fixtures"
    for mode in "${modes[@]}"; do
        trace=$mode
        page_args "$mode"
        rm -f old.html
        echo "old page" >old.html
        chmod 444 old.html
        give_away old.html
        expect_bits_bind old.html
        run_page --unprivileged "${args[@]}" --output "$work/old.html"
        expect_status 1
        expect_stderr_has "Could not write"
        expect_stderr_has "Permission denied"
        expect_file old.html "old page"
        [[ $(stat -c %a old.html) == 444 ]] || fail "old.html lost its mode 444"
        expect_folder "$work" old.html
    done
}

ReadOnlyFolderTakesNoNewFile() {
    mkdir folder
    give_away folder "$fixtures"
    chmod 555 folder
    expect_bits_bind folder
    for mode in "${modes[@]}"; do
        trace=$mode
        page_args "$mode"
        run_page --unprivileged "${args[@]}" --output "$work/folder/page.html"
        expect_status 1
        expect_stderr_has "Permission denied"
        expect_folder folder
    done
}

# A folder that its owner may write but not read (0333) takes new files, though it cannot be
# listed nor opened for its flush: a single page and a set of pages are written.
WriteOnlyFolderTakesThePages() {
    mkdir folder
    give_away folder "$fixtures"
    chmod 333 folder
    local paged page
    for mode in "${modes[@]}"; do
        for paged in "" "--rows-per-page 1"; do
            trace="$mode${paged:+, $paged}"
            rm -rf "$fixtures/reference"
            mkdir "$fixtures/reference"
            # shellcheck disable=SC2086 # the words are options
            reference_page "$mode" "$fixtures/reference/page.html" $paged
            # shellcheck disable=SC2086
            run_page --unprivileged "${args[@]}" $paged --output "$work/folder/page.html"
            expect_status 0
            expect_stderr_empty
            chmod 755 folder
            for page in "$fixtures"/reference/*; do
                expect_same "folder/${page##*/}" "$page"
            done
            # shellcheck disable=SC2046 # the names of the reference pages
            expect_folder folder $(ls "$fixtures/reference")
            rm -f folder/*
            chmod 333 folder
        done
    done
}

# With no room for a temporary file, a file that may be written is written in place, as a plain
# open would do. The old file is longer than the page, so that none of it may be left after it.
WritableFileInReadOnlyFolderIsReplaced() {
    mkdir folder
    give_away folder "$fixtures"
    for mode in "${modes[@]}"; do
        trace=$mode
        reference_page "$mode" "$fixtures/$mode.html"
        page_args "$mode"
        chmod 755 folder
        yes "old page" | head -c 100000 >folder/page.html
        give_away folder/page.html
        chmod 555 folder
        expect_bits_bind folder
        run_page --unprivileged "${args[@]}" --output "$work/folder/page.html"
        expect_status 0
        expect_stderr_empty
        expect_same folder/page.html "$fixtures/$mode.html"
        expect_folder folder page.html
    done
}

run_cases "$@"
