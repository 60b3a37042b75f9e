#!/usr/bin/env bash
# Installs the Debian packages that a task of this project needs, and only those missing.
#   scripts/install-deps.sh [build|test|demo|peers|browser|tools|package]...
set -euo pipefail

declare -A sets=(
  [build]="g++ cmake ninja-build pkg-config libcli11-dev qt6-base-dev libbenchmark-dev"
  [test]="libgtest-dev libgmock-dev python3 tzdata xvfb xauth desktop-file-utils appstream strace groff-base bash-completion"
  [demo]="xdg-utils"
  [peers]="time hyperfine python3-pandas python3-tabulate python3-prettytable pandoc sqlite3"
  [browser]="chromium nodejs npm"
  [tools]="clang libclang-rt-14-dev clang-format clang-tidy"
  [package]="dpkg-dev file binutils lintian man-db groff-base bash-completion xvfb xauth x11-utils"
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
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${wanted[@]}" >/dev/null
