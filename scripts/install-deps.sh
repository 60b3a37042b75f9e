#!/usr/bin/env bash
# Installs the Debian packages that a task of this project needs, and only those missing.
#   scripts/install-deps.sh [build|test|demo|peers|browser|tools|package|windows|windows-gui|fresh]...
set -euo pipefail

declare -A sets=(
  [build]="g++ cmake ninja-build pkg-config libcli11-dev qt6-base-dev libbenchmark-dev libuchardet-dev libhwy-dev"
  [test]="libgtest-dev libgmock-dev qt6-svg-dev python3 tzdata xvfb xauth desktop-file-utils appstream strace groff-base bash-completion"
  [demo]="xdg-utils"
  [peers]="time hyperfine python3-pandas python3-tabulate python3-prettytable pandoc sqlite3"
  [browser]="chromium nodejs npm default-jre-headless"
  [tools]="clang libclang-rt-14-dev clang-format clang-tidy"
  [fresh]="debootstrap git util-linux"
  [package]="dpkg-dev file binutils lintian man-db groff-base bash-completion xvfb xauth x11-utils desktop-file-utils"
  [windows]="cmake ninja-build g++-mingw-w64-x86-64-posix googletest libcli11-dev wine64 wine"
  [windows-gui]="g++ g++-mingw-w64-x86-64-posix googletest wine64 wine nsis unzip xvfb xauth x11-utils openbox xdotool"
)

wanted=()
for set in "${@:-build}"; do
  [[ -n ${sets[$set]:-} ]] || { echo "install-deps: unknown set '$set'" >&2; exit 2; }
  for package in ${sets[$set]}; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' && continue
    # Some Node.js builds (NodeSource's) carry npm inside and conflict with Debian's package.
    [[ $package == npm ]] && command -v npm >/dev/null && continue
    wanted+=("$package")
  done
done
((${#wanted[@]} == 0)) && exit 0

echo "Installing: ${wanted[*]}"
sudo=()
((EUID == 0)) || sudo=(sudo)
# Another apt on the machine holds the lock for a while: wait for it rather than fail at once.
# apt-get waits for the package lock itself; the lock of the package lists it does not wait for,
# so the update is tried again while another one holds it, for as long.
lock=(-o DPkg::Lock::Timeout=600)
for ((waited = 0; ; waited += 10)); do
  if errors=$("${sudo[@]}" apt-get "${lock[@]}" update -qq 2>&1 >/dev/null); then
    [[ -z $errors ]] || printf '%s\n' "$errors" >&2
    break
  fi
  if [[ $errors != *"Could not get lock"* ]] || ((waited >= 600)); then
    printf '%s\n' "$errors" >&2
    exit 1
  fi
  sleep 10
done
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${wanted[@]}" >/dev/null
