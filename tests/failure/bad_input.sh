#!/usr/bin/env bash
# quorvel-page given CSV input it must refuse: exit status 2, the fault named, nothing written.
source "$(dirname "$0")/assert.sh"

BadCsvIsRefusedAndWritesNothing() {
    # Each case: a name, the input (printf format), and what the message must say.
    local -a cases=(
        "too many fields|a,b\n1,2\n1,2,3\n|bad.csv line 3 has 3 fields"
        "too many fields after a quoted line break|a,b\n\"x\ny\",2\n1,2,3\n|bad.csv line 4 has 3 fields"
        "too many fields, CRLF|a,b\r\n1,2\r\n3,4,5\r\n|bad.csv line 3 has 3 fields"
        "quote left open|a,b\n\"open,2\n|bad.csv line 2: a quoted field is not closed"
        "empty input||bad.csv is empty"
        "blank lines only|\n\r\n|bad.csv is empty"
        "invalid UTF-8|a,b\n1,caf\xe9\n|bad.csv line 2, column 6: byte 0xE9 is not valid UTF-8"
        "invalid UTF-8 in a long file|a\n$(printf '%.0sxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\\n' {1..9000})\xc0|bad.csv line 9002, column 1: byte 0xC0"
    )
    local entry name input message
    for entry in "${cases[@]}"; do
        IFS='|' read -r name input message <<<"$entry"
        trace=$name
        # shellcheck disable=SC2059 # the input is a printf format
        printf "$input" >"$fixtures/bad.csv"
        echo "old page" >page.html
        run_page --csv "$fixtures/bad.csv" --output "$work/page.html"
        expect_status 2
        expect_stderr_has "$message"
        expect_file page.html "old page"
        expect_folder "$work" page.html
    done
}

MissingCsvIsRefused() {
    echo "old page" >page.html
    run_page --csv "$fixtures/missing.csv" --output "$work/page.html"
    expect_status 2
    expect_stderr_has "No such file or directory"
    expect_file page.html "old page"
    expect_folder "$work" page.html
}

run_cases "$@"
