#!/usr/bin/env bash
# A set of pages (--rows-per-page) replaces an older set as one: failures and signals at any
# moment of its commit leave the old set, SIGKILL leaves what the next run finishes, two runs into
# one set take turns, names that cannot be replaced are refused before anything is written, and
# nothing hidden stays behind.
source "$(dirname "$0")/assert.sh"

# A case runs a hundred traced or killed runs: minutes, sanitized on a loaded machine.
case_seconds=250

# The leak checker stops the world with ptrace, which a traced program cannot.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# The old set has 14 pages; the new one 10, so that the commit also moves 4 pages of an older,
# longer set aside.
old_set=(--rows 1400 --rows-per-page 100)
new_set=(--rows 1000 --rows-per-page 100 --scroll-text)

need_strace() {
    command -v strace >/dev/null || skip "strace is not installed (scripts/install-deps.sh test)"
    strace -qq -o /dev/null true 2>/dev/null || skip "strace cannot trace here"
}

# reference_sets: the old and the new set, written where nothing goes wrong, in $fixtures/old and
# $fixtures/new.
reference_sets() {
    mkdir -p "$fixtures/old" "$fixtures/new"
    bounded "$QUORVEL_PAGE" "${old_set[@]}" --output "$fixtures/old/p.html" || fail "the old set could not be made"
    bounded "$QUORVEL_PAGE" "${new_set[@]}" --output "$fixtures/new/p.html" || fail "the new set could not be made"
}

# put_old_set FOLDER: FOLDER holds the old set and nothing else.
put_old_set() {
    rm -rf "$1"
    mkdir -p "$1"
    cp "$fixtures"/old/* "$1/"
}

# same_set FOLDER REFERENCE: FOLDER holds exactly REFERENCE's files, byte for byte, and nothing
# hidden.
same_set() {
    local file
    [[ $(ls -A "$1") == "$(ls -A "$2")" ]] || return 1
    for file in "$2"/*; do
        cmp -s "$file" "$1/${file##*/}" || return 1
    done
}

# set_state FOLDER: "old" or "new" when FOLDER's pages are exactly those of one set; "mixed" when
# every page is a complete page of one of the two sets but not all of the same; else what is
# wrong. Hidden files are not looked at.
set_state() {
    local file name state
    for state in old new; do
        [[ $(ls "$1") == "$(ls "$fixtures/$state")" ]] || continue
        for file in "$fixtures/$state"/*; do
            cmp -s "$file" "$1/${file##*/}" || continue 2
        done
        echo "$state"
        return
    done
    for file in "$1"/*; do
        name=${file##*/}
        cmp -s "$file" "$fixtures/old/$name" || cmp -s "$file" "$fixtures/new/$name" \
            || { echo "$name is neither an old nor a new page"; return; }
    done
    echo mixed
}

# hidden FOLDER: the hidden names in FOLDER, on one line.
hidden() {
    local names
    names=$(cd "$1" && ls -A | grep '^\.' | tr '\n' ' ')
    echo "${names% }"
}

# finishing_run FOLDER: a run into the set that finishes what an interrupted one left and then
# fails at its first page (a file size limit of one block), so that the folder shows what the
# finishing alone made of it.
finishing_run() {
    status=0
    (ulimit -f 1 && bounded "$QUORVEL_PAGE" "${new_set[@]}" --output "$1/p.html") 2>"$fixtures/stderr" || status=$?
    stderr=$(<"$fixtures/stderr")
}

# Every rename of the commit (its pages, the older set's pages, its record) fails in turn, then
# every link, flush and open: the old set stays, with nothing hidden; a fault after the set is in
# place (the removal of a kept page) leaves the new set and says so.
FaultsDuringTheCommitLeaveTheOldSet() {
    need_strace
    reference_sets
    # The commit's calls, by their numbers in a run: 15 renames (10 pages, 4 of the older set, the
    # record), 10 links of old pages and 10 of new ones, 10 flushes of pages then 5 of the record
    # and the folder, 15 removals of kept pages and of the record.
    local -A numbers=(
        [rename]="$(seq -s ' ' 1 16)" [link]="1 5 10 11" [linkat]="1 5 10 11" [fsync]="1 10 11 12 13 14 15 16"
        [unlink]="1 7 14 15 16"
    )
    local call number verdict
    for call in rename link linkat fsync unlink; do
        for number in ${numbers[$call]}; do
            trace="$call #$number"
            put_old_set "$work/set"
            status=0
            (cd "$fixtures" && bounded strace -f -qq -o /dev/null -e inject="$call":error=EIO:when="$number" \
                "$QUORVEL_PAGE" "${new_set[@]}" --output "$work/set/p.html") 2>"$fixtures/stderr" || status=$?
            stderr=$(<"$fixtures/stderr")
            verdict=$(set_state "$work/set")
            case $status:$verdict in
            0:new) ;;
            1:old) expect_stderr_has "Input/output error" ;;
            1:new) expect_stderr_has "The pages were written, but" ;;
            *) fail "status $status and the set is $verdict: $stderr" ;;
            esac
            if [[ -n $(hidden "$work/set") ]]; then
                # Only the removal of a kept page, after the set is in place, may leave it.
                [[ $call == unlink && $verdict == new ]] || fail "left behind: $(hidden "$work/set")"
                expect_stderr_has "could not be removed"
                finishing_run "$work/set"
                [[ $(set_state "$work/set") == new && -z $(hidden "$work/set") ]] \
                    || fail "the next run did not finish the new set"
            fi
        done
    done
}

# A set of 40 pages and one of 30 that replaces it, in $fixtures/old and $fixtures/new: large
# enough for the threads that flush its pages and remove the old ones.
large_old=(--rows 4000 --rows-per-page 100)
large_new=(--rows 3000 --rows-per-page 100 --scroll-text)
large_sets() {
    mkdir -p "$fixtures/old" "$fixtures/new"
    bounded "$QUORVEL_PAGE" "${large_old[@]}" --output "$fixtures/old/p.html" || fail "the old set could not be made"
    bounded "$QUORVEL_PAGE" "${large_new[@]}" --output "$fixtures/new/p.html" || fail "the new set could not be made"
}

# A large set's pages are flushed on a thread of their own while the next ones are written: a
# flush that fails (the first page's, one amid them, the last) leaves the old set, and nothing
# hidden. strace counts each thread's calls.
FlushFaultsOfALargeSetLeaveTheOldSet() {
    need_strace
    large_sets
    local number
    for number in 1 15 30; do
        trace="fsync #$number"
        put_old_set "$work/set"
        status=0
        (cd "$fixtures" && bounded strace -f -qq -o /dev/null -e inject=fsync:error=EIO:when="$number" \
            "$QUORVEL_PAGE" "${large_new[@]}" --output "$work/set/p.html") 2>"$fixtures/stderr" || status=$?
        stderr=$(<"$fixtures/stderr")
        [[ $status == 1 && $(set_state "$work/set") == old ]] || fail "status $status, the set $(set_state "$work/set")"
        expect_stderr_has "Input/output error"
        [[ -z $(hidden "$work/set") ]] || fail "left behind: $(hidden "$work/set")"
    done
}

# The old pages of a large set are removed on several threads once the new set is in place: every
# one goes, and those that cannot be removed leave the new set, say so, and are removed by the next
# run. strace counts each thread's calls: the first of each fails, the second, every one after the
# first.
OldPagesOfALargeSetAreAllRemoved() {
    need_strace
    large_sets
    trace="no fault"
    put_old_set "$work/set"
    bounded "$QUORVEL_PAGE" "${large_new[@]}" --output "$work/set/p.html" 2>"$fixtures/stderr" \
        || fail "status $?: $(<"$fixtures/stderr")"
    [[ $(set_state "$work/set") == new && -z $(hidden "$work/set") ]] || fail "not the new set alone"
    local number
    for number in 1 2 2+; do
        trace="unlink #$number"
        put_old_set "$work/set"
        status=0
        (cd "$fixtures" && bounded strace -f -qq -o /dev/null -e inject=unlink:error=EIO:when="$number" \
            "$QUORVEL_PAGE" "${large_new[@]}" --output "$work/set/p.html") 2>"$fixtures/stderr" || status=$?
        stderr=$(<"$fixtures/stderr")
        [[ $status == 1 && $(set_state "$work/set") == new ]] || fail "status $status, the set $(set_state "$work/set")"
        expect_stderr_has "could not be removed"
        [[ -n $(hidden "$work/set") ]] || fail "no kept page was left"
        status=0
        bounded "$QUORVEL_PAGE" "${large_new[@]}" --output "$work/set/p.html" 2>"$fixtures/stderr" || status=$?
        [[ $status == 0 && $(set_state "$work/set") == new && -z $(hidden "$work/set") ]] \
            || fail "the next run did not finish the new set: status $status, left: $(hidden "$work/set")"
    done
}

# SIGTERM at each rename of the commit, the record's last, SIGINT and SIGHUP at some: the old
# set, and nothing hidden.
SignalsDuringTheCommitPutTheOldSetBack() {
    need_strace
    reference_sets
    local signal number
    local -A numbers=([TERM]="$(seq -s ' ' 1 15)" [INT]="1 7 11 15" [HUP]="1 7 11 15")
    for signal in TERM INT HUP; do
        for number in ${numbers[$signal]}; do
            trace="SIG$signal at rename #$number"
            put_old_set "$work/set"
            status=0
            (cd "$fixtures" && bounded strace -f -qq -o /dev/null -e inject=rename:signal=SIG"$signal":when="$number" \
                "$QUORVEL_PAGE" "${new_set[@]}" --output "$work/set/p.html") 2>/dev/null &
            wait $! 2>/dev/null || status=$?
            stderr=
            expect_status $((128 + $(kill -l "$signal")))
            [[ $(set_state "$work/set") == old ]] || fail "the set is $(set_state "$work/set")"
            [[ -z $(hidden "$work/set") ]] || fail "left behind: $(hidden "$work/set")"
        done
    done
}

# SIGKILL at each rename of the commit: every page is complete, the set mixed only where the
# commit's record is beside it; the next run puts the old set back (or, after the record's own
# rename, keeps the new one), says so, and leaves nothing hidden.
KilledDuringTheCommitIsFinishedByTheNextRun() {
    need_strace
    reference_sets
    local number verdict after
    for ((number = 1; number <= 15; ++number)); do
        trace="SIGKILL at rename #$number"
        put_old_set "$work/set"
        (cd "$fixtures" && bounded strace -f -qq -o /dev/null -e inject=rename:signal=SIGKILL:when="$number" \
            "$QUORVEL_PAGE" "${new_set[@]}" --output "$work/set/p.html") 2>/dev/null &
        wait $! 2>/dev/null
        verdict=$(set_state "$work/set")
        case $verdict in
        old | new) ;;
        mixed) compgen -G "$work/set/.quorvel-set-*.journal" >/dev/null || fail "a mixed set without its record" ;;
        *) fail "$verdict" ;;
        esac
        finishing_run "$work/set"
        expect_status 1
        after=$(set_state "$work/set")
        [[ $after == old || $after == new ]] || fail "after the next run the set is $after"
        [[ $verdict == mixed && $after != old ]] && fail "a mixed set was not put back"
        [[ -z $(hidden "$work/set") ]] || fail "left behind after the next run: $(hidden "$work/set")"
        [[ -z $(hidden "$work/set") && $verdict == mixed ]] && expect_stderr_has "an interrupted run"
    done
}

# kill_set_run N MOMENT [commit]: one run of the new set into the folder setN, which holds the old
# set, killed MOMENT ms after its start, or after its commit began; its verdict goes to verdictN:
# what the kill left, and what the next run made of it.
kill_set_run() {
    local folder=$work/set$1 child verdict after waited
    mkdir "$folder"
    cp "$fixtures"/old/* "$folder/"
    "$QUORVEL_PAGE" "${new_set[@]}" --output "$folder/p.html" 2>/dev/null &
    child=$!
    if [[ ${3:-} == commit ]]; then
        for ((waited = 0; waited < 20000; ++waited)); do
            compgen -G "$folder/.quorvel-set-*.journal" >/dev/null && break
            kill -0 "$child" 2>/dev/null || break
        done
    fi
    sleep "$(printf '%d.%03d' $(($2 / 1000)) $(($2 % 1000)))"
    kill -KILL "$child" 2>/dev/null
    wait "$child" 2>/dev/null
    verdict=$(set_state "$folder")
    if [[ $verdict == mixed ]] && ! compgen -G "$folder/.quorvel-set-*.journal" >/dev/null; then
        verdict="mixed-without-its-record"
    fi
    verdict=${verdict// /-}
    (ulimit -f 1 && bounded "$QUORVEL_PAGE" "${new_set[@]}" --output "$folder/p.html") 2>/dev/null
    after=$(set_state "$folder")
    [[ -n $(hidden "$folder") ]] && after+=", left: $(hidden "$folder")"
    echo "$verdict $after" >"$fixtures/verdict$1"
    rm -rf "$folder"
}

# Runs of a 250-page set over a 300-page one, killed at random moments of their writing and of
# their commit, four at a time: afterwards every page is complete (and a mixed set has its record
# beside it), and after the next run the set is the old one or the new one, with nothing hidden.
KilledAtRandomMomentsLeavesTheOldOrTheNewSet() {
    old_set=(--columns 2 --rows 300000 --rows-per-page 1000)
    new_set=(--columns 2 --rows 250000 --rows-per-page 1000 --scroll-text)
    reference_sets
    local start total
    start=${EPOCHREALTIME/[.,]/}
    bounded "$QUORVEL_PAGE" "${new_set[@]}" --output "$work/timing.html" || fail "the timing run failed"
    total=$(((${EPOCHREALTIME/[.,]/} - start) / 1000))
    rm -f "$work"/timing*.html
    local runs=12 parallel=4 n running=0 verdict
    local -a moments=() phases=()
    for ((n = 0; n < runs; ++n)); do
        # Half anywhere in the run, half in the first 200 ms after its commit began.
        if ((n % 2)); then
            moments[n]=$((RANDOM * total / 32768)) phases[n]=run
        else
            moments[n]=$((RANDOM * 200 / 32768)) phases[n]=commit
        fi
        if ((running == parallel)); then
            wait -n
            running=$((running - 1))
        fi
        kill_set_run "$n" "${moments[n]}" "${phases[n]}" &
        running=$((running + 1))
    done
    wait
    local -A seen=()
    for ((n = 0; n < runs; ++n)); do
        trace="killed ${moments[n]} ms into its ${phases[n]} (a run takes $total ms)"
        verdict=$(<"$fixtures/verdict$n")
        case $verdict in
        # "new old": every new page was in place, but the commit's last step was not taken.
        "old old" | "new new" | "mixed old" | "new old") seen[$verdict]=$((${seen[$verdict]:-0} + 1)) ;;
        *) fail "killed: ${verdict% *}; after the next run: ${verdict#* }" ;;
        esac
    done
    trace=
    printf '    %d runs of %d ms: %d kept the old set, %d left the new one, %d left a mixed one (or all pages new before\n' \
        "$runs" "$total" "${seen[old old]:-0}" "${seen[new new]:-0}" $((${seen[mixed old]:-0} + ${seen[new old]:-0}))
    printf '    the last step) that the next run put back\n'
}

# Two runs into one set at once, one of them with its renames slowed down: both succeed, one
# after the other, and the set is the one or the other, never a mix.
TwoRunsIntoOneSetTakeTurns() {
    need_strace
    reference_sets
    local round first second
    for ((round = 0; round < 4; ++round)); do
        trace="round $round"
        put_old_set "$work/set"
        (cd "$fixtures" && bounded strace -f -qq -o /dev/null -e inject=rename:delay_enter=5000 \
            "$QUORVEL_PAGE" "${old_set[@]}" --output "$work/set/p.html") 2>"$fixtures/first" &
        first=$!
        bounded "$QUORVEL_PAGE" "${new_set[@]}" --output "$work/set/p.html" 2>"$fixtures/second" &
        second=$!
        wait "$first" || fail "the slowed run failed: $(<"$fixtures/first")"
        wait "$second" || fail "the other run failed: $(<"$fixtures/second")"
        case $(set_state "$work/set") in
        old | new) ;;
        *) fail "the set is $(set_state "$work/set")" ;;
        esac
        [[ -z $(hidden "$work/set") ]] || fail "left behind: $(hidden "$work/set")"
    done
}

# Names that cannot be replaced are refused before the first page is written: a page of another
# user in a sticky folder (as the user nobody), a page of an older set there, a name too long
# with its number, a page that is a folder. The old set stays; nothing hidden is left.
NamesThatCannotBeReplacedAreRefusedFirst() {
    ((EUID == 0)) || skip "needs root, to act as nobody in a sticky folder"
    reference_sets
    local sticky=$work/sticky long
    mkdir -m 1777 "$sticky"
    local -a cases=(
        "another user's first page|1 belongs to another user|p.html"
        "another user's later page|1 belongs to another user|p-3.html"
        "another user's page of an older set|1 belongs to another user|p-5.html"
    )
    local c what expected page
    for c in "${cases[@]}"; do
        IFS='|' read -r what expected page <<<"$c"
        trace=$what
        rm -rf "${sticky:?}"/* "$sticky"/.[!.]* 2>/dev/null
        "$QUORVEL_PAGE" --rows 5 --rows-per-page 1 --output "$sticky/p.html" 2>/dev/null
        chown nobody:nogroup "$sticky"/*
        chown root:root "$sticky/$page"
        chmod 666 "$sticky"/*
        mkdir -p "$fixtures/before" && rm -f "$fixtures/before"/* && cp "$sticky"/* "$fixtures/before/"
        run_page --unprivileged --rows 6 --rows-per-page 2 --output "$sticky/p.html"
        expect_status "${expected%% *}"
        expect_stderr_has "${expected#* }"
        expect_stderr_has "$page"
        same_set "$sticky" "$fixtures/before" || fail "the old set changed"
    done
    trace="a page of its own in a sticky folder"
    rm -rf "${sticky:?}"/*
    run_page --unprivileged --rows 25 --rows-per-page 10 --output "$sticky/p.html"
    expect_status 0
    expect_folder "$sticky" p.html p-2.html p-3.html
    run_page --unprivileged --rows 5 --rows-per-page 10 --output "$sticky/p.html"
    expect_status 0
    expect_folder "$sticky" p.html

    trace="a name too long with its number"
    long=$(printf 'x%.0s' {1..250})
    mkdir "$work/long"
    run_page --rows 25 --rows-per-page 10 --output "$work/long/$long.html"
    expect_status 1
    expect_stderr_has "File name too long"
    expect_folder "$work/long"

    trace="a page that is a folder"
    put_old_set "$work/set"
    rm "$work/set/p-4.html" && mkdir "$work/set/p-4.html"
    run_page "${new_set[@]}" --output "$work/set/p.html"
    expect_status 1
    expect_stderr_has "Is a directory"
    [[ -d $work/set/p-4.html && -z $(hidden "$work/set") ]] || fail "the folder changed"
}

# More pages than descriptors: the pages beyond them wait under hidden names, which SIGTERM
# removes however many there are (here more than 4,096).
ManyNamedPagesAreRemovedBySignals() {
    # Thousands of pages, each flushed: in memory where there is a file system there.
    local folder=$work
    if [[ -d /dev/shm && -w /dev/shm ]]; then
        folder=$(mktemp -d /dev/shm/quorvel-sets.XXXXXX)
    fi
    local waited count
    (ulimit -n 64 && exec "$QUORVEL_PAGE" --columns 1 --rows 100000 --rows-per-page 1 --output "$folder/p.html") \
        2>/dev/null &
    local child=$!
    for ((waited = 0; waited < 6000; ++waited)); do
        count=$(find "$folder" -name '.quorvel-set-*.new' | wc -l)
        ((count > 4200)) && break
        kill -0 "$child" 2>/dev/null || break
        sleep 0.01
    done
    ((count > 4200)) || fail "only $count pages got hidden names"
    kill -TERM "$child"
    for ((waited = 0; waited < 3000; ++waited)); do
        kill -0 "$child" 2>/dev/null || break
        sleep 0.01
    done
    kill -KILL "$child" 2>/dev/null
    status=0
    wait "$child" || status=$?
    stderr=
    expect_status 143
    expect_folder "$folder"

    trace="a whole set beyond the descriptors"
    run_page --limit -n 64 --columns 1 --rows 300 --rows-per-page 1 --output "$folder/p.html"
    expect_status 0
    [[ $(find "$folder" -name 'p*.html' | wc -l) == 300 && -z $(hidden "$folder") ]] || fail "not the 300 pages alone"
    [[ $folder == "$work" ]] || rm -rf "$folder"
}

run_cases "$@"
