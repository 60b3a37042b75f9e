#!/usr/bin/env bash
# The Debian packages on this machine, as a user gets them: installed with apt-get, then used
# (the manual page, a page made by the installed quorvel-page, the example built against
# libquorvel-dev with CMake and with pkg-config, Quorvel Demo's window on a virtual display), then
# purged, leaving nothing behind. Needs root; the packages are purged however it ends.
#   bash installed_packages.sh FOLDER-OF-DEBS
set -euo pipefail
trap 'echo "installed_packages.sh: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
debs=$(realpath "${1:?usage: $0 FOLDER-OF-DEBS}")
source_dir=$(realpath "$(dirname "$0")/../..")
packages=(libquorvel1 libquorvel-dev quorvel-page quorvel-demo)

# Another apt on the machine may hold the package lock for a while: wait for it.
apt_get=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)

work=$(mktemp -d)
purge() {
    "${apt_get[@]}" purge -y -qq "${packages[@]}" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap purge EXIT
check() {
    printf '  %s\n' "$*"
}

"${apt_get[@]}" install -y -qq "$debs"/*.deb >/dev/null
for package in "${packages[@]}"; do
    [[ $(dpkg-query -W -f='${Status}' "$package") == *"install ok installed"* ]]
done
# What they put on the machine, to find it gone after the purge.
mapfile -t installed < <(dpkg -L "${packages[@]}" | grep '^/usr/' | while read -r path; do
    [[ -d $path && ! -L $path ]] || echo "$path"
done)
check "installed: ${packages[*]} (${#installed[@]} files)"

for program in quorvel-page quorvel-demo; do
    page=$(man -w "$program")
    [[ $page == /usr/share/man/man1/$program.1.gz ]]
    check "man -w $program: $page"
done

# The desktop finds the program's icon at every size of the theme and as SVG, and its entry.
icons=/usr/share/icons/hicolor
for icon in 16x16 32x32 48x48 64x64 128x128 256x256; do
    [[ $(file -b "$icons/$icon/apps/org.quorvel.Demo.png") == "PNG image data, ${icon/x/ x }, "* ]]
done
[[ $(file -b "$icons/scalable/apps/org.quorvel.Demo.svg") == "SVG Scalable Vector Graphics image"* ]]
desktop-file-validate /usr/share/applications/org.quorvel.Demo.desktop
check "the icon in the hicolor theme at 16 to 256 pixels and as SVG, and a valid desktop entry"

cd "$work"
printf 'Tea,Price\nDarjeeling,4.50\nSencha & <i>milk</i>,3.80\n' >teas.csv
/usr/bin/quorvel-page --csv teas.csv --output teas.html --title Teas
grep -qF '<title>Teas</title>' teas.html
grep -qF 'Sencha &amp; &lt;i&gt;milk&lt;/i&gt;' teas.html
/usr/bin/quorvel-page --columns 3 --rows 2 --output demo.html
grep -qF '</html>' demo.html
loads='libquorvel\.so\.1 => (/usr)?/lib/[^ ]+/libquorvel\.so\.1 '
[[ $(ldd /usr/bin/quorvel-page) =~ $loads ]]
check "the installed quorvel-page made its pages, with the installed libquorvel.so.1"

cmake -S "$source_dir/examples" -B example -G Ninja >/dev/null
cmake --build example >/dev/null
example/price_list cmake.html >/dev/null
grep -qF '<title>Price list</title>' cmake.html
# shellcheck disable=SC2046 # the flags are words of their own
c++ "$source_dir/examples/price_list.cpp" $(pkg-config --cflags --libs quorvel) -o price_list_pc
./price_list_pc pkg-config.html >/dev/null
cmp -s <(grep -v '<br>' cmake.html) <(grep -v '<br>' pkg-config.html)
check "examples/ built against libquorvel-dev with CMake and with pkg-config"

# Quorvel Demo on a virtual display, until its window is mapped there; then it is ended.
cat >demo.sh <<'EOF'
/usr/bin/quorvel-demo &
demo=$!
for _ in $(seq 100); do
    if [[ $(xwininfo -root -tree) == *'"Quorvel Demo"'* ]]; then
        kill "$demo"
        wait "$demo" 2>/dev/null
        exit 0
    fi
    kill -0 "$demo" 2>/dev/null || { echo "quorvel-demo ended before its window showed" >&2; exit 1; }
    sleep 0.2
done
kill "$demo"
echo "no window of quorvel-demo within 20 s" >&2
exit 1
EOF
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 60 xvfb-run -a bash demo.sh
check "the installed quorvel-demo showed its window \"Quorvel Demo\""

cd /
"${apt_get[@]}" purge -y -qq "${packages[@]}" >/dev/null
for package in "${packages[@]}"; do
    if dpkg -L "$package" >/dev/null 2>&1; then
        echo "$package is still known to dpkg after the purge" >&2
        exit 1
    fi
done
left=0
for path in "${installed[@]}"; do
    if [[ -e $path || -L $path ]]; then
        echo "left behind: $path" >&2
        left=1
    fi
done
mapfile -t strays < <(find /usr -iname '*quorvel*' -not -path "$source_dir/*")
if ((${#strays[@]})); then
    printf 'left behind: %s\n' "${strays[@]}" >&2
    left=1
fi
((left == 0))
check "purged: dpkg knows none of them, and none of their files is left under /usr"
