#!/usr/bin/env bash
# The quick start on a fresh Debian 12 machine, as a new user meets it. In a freshly bootstrapped
# root (debootstrap --variant=minbase bookworm) with only what the README says such a machine has
# (g++, cmake, libgtest-dev, and git to get the code), a clean clone of the commit under test:
#   - scripts/demo first: it builds, then, with no display, gives its advice; every command of the
#     advice is run as printed (xvfb-run installed as it says) and must work, the demo's window
#     showing on the virtual display; cmake --install build/release installs every file;
#   - then scripts/test, which builds everything and runs every test.
# In a second fresh root, the Debian packages installed with apt-get: a page made by the installed
# quorvel-page, and the installed demo's advice followed until its window shows.
# Whatever a script fails to install makes a step fail here.
#
#   bash tests/fresh/fresh_machine.sh [FOLDER-OF-DEBS]
#
# Without FOLDER-OF-DEBS, the packages are built in the first root by scripts/package. Needs root,
# debootstrap and Debian's archive as this machine's apt sources name it. The bootstrapped root is
# kept in QUORVEL_FRESH_CACHE (default /var/cache/quorvel-fresh) for a week, with the packages
# apt downloads, so that later runs fetch little. Everything runs in mount and process namespaces
# of its own: nothing stays mounted or running when it ends, however it ends.
set -euo pipefail

source_dir=$(realpath "$(dirname "$0")/../..")
debs=${1:+$(realpath "$1")}
cache=${QUORVEL_FRESH_CACHE:-/var/cache/quorvel-fresh}
readme_packages=(g++ cmake libgtest-dev git)

if ((EUID != 0)); then
    echo "fresh_machine.sh: needs root (debootstrap, chroot, mounts)" >&2
    exit 2
fi
# Mounts made here are seen nowhere else and go with the namespace; every process started here
# ends with this script.
if [[ ${QUORVEL_FRESH_NAMESPACES:-} != 1 ]]; then
    QUORVEL_FRESH_NAMESPACES=1 exec unshare --mount --propagation private --pid --fork --kill-child \
        --mount-proc bash "$0" "$@"
fi

started=$SECONDS
say() { printf '  [%3d s] %s\n' $((SECONDS - started)) "$*"; }
fail() {
    echo "fresh_machine.sh: $*" >&2
    exit 1
}

mkdir -p "$cache/archives/partial"
exec 9>"$cache/lock"
flock -w 1800 9 || fail "another run holds $cache/lock for 30 minutes"

work=$(mktemp -d /var/tmp/quorvel-fresh-XXXXXX)
logs=$work/logs
mkdir "$logs"

# The mounts under the work folder, innermost first.
mounts_under() {
    awk -v prefix="$1/" '{ gsub(/\\040/, " ", $5); if (index($5 "/", prefix) == 1) print $5 }' /proc/self/mountinfo | sort -r
}
cleanup() {
    local status=$? mount
    # Cleaning up must not change the outcome: a process that ends by itself between the look and
    # the kill is no failure.
    set +e
    # Nothing of the roots may be running while they are unmounted and removed.
    for process in /proc/[0-9]*; do
        [[ $(readlink "$process/root" 2>/dev/null) == "$work"/* ]] && kill -KILL "${process#/proc/}" 2>/dev/null
    done
    for mount in $(mounts_under "$work"); do
        umount "$mount" 2>/dev/null || umount --lazy "$mount"
    done
    if [[ -z $(mounts_under "$work") ]]; then
        rm -rf --one-file-system "$work"
        say "the roots removed; nothing left mounted or running"
    else
        echo "fresh_machine.sh: still mounted, not removed: $work" >&2
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Debian's archive as this machine's apt sources name it: the site and the suites of bookworm.
# shellcheck disable=SC2016 # apt's own fields, not the shell's
mapfile -t sources < <(apt-get indextargets --format '$(SITE) $(RELEASE)' 'Identifier: Packages' 'Component: main' |
    awk '$2 ~ /^bookworm(-updates|-security)?$/' | sort -u)
mirror=$(printf '%s\n' "${sources[@]}" | awk '$2 == "bookworm" { print $1; exit }')
[[ -n $mirror ]] || fail "no Debian bookworm archive in this machine's apt sources"

# The bootstrapped root, made again when it is a week old.
tarball=$cache/bookworm-minbase.tar
if [[ ! -s $tarball || -n $(find "$tarball" -mtime +7) ]]; then
    say "debootstrap --variant=minbase bookworm $mirror"
    mkdir "$work/bootstrap"
    timeout 1200 debootstrap --variant=minbase --cache-dir="$cache/archives" bookworm "$work/bootstrap" "$mirror" \
        >"$logs/debootstrap.log" 2>&1 || {
        tail -20 "$logs/debootstrap.log" >&2
        fail "debootstrap failed"
    }
    tar --numeric-owner -C "$work/bootstrap" -cf "$tarball.new" .
    mv "$tarball.new" "$tarball"
    rm -rf --one-file-system "$work/bootstrap"
fi
# Packages that no run has fetched for a month are old versions by now.
find "$cache/archives" -maxdepth 1 -name '*.deb' -mtime +30 -delete

# new_root NAME: makes $root a fresh root from the bootstrapped one, with the system's file
# systems and the shared package cache mounted, and apt's sources as this machine's.
new_root() {
    root=$work/$1
    mkdir "$root"
    tar --numeric-owner -C "$root" -xf "$tarball"
    printf 'deb %s main\n' "${sources[@]}" >"$root/etc/apt/sources.list"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # A root without init: packages do not start services in it.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 755 "$root/usr/sbin/policy-rc.d"
    mount -t proc proc "$root/proc"
    mount --bind /dev "$root/dev"
    mount --bind /dev/pts "$root/dev/pts"
    mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
    mount --bind "$cache/archives" "$root/var/cache/apt/archives"
}

# What a login as root in a root has: no display, nothing of this machine's environment.
root_environment=(/usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM=dumb LANG=C.UTF-8
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
[[ -z ${CMAKE_BUILD_PARALLEL_LEVEL:-} ]] || root_environment+=("CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL")

# run_in NAME SECONDS ROOT COMMAND: runs the shell command line COMMAND in ROOT as its root user,
# bounded, its output in logs/NAME.log; gives its status.
run_in() {
    local name=$1 seconds=$2 root=$3
    shift 3
    timeout --kill-after=10 "$seconds" chroot "$root" "${root_environment[@]}" bash -c "$*" >"$logs/$name.log" 2>&1
}
# step NAME SECONDS ROOT COMMAND: run_in, which must succeed.
step() {
    run_in "$@" && return
    local status=$?
    tail -40 "$logs/$1.log" >&2
    fail "step '$1' failed (status $status): ${*:4}"
}

apt_get='DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -o Acquire::Retries=3'

# The command of the demo's no-display advice after LABEL, from what it printed.
advice_command() {
    local errors=$1 label=$2
    sed -n "s/^  $label: *//p" "$errors" | sed 's/  (nothing is shown)$//' | head -1
}
# install_as_advised ROOT ERRORS FOLDER PROGRAM: runs the command that the advice gives for
# xvfb-run, and checks that PROGRAM, started again in FOLDER, no longer says it is missing.
install_as_advised() {
    local root=$1 errors=$2 folder=$3 program=$4 install
    install=$(sed -n 's/^    (xvfb-run is not installed; to get it: \(.*\))$/\1/p' "$errors")
    [[ $install == "apt-get install xvfb" ]] || fail "the advice does not say how to get xvfb-run (as root): $(cat "$errors")"
    step install-xvfb-"$(basename "$root")" 600 "$root" "DEBIAN_FRONTEND=noninteractive $install -y -o DPkg::Lock::Timeout=600"
    run_in advice-again-"$(basename "$root")" 60 "$root" "cd $folder && $program" && status=0 || status=$?
    if ((status != 1)) || grep -q 'not installed' "$logs/advice-again-$(basename "$root").log" ||
        ! grep -q "^  run it on a virtual display: *xvfb-run $program\$" "$logs/advice-again-$(basename "$root").log"; then
        cat "$logs/advice-again-$(basename "$root").log" >&2
        fail "after '$install', $program still does not find xvfb-run (status $status)"
    fi
    say "the advice's '$install' installed xvfb-run, and $program finds it"
}
# window_on_xvfb ROOT COMMAND FOLDER: runs the advised xvfb-run COMMAND in FOLDER of ROOT, in a
# network namespace of its own (so that its display cannot meet another one of this machine), until
# the demo's window is mapped there; then ends it. xwininfo is the test's own tool, not a step of
# the user's.
window_on_xvfb() {
    local root=$1 command=$2 folder=$3
    step x11-utils-"$(basename "$root")" 600 "$root" "$apt_get install -y -qq --no-install-recommends x11-utils"
    cat >"$root/tmp/window.sh" <<EOF
set -u
cd '$folder'
setsid $command </dev/null >/tmp/demo.out 2>&1 &
demo=\$!
for _ in \$(seq 150); do
    auth=\$(ls /tmp/xvfb-run.*/Xauthority 2>/dev/null | head -1)
    if [ -n "\$auth" ] && XAUTHORITY="\$auth" DISPLAY=:99 xwininfo -root -tree 2>/dev/null | grep -qF '"Quorvel Demo"'; then
        kill -TERM -- -\$demo
        wait \$demo 2>/dev/null
        exit 0
    fi
    kill -0 \$demo 2>/dev/null || { echo "the demo ended before its window showed:"; cat /tmp/demo.out; exit 1; }
    sleep 0.2
done
kill -KILL -- -\$demo
echo "no window \"Quorvel Demo\" within 30 s:"
cat /tmp/demo.out
exit 1
EOF
    timeout --kill-after=10 90 unshare --net chroot "$root" "${root_environment[@]}" bash /tmp/window.sh \
        >"$logs/window-$(basename "$root").log" 2>&1 || {
        cat "$logs/window-$(basename "$root").log" >&2
        fail "'$command' showed no window"
    }
    say "'$command' showed the window \"Quorvel Demo\" on the virtual display"
}

echo "== the quick start on a fresh machine"
new_root source-root
step readme-packages 900 "$root" "$apt_get update -qq && $apt_get install -y -qq --no-install-recommends ${readme_packages[*]}"
say "fresh root with what the README names: ${readme_packages[*]}"
git clone --quiet --no-hardlinks "$source_dir" "$root/root/quorvel"
say "a clean clone of $(git -C "$source_dir" rev-parse --short HEAD) in /root/quorvel"

# scripts/demo, the README's first command: it builds, then finds no display.
errors=$root/root/demo.err
run_in scripts-demo 1500 "$root" "cd /root/quorvel && scripts/demo 2>/root/demo.err" && status=0 || status=$?
if ((status != 1)) || ! grep -q '^quorvel-demo: no display' "$errors"; then
    tail -40 "$logs/scripts-demo.log" "$errors" >&2
    fail "scripts/demo did not build and end with the no-display advice (status $status)"
fi
say "scripts/demo built the programs and gave its no-display advice"
step install-release 120 "$root" "cd /root/quorvel && cmake --install build/release --prefix /tmp/prefix"
say "cmake --install build/release installed every file ($(find "$root/tmp/prefix" -type f | wc -l) files)"

virtual=$(advice_command "$errors" "run it on a virtual display")
offscreen=$(advice_command "$errors" "run it with no display at all")
page=$(advice_command "$errors" "make the page without a window")
[[ $virtual == "xvfb-run build/release/demo/quorvel-demo" ]] || fail "unexpected advice: $(cat "$errors")"
install_as_advised "$root" "$errors" /root/quorvel build/release/demo/quorvel-demo
window_on_xvfb "$root" "$virtual" /root/quorvel
step page-without-window 60 "$root" "cd /root/quorvel && $page && grep -q '</html>' TestTableFile.html"
say "'$page' wrote the page"
# With no display at all the dialog waits for a user who never comes; it runs until it is ended.
run_in offscreen 60 "$root" "cd /root/quorvel && timeout 5 bash -c '$offscreen'" && status=0 || status=$?
((status == 124)) || {
    cat "$logs/offscreen.log" >&2
    fail "'$offscreen' did not keep running (status $status)"
}
say "'$offscreen' ran until it was ended"

# scripts/test, the README's second command, in the same root.
step scripts-test 1800 "$root" "cd /root/quorvel && scripts/test"
say "scripts/test: $(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$logs/scripts-test.log" | tail -1)"

if [[ -z $debs ]]; then
    step scripts-package 1200 "$root" "cd /root/quorvel && scripts/package"
    debs=$work/debs
    mkdir "$debs"
    cp "$root"/root/quorvel/build/packages/*.deb "$debs"/
    say "scripts/package made: $(cd "$debs" && echo *.deb)"
fi
compgen -G "$debs/*.deb" >/dev/null || fail "no .deb files in $debs"

echo "== the Debian packages on a fresh machine"
new_root package-root
mkdir "$root/tmp/debs"
cp "$debs"/*.deb "$root/tmp/debs/"
step install-packages 900 "$root" "$apt_get update -qq && $apt_get install -y -qq --no-install-recommends /tmp/debs/*.deb"
say "apt-get installed $(cd "$debs" && echo *.deb)"
step installed-page 60 "$root" "cd /tmp && printf 'Tea,Price\nDarjeeling,4.50\n' >teas.csv &&
    quorvel-page --csv teas.csv --output teas.html --title Teas && grep -qF '<title>Teas</title>' teas.html &&
    grep -qF '>Darjeeling<' teas.html"
say "the installed quorvel-page made a page"
run_in installed-demo 60 "$root" "cd /tmp && quorvel-demo 2>/tmp/demo.err" && status=0 || status=$?
errors=$root/tmp/demo.err
if ((status != 1)) || ! grep -q '^quorvel-demo: no display' "$errors"; then
    fail "the installed quorvel-demo did not end with the no-display advice (status $status): $(cat "$errors")"
fi
virtual=$(advice_command "$errors" "run it on a virtual display")
[[ $virtual == "xvfb-run quorvel-demo" ]] || fail "unexpected advice: $(cat "$errors")"
install_as_advised "$root" "$errors" /tmp quorvel-demo
window_on_xvfb "$root" "$virtual" /tmp

say "passed"
