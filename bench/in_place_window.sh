#!/usr/bin/env bash
# The window that no program can close when quorvel-page writes a file in place (a writable file
# in a folder that takes no new file): from the first write of the page's copy over the file to
# the end of the file's flush. A SIGKILL or a power loss inside it leaves the page's first part
# over the old content's rest. strace records the file's pwrite64, ftruncate and fsync calls
# with their times (-ttt -T); only those calls stop the program (--seccomp-bpf), so the copy runs
# at nearly its own speed.
#
#   bench/in_place_window.sh [BUILD_DIR]     # default build/release
#
# Environment: ROWS (263000: a demo page of about 100 MB), RUNS (5), DISK (/var/tmp: the file's
# folder; $TMPDIR, where the page is made first, is a folder beside it).
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=${1:-$HERE/../build/release}
TOOL=$BUILD/cli/quorvel-page
ROWS=${ROWS:-263000}
RUNS=${RUNS:-5}
DISK=${DISK:-/var/tmp}
command -v strace >/dev/null || { echo "in_place_window: strace is needed (scripts/install-deps.sh test)" >&2; exit 2; }

work=$(mktemp -d "$DISK/quorvel-window.XXXXXX")
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/folder" "$work/tmp"
cp "$TOOL" "$work/quorvel-page"
# Permission bits bind no one under root: the write runs as nobody there.
runner=()
if ((EUID == 0)); then
    runner=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    chown nobody "$work/tmp"
fi
"$work/quorvel-page" --rows "$ROWS" --output "$work/folder/page.html" 2>/dev/null
chmod 666 "$work/folder/page.html"
chmod 555 "$work/folder"
printf 'page: %s bytes, in place in %s\n' "$(stat -c %s "$work/folder/page.html")" "$DISK"
for ((run = 1; run <= RUNS; ++run)); do
    TMPDIR=$work/tmp strace --seccomp-bpf -f -qq -ttt -T -y -e trace=pwrite64,ftruncate,fsync -o "$work/trace" \
        "${runner[@]}" "$work/quorvel-page" --rows "$ROWS" --output "$work/folder/page.html" 2>/dev/null
    awk -v file="$work/folder/page.html" '
        function ends(  d) { d = $NF; gsub(/[<>]/, "", d); return $2 + d }
        !index($0, file "<") && !index($0, file ">") { next }
        /pwrite64\(/ { if (!first) first = $2; copied = ends() }
        /fsync\(/ { flush = $2; flushed = ends() }
        END { printf "window %.3f s: copy %.3f s, flush %.3f s\n", flushed - first, copied - first, flushed - flush }
    ' "$work/trace"
done
