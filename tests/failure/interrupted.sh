#!/usr/bin/env bash
# quorvel-page killed while it writes, ended by a signal, and racing another writer: the page is
# always the old one or a complete new one, and no temporary file is left in the folder.
source "$(dirname "$0")/assert.sh"

# The cases of 2,000,000 rows take a minute at most, sanitized on a loaded machine.
case_seconds=240
run_seconds=120

now_ms() {
    local micro=${EPOCHREALTIME/[.,]/}
    echo $((micro / 1000))
}

seconds() {
    printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000))
}

# writing_into PID FOLDER: whether the process has a file in FOLDER open, so its write has begun.
writing_into() {
    local fd
    for fd in /proc/"$1"/fd/*; do
        [[ $(readlink "$fd" 2>/dev/null) == "$2"/* ]] && return 0
    done
    return 1
}

# kill_run N MOMENT [writing]: one run into the folder runN killed MOMENT ms after its start, or
# after its write began; its verdict ("kept", "replaced" or what went wrong) goes to verdictN.
# A run whose write does not begin within $run_seconds is killed all the same, and says so.
kill_run() {
    local folder=$work/run$1 verdict status=0 child deadline=$((SECONDS + run_seconds))
    mkdir "$folder"
    cp "$fixtures/old.html" "$folder/page.html"
    "$QUORVEL_PAGE" --rows "$rows" --output "$folder/page.html" 2>/dev/null &
    child=$!
    if [[ ${3:-} == writing ]]; then
        while kill -0 "$child" 2>/dev/null && ! writing_into "$child" "$folder" && ((SECONDS < deadline)); do
            sleep 0.005
        done
    fi
    ((SECONDS < deadline)) && sleep "$(seconds "$2")"
    kill -KILL "$child" 2>/dev/null
    wait "$child" 2>/dev/null || status=$?
    if ((SECONDS >= deadline)); then
        verdict="its write did not begin within $run_seconds s"
    elif ((status != 0 && status != 137)); then
        verdict="exit status $status, expected 0 or death by SIGKILL"
    elif cmp -s "$folder/page.html" "$fixtures/old.html"; then
        verdict=kept
    elif cmp -s "$folder/page.html" "$fixtures/new.html"; then
        verdict=replaced
    else
        verdict="page.html is neither the old page nor the complete new one"
    fi
    local entry left=
    for entry in "$folder"/* "$folder"/.[!.]*; do
        [[ -e $entry && $entry != "$folder/page.html" ]] && left+=" ${entry##*/}"
    done
    [[ -z $left ]] || verdict+="; left in the folder:$left"
    echo "$verdict" >"$fixtures/verdict$1"
    rm -rf "$folder"
}

# 20 runs of a 2,000,000-row page killed at random moments, half of them anywhere in the run and
# half while the page is being written (as long as a first run took to write it), four running at
# any time.
KilledAtRandomMomentsLeavesTheOldOrTheNewPage() {
    rows=2000000
    local runs=20 parallel=4
    mkdir reference
    local start begun='' pid deadline=$((SECONDS + run_seconds))
    start=$(now_ms)
    "$QUORVEL_PAGE" --rows "$rows" --output "$work/reference/page.html" &
    pid=$!
    while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do
        [[ -z $begun ]] && writing_into "$pid" "$work/reference" && begun=$(now_ms)
        sleep 0.005
    done
    if kill -KILL "$pid" 2>/dev/null; then
        wait "$pid" 2>/dev/null
        fail "the reference page was not written within $run_seconds s; its run was killed"
        return
    fi
    wait "$pid" || fail "the reference page could not be written"
    local total=$(($(now_ms) - start))
    local write_from=$((${begun:-$start} - start))
    mv reference/page.html "$fixtures/new.html"
    rmdir reference
    echo "old page" >"$fixtures/old.html"

    local n running=0 kept=0 replaced=0 verdict
    local -a moments=() phases=()
    for ((n = 0; n < runs; ++n)); do
        if ((n % 2)); then
            moments[n]=$((RANDOM * total / 32768)) phases[n]=run
        else
            moments[n]=$((RANDOM * (total - write_from) / 32768)) phases[n]=writing
        fi
        if ((running == parallel)); then
            wait -n
            running=$((running - 1))
        fi
        kill_run "$n" "${moments[n]}" "${phases[n]}" &
        running=$((running + 1))
    done
    wait
    for ((n = 0; n < runs; ++n)); do
        trace="killed $(seconds "${moments[n]}") s into its ${phases[n]}"
        verdict=$(<"$fixtures/verdict$n")
        case $verdict in
        kept) kept=$((kept + 1)) ;;
        replaced) replaced=$((replaced + 1)) ;;
        *) fail "$verdict" ;;
        esac
    done
    trace=
    printf '    %d runs of %s s (writing from %s s): %d kept the old page, %d left the new one\n' \
        "$runs" "$(seconds "$total")" "$(seconds "$write_from")" "$kept" "$replaced"
}

# Two writers replace the page 50 times each while a reader reads it in a loop.
ReaderOfARacedPageSeesOnlyCompletePages() {
    bounded "$QUORVEL_PAGE" --rows 1000 --output "$fixtures/a.html" || fail "page a could not be made"
    bounded "$QUORVEL_PAGE" --rows 3000 --scroll-text --output "$fixtures/b.html" || fail "page b could not be made"
    cp "$fixtures/a.html" page.html
    writer() {
        local round
        for ((round = 0; round < 50; ++round)); do
            bounded "$QUORVEL_PAGE" "$@" --output "$work/page.html" 2>>"$fixtures/writer-errors" \
                || echo "status $?" >>"$fixtures/writer-errors"
        done
    }
    writer --rows 1000 &
    local first=$!
    writer --rows 3000 --scroll-text &
    local second=$!
    local reads=0
    while kill -0 "$first" 2>/dev/null || kill -0 "$second" 2>/dev/null; do
        cat page.html >"$fixtures/seen.html"
        if ! cmp -s "$fixtures/seen.html" "$fixtures/a.html" && ! cmp -s "$fixtures/seen.html" "$fixtures/b.html"; then
            fail "read $((reads + 1)) saw a page that is neither of the two (kept in $fixtures/seen.html)"
            break
        fi
        reads=$((reads + 1))
    done
    wait "$first" "$second"
    [[ ! -s $fixtures/writer-errors ]] || fail "a writer failed: $(<"$fixtures/writer-errors")"
    ((reads > 10)) || fail "only $reads reads happened while the writers wrote"
    expect_folder "$work" page.html
}

# The named temporary file (where unnamed files are refused, here by an injected EOPNOTSUPP) and
# the hidden name an unnamed file gets before its rename: SIGINT, SIGTERM and SIGHUP remove it and
# end the program with the usual status. strace delivers the signal at the moment in question, so
# that no timing decides where it lands: at the flush of the named file, and at the open of the
# folder that comes just before the rename; its trace shows that the hidden file was there.
SignalsRemoveTheHiddenFile() {
    command -v strace >/dev/null || skip "strace is not installed (scripts/install-deps.sh test)"
    strace -qq -o /dev/null true 2>/dev/null || skip "strace cannot trace here"
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0  # it cannot stop a traced world
    # A run takes a fraction of a second; one whose handler does not end it is killed.
    local page=(--rows 3000) run_seconds=10
    echo "old page" >page.html
    (cd "$fixtures" && bounded strace -f -qq -e trace=openat -o "$fixtures/trace" \
        "$QUORVEL_PAGE" "${page[@]}" --output "$work/page.html")
    local unnamed
    unnamed=$(awk '/ openat\(/ { ++n } /O_TMPFILE/ { print n; exit }' "$fixtures/trace")
    [[ -n $unnamed ]] || fail "no unnamed file was made"
    local -A moments=(
        [named]="-e inject=openat:error=EOPNOTSUPP:when=$unnamed -e inject=fsync:signal=SIG%s:when=1"
        [linked]="-e inject=openat:signal=SIG%s:when=$((unnamed + 1))"
    )
    local moment signal number injections
    for moment in named linked; do
        for signal in INT TERM HUP; do
            trace="$moment, SIG$signal"
            number=$(kill -l "$signal")
            # shellcheck disable=SC2059 # the moment's text is the format
            printf -v injections -- "${moments[$moment]}" "$signal"
            echo "old page" >page.html
            status=0
            # shellcheck disable=SC2086 # the injections' words are strace's options
            (cd "$fixtures" && bounded strace -f -qq -e trace=openat,linkat,fsync -o "$fixtures/trace" $injections \
                "$QUORVEL_PAGE" "${page[@]}" --output "$work/page.html") 2>"$fixtures/stderr" || status=$?
            stderr=$(<"$fixtures/stderr")
            expect_status $((128 + number))
            awk '/\.quorvel-/ { made = 1 } /^[0-9]+ +--- SIG/ { seen = made; exit } END { exit !seen }' "$fixtures/trace" \
                || fail "the signal came before a hidden file was there, so the case proves nothing"
            expect_file page.html "old page"
            expect_folder "$work" page.html
        done
    done
}

# in_place_folder: a folder "folder" that takes no new file, holding page.html (old page) that
# the unprivileged user may write, and a scratch folder for $TMPDIR.
in_place_folder() {
    [[ -d folder ]] || { mkdir folder scratch && give_away folder scratch "$fixtures"; }
    chmod 755 folder
    cp "$fixtures/old.html" folder/page.html
    give_away folder/page.html
    chmod 555 folder
}

# In place (a writable file in a folder that takes no new file, written as nobody under root): the
# page is made complete under $TMPDIR before the file is touched, then copied over it in one pass.
# SIGINT, SIGTERM and SIGHUP during that copy or its flush put the old content back. strace holds
# the program after the copy's first write, and at the flush.
SignalsDuringAnInPlaceCopyPutTheOldContentBack() {
    command -v strace >/dev/null || skip "strace is not installed (scripts/install-deps.sh test)"
    strace -qq -o /dev/null true 2>/dev/null || skip "strace cannot trace here"
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0  # it cannot stop a traced world
    local page=(--rows 6000)
    "$QUORVEL_PAGE" "${page[@]}" --output "$fixtures/new.html" || fail "the new page could not be made"
    echo "old page" >"$fixtures/old.html"
    # The old content is small, kept in memory: the first pwrite is the copy's.
    local -A holds=(
        [copying]="-e inject=pwrite64:delay_exit=2000000:when=1"
        [flushing]="-e inject=fsync:delay_enter=2000000:when=1"
    )
    local hold signal number tracer tracee waited
    for hold in copying flushing; do
        for signal in INT TERM HUP; do
            trace="$hold, SIG$signal"
            number=$(kill -l "$signal")
            in_place_folder
            # shellcheck disable=SC2086 # the hold's words are strace's options
            (cd "$fixtures" && exec env TMPDIR="$work/scratch" strace -f -qq -o /dev/null ${holds[$hold]} \
                "${unprivileged[@]}" "$QUORVEL_PAGE" "${page[@]}" --output "$work/folder/page.html") \
                2>"$fixtures/stderr" &
            tracer=$!
            for ((waited = 0; waited < 1000; ++waited)); do
                if [[ $hold == copying ]]; then
                    [[ $(head -c 8 folder/page.html) == "<!DOCTYP" ]] && break
                else
                    cmp -s folder/page.html "$fixtures/new.html" && break
                fi
                sleep 0.01
            done
            ((waited < 1000)) || fail "the copy was not seen at the moment held"
            tracee=$(cat /proc/"$tracer"/task/*/children 2>/dev/null)
            [[ -n $tracee ]] && kill -"$signal" "$tracee"
            status=0
            wait "$tracer" 2>/dev/null || status=$?
            stderr=$(<"$fixtures/stderr")
            expect_status $((128 + number))
            expect_file folder/page.html "old page"
            expect_folder folder page.html
            expect_folder scratch
        done
    done
    chmod 755 folder
}

# SIGTERM at random moments of an in-place write of a page of 100 MB, one run after another: the
# file holds the old content or the complete new page, and nothing is left under $TMPDIR.
TerminatedAtRandomMomentsInPlaceLeavesTheOldOrTheNewPage() {
    local rows=263000 runs=8
    "$QUORVEL_PAGE" --rows "$rows" --output "$fixtures/new.html" 2>/dev/null || fail "the new page could not be made"
    echo "old page" >"$fixtures/old.html"
    in_place_folder
    local start total
    start=$(now_ms)
    TMPDIR="$work/scratch" "${unprivileged[@]}" "$QUORVEL_PAGE" --rows "$rows" --output "$work/folder/page.html" \
        2>/dev/null || fail "a first run in place failed"
    total=$(($(now_ms) - start))
    cmp -s folder/page.html "$fixtures/new.html" || fail "a first run in place wrote another page"
    local n moment child kept=0 replaced=0
    for ((n = 0; n < runs; ++n)); do
        moment=$((RANDOM * total / 32768))
        trace="SIGTERM $(seconds "$moment") s into a run of $(seconds "$total") s"
        in_place_folder
        TMPDIR="$work/scratch" "${unprivileged[@]}" "$QUORVEL_PAGE" --rows "$rows" \
            --output "$work/folder/page.html" 2>/dev/null &
        child=$!
        sleep "$(seconds "$moment")"
        kill -TERM "$child" 2>/dev/null
        status=0
        wait "$child" 2>/dev/null || status=$?
        ((status == 0 || status == 143)) || fail "exit status $status, expected 0 or 143"
        if cmp -s folder/page.html "$fixtures/old.html"; then
            kept=$((kept + 1))
        elif cmp -s folder/page.html "$fixtures/new.html"; then
            replaced=$((replaced + 1))
        else
            fail "page.html is neither the old page nor the complete new one"
        fi
        expect_folder folder page.html
        expect_folder scratch
    done
    trace=
    chmod 755 folder
    printf '    %d runs of %s s: %d kept the old page, %d left the new one\n' "$runs" "$(seconds "$total")" \
        "$kept" "$replaced"
}

run_cases "$@"
