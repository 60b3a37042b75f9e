# Sourced by the failure tests: runs quorvel-page from the outside and checks what it left behind.
#
#   bash SCRIPT QUORVEL_PAGE [CASE...]
#
# Every function of the script whose name starts with a capital letter is a case; each runs in a
# subshell of its own, in a fresh folder ($work), with the pages' moment fixed. Helpers are
# lower-case.
set -u -o pipefail

QUORVEL_PAGE=${1:?usage: $0 QUORVEL_PAGE [CASE...]}
shift
QUORVEL_PAGE=$(realpath "$QUORVEL_PAGE")
export SOURCE_DATE_EPOCH=1700000000

# Both modes write through the same generator; each case that writes runs both.
modes=(demo csv)

# Bounds, so that a program that hangs fails its case instead of holding the test: one run of
# quorvel-page on the cases' small pages takes well under a second, even sanitized on a loaded
# machine; a case, all its runs together. A script may set case_seconds before run_cases.
run_seconds=30
case_seconds=${case_seconds:-100}

# bounded COMMAND...: runs COMMAND in a process group of its own, which is killed whole after
# $run_seconds (a traced program with its tracer, a handler that does not end its program); the
# status is then 124.
bounded() {
    local started=$SECONDS result=0
    timeout --signal=KILL "$run_seconds" "$@" || result=$?
    ((result == 137 && SECONDS - started >= run_seconds)) && result=124
    return "$result"
}

# fail MESSAGE: records a failed check of the running case; the case goes on.
fail() {
    printf '    FAILED%s: %s\n' "${trace:+ ($trace)}" "$*"
    failures=$((failures + 1))
}

# skip REASON: ends the running case as skipped.
skip() {
    printf '    skipped: %s\n' "$*"
    exit 77
}

# run_page [--unprivileged] [--limit ULIMIT-OPTION VALUE] ARG...: runs quorvel-page; leaves
# $status and $stderr, and the standard output in $fixtures/stdout.
run_page() {
    local runner=() limit=()
    while :; do
        case $1 in
        --unprivileged) runner=("${unprivileged[@]}"); shift ;;
        --limit) limit=("$2" "$3"); shift 3 ;;
        *) break ;;
        esac
    done
    status=0
    (
        if ((${#limit[@]})); then ulimit "${limit[@]}" || exit 125; fi
        bounded "${runner[@]}" "$QUORVEL_PAGE" "$@"
    ) >"$fixtures/stdout" 2>"$fixtures/stderr" || status=$?
    stderr=$(<"$fixtures/stderr")
}

# page_args MODE: the arguments that make a small page in MODE, in the array $args.
page_args() {
    case $1 in
    demo) args=(--columns 2 --rows 3) ;;
    csv)
        [[ -f $fixtures/table.csv ]] || printf 'Name,Mail\nAnn,<ann@b.example>\nBob,é\n' >"$fixtures/table.csv"
        args=(--csv "$fixtures/table.csv")
        ;;
    esac
}

# reference_page MODE FILE [ARG...]: the page of `page_args MODE` and ARGs, written where
# nothing can go wrong.
reference_page() {
    page_args "$1"
    bounded "$QUORVEL_PAGE" "${args[@]}" "${@:3}" --output "$2" || fail "the reference page could not be made"
}

expect_status() {
    if ((status == $1)); then
        return
    fi
    if ((status == 124)); then
        fail "the run did not end within $run_seconds s and was killed, expected exit status $1"
    elif ((status > 128)); then
        fail "killed by signal SIG$(kill -l $((status - 128))), expected exit status $1"
    else
        fail "exit status $status, expected $1; stderr: $stderr"
    fi
}

expect_stderr_has() {
    [[ $stderr == *"$1"* ]] || fail "stderr lacks \"$1\": $stderr"
}

expect_stderr_empty() {
    [[ -z $stderr ]] || fail "stderr not empty: $stderr"
}

# expect_file FILE TEXT: FILE holds exactly TEXT.
expect_file() {
    [[ -f $1 && $(<"$1") == "$2" ]] || fail "$1 does not hold \"$2\" any more"
}

# expect_same FILE REFERENCE: byte for byte.
expect_same() {
    cmp -s "$1" "$2" || fail "$1 differs from $2"
}

# expect_folder FOLDER NAME...: FOLDER holds exactly these names, so no temporary file was left.
expect_folder() {
    local folder=$1
    shift
    local seen wanted
    seen=$(ls -A "$folder" | sort)
    wanted=$(printf '%s\n' "$@" | sed '/^$/d' | sort)
    [[ $seen == "$wanted" ]] || fail "$folder holds [${seen//$'\n'/ }], expected [${wanted//$'\n'/ }]"
}

# Permission bits bind no one under root, so such cases run as nobody there.
if ((EUID == 0)); then
    unprivileged=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
else
    unprivileged=()
fi

# give_away PATH...: hands the paths to the user of the unprivileged runs.
give_away() {
    if ((EUID == 0)); then chown nobody:nogroup "$@"; fi
}

run_cases() {
    local cases failed=0 name
    root=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-failure.XXXXXX")
    chmod 755 "$root"  # the unprivileged runs reach their folders through it
    trap 'chmod -R u+w "$root"; rm -rf "$root"' EXIT
    # A build folder that the unprivileged user cannot reach: it runs a copy.
    if ((EUID == 0)) && ! "${unprivileged[@]}" test -x "$QUORVEL_PAGE"; then
        cp "$QUORVEL_PAGE" "$root/quorvel-page"
        QUORVEL_PAGE=$root/quorvel-page
    fi
    if (($#)); then
        cases=("$@")
    else
        mapfile -t cases < <(declare -F | awk '{ print $3 }' | grep '^[A-Z]')
    fi
    # Each case is a job of its own process group, so that its bound ends it with everything it
    # started: a watchdog kills the group after $case_seconds.
    set -m
    local job watchdog result started
    for name in "${cases[@]}"; do
        started=$SECONDS
        (
            failures=0
            trace=
            work=$root/$name
            fixtures=$root/$name.fixtures
            mkdir "$work" "$fixtures"
            cd "$work" || exit 1
            "$name"
            exit $((failures > 0))
        ) &
        job=$!
        (
            sleep "$case_seconds"
            kill -KILL -- -"$job" && : >"$root/$name.timed-out"
        ) >/dev/null 2>&1 &
        watchdog=$!
        result=0
        wait "$job" 2>/dev/null || result=$?
        kill -KILL -- -"$watchdog" 2>/dev/null
        wait "$watchdog" 2>/dev/null
        if [[ -e $root/$name.timed-out ]]; then
            printf '    FAILED: the case did not end within %d s; it was killed with all it started\n' "$case_seconds"
            result=1
        fi
        case $result in
        0) printf 'ok      %s (%d s)\n' "$name" $((SECONDS - started)) ;;
        77) printf 'skipped %s\n' "$name" ;;
        *) printf 'FAILED  %s (%d s)\n' "$name" $((SECONDS - started)); failed=$((failed + 1)) ;;
        esac
    done
    printf '%d of %d cases failed\n' "$failed" "${#cases[@]}"
    ((failed == 0))
}
