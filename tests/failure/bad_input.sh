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

# The output (or a page of the set) is the input, by its own name or another: refused before
# anything is written, the input as it was.
OutputThatIsTheInputIsRefused() {
    # Each case: a name, the arguments after the input's (with @IN for its path; @STDIN gives it on
    # standard input, @APPEND makes standard output append to it), and what the message must say.
    local -a cases=(
        "the same name|--output @IN|\"$work/in.csv\" is the input"
        "a link to the input|--output $work/link.html|\"$work/link.html\" is the input"
        "another name of the input|--output $work/hard.html|\"$work/hard.html\" is the input"
        "the first page of a set|--output @IN --rows-per-page 2|\"$work/in.csv\", page 1 of the set, is the input"
        "a later page of a set|--output $work/in.html --rows-per-page 2|\"$work/in-3.html\", page 3 of the set, is the input"
        "standard input that is the output|--output @IN @STDIN|\"$work/in.csv\" is the input \"stdin\""
        "standard output that appends to the input|--output - @APPEND|Standard output is the input"
    )
    local entry name rest message
    local -a args
    for entry in "${cases[@]}"; do
        IFS='|' read -r name rest message <<<"$entry"
        trace=$name
        rm -f ./*
        printf 'a,b\n1,2\n3,4\n5,6\n7,8\n9,10\n' >in.csv
        cp in.csv "$fixtures/in.csv"
        ln -s in.csv link.html
        ln in.csv hard.html
        read -ra args <<<"${rest//@IN/$work/in.csv}"
        local input=$work/in.csv stdin=/dev/null append=
        if [[ $name == "a later page of a set" ]]; then
            mv in.csv in-3.html
            input=$work/in-3.html
            ln -sf in-3.html link.html
        fi
        [[ ${args[-1]} == @STDIN ]] && { unset 'args[-1]'; input=- stdin=$work/in.csv; }
        [[ ${args[-1]} == @APPEND ]] && { unset 'args[-1]'; append=1; }
        status=0
        if [[ -n $append ]]; then
            bounded "$QUORVEL_PAGE" --csv "$input" "${args[@]}" <"$stdin" >>"$work/in.csv" 2>"$fixtures/stderr" || status=$?
        else
            bounded "$QUORVEL_PAGE" --csv "$input" "${args[@]}" <"$stdin" 2>"$fixtures/stderr" || status=$?
        fi
        stderr=$(<"$fixtures/stderr")
        expect_status 2
        expect_stderr_has "$message"
        expect_stderr_has "nothing was written"
        [[ $name == "a later page of a set" ]] && expect_same in-3.html "$fixtures/in.csv" || expect_same in.csv "$fixtures/in.csv"
    done
    rm -f ./*
}

run_cases "$@"
