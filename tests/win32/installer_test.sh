#!/usr/bin/env bash
# The Windows downloads under Wine: the zip holds what it should; the NSIS installer, run silently
# with /PATH, installs the programs, the library and the README into Program Files, the Start
# menu's "Quorvel Demo", the uninstaller with version and publisher in the list of programs, and
# bin on the PATH; the installed quorvel-page.exe runs; the silent uninstall leaves nothing.
#
#     tests/win32/installer_test.sh Quorvel-1.0.0.1-win64.exe Quorvel-1.0.0.1-win64.zip VERSION [--without-page-tool]
#
# Every wait is bounded; the Wine prefix is the test's own and is removed.
set -euo pipefail

installer=$(realpath "$1")
zip=$(realpath "$2")
version=$3
page_tool=yes
[ "${4:-}" != --without-page-tool ] || page_tool=no

for tool in wine wineserver unzip; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh windows)"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-install.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  timeout 20 wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

programs=(bin/quorvel-demo.exe)
[ "$page_tool" = no ] || programs+=(bin/quorvel-page.exe)
contents=("${programs[@]}" lib/libquorvel.a include/quorvel/Quorvel.h include/quorvel/QuorvelWriter.h
  lib/cmake/Quorvel/QuorvelConfig.cmake lib/cmake/Quorvel/QuorvelTargets.cmake README.md)

echo "== the zip"
listing=$(unzip -Z1 "$zip")
top=$(basename "$zip" .zip)
for file in "${contents[@]}"; do
  grep -qx "$top/$file" <<<"$listing" || fail "the zip has no $top/$file"
done

echo "== the silent install, with bin on the PATH"
timeout 180 wineboot -i >/dev/null 2>&1 || fail "wineboot could not make the Wine prefix"
timeout 120 wine "$installer" /S /PATH >/dev/null 2>&1 || fail "the installer failed"
root="$WINEPREFIX/drive_c/Program Files/Quorvel"
for file in "${contents[@]}" Uninstall.exe; do
  [ -f "$root/$file" ] || fail "not installed: $file"
done

shortcut=$(find "$WINEPREFIX/drive_c" -name "Quorvel Demo.lnk" -path "*Start Menu*" | head -1)
[ -n "$shortcut" ] || fail "no Start menu shortcut \"Quorvel Demo\""
grep -aq "quorvel-demo.exe" "$shortcut" || fail "the shortcut does not start quorvel-demo.exe"
echo "shortcut: ${shortcut#"$WINEPREFIX"/}"

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel'
entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
echo "$entry"
grep -Eq "DisplayVersion +REG_SZ +$version\$" <<<"$entry" || fail "the list of programs does not show version $version"
grep -Eq "Publisher +REG_SZ +The Quorvel developers\$" <<<"$entry" || fail "the list of programs does not show the publisher"
grep -Eq "UninstallString +REG_SZ +.*Uninstall.exe" <<<"$entry" || fail "no uninstaller registered"

environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
path_entry() { wine reg query "$environment" /v Path 2>/dev/null | tr -d '\r' | grep -i 'Program Files\\Quorvel\\bin' || true; }
[ -n "$(path_entry)" ] || fail "bin is not on the PATH"

if [ "$page_tool" = yes ]; then
  echo "== the installed quorvel-page.exe"
  page=$work/page.html
  timeout 60 wine "C:\\Program Files\\Quorvel\\bin\\quorvel-page.exe" --output "$(wine winepath -w "$page" 2>/dev/null | tr -d '\r')" \
    >/dev/null 2>&1 || fail "the installed quorvel-page.exe failed"
  grep -q '>Row 20<' "$page" || fail "the installed quorvel-page.exe wrote no demo page"
fi

echo "== the silent uninstall leaves nothing"
# The uninstaller copies itself away and runs from there, so the call returns at once.
timeout 60 wine "C:\\Program Files\\Quorvel\\Uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller failed"
deadline=$((SECONDS + 60))
while ((SECONDS < deadline)) && [ -e "$root" ]; do sleep 0.5; done
timeout 30 wineserver -w 2>/dev/null || true
[ ! -e "$root" ] || fail "left behind: $(find "$root" | head -5)"
[ ! -e "$shortcut" ] || fail "the shortcut is left behind"
[ ! -e "$(dirname "$shortcut")" ] || [ "$(basename "$(dirname "$shortcut")")" = Programs ] || fail "the Start menu folder is left behind"
! wine reg query "$key" >/dev/null 2>&1 || fail "the list of programs still shows Quorvel"
! wine reg query 'HKLM\Software\The Quorvel developers' >/dev/null 2>&1 || fail "the installer's own registry key is left behind"
[ -z "$(path_entry)" ] || fail "bin is still on the PATH"
echo "PASS"
