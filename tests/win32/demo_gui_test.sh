#!/usr/bin/env bash
# The Win32 demo under Wine on a virtual display with a window manager, driven by real key
# presses (xdotool): the main window with its presets, the window menu's About item and the About
# box, Create Html with the Save As dialog, the page written under a name that is not ASCII in a
# folder that is not either, the shell's "open" asked for it (a stub program registered for .html
# records what it gets), the same name again answered by the question before replacing it, and
# Escape ending the program.
#
#     xvfb-run -a tests/win32/demo_gui_test.sh quorvel-demo.exe window-reader.exe open-logger.exe
#
# Every wait is bounded; whatever the test started is ended, its files removed.
set -euo pipefail
# xdotool reads the names it types in the locale's encoding.
export LC_ALL=C.UTF-8

demo=$(realpath "$1")
reader=$(realpath "$2")
logger=$(realpath "$3")
here=$(dirname "$(realpath "$0")")

for tool in wine wineserver openbox xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh windows)"; exit 77; }
done
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no display; run under xvfb-run"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-gui.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
openbox_pid=
demo_pid=
cleanup() {
  [ -z "$demo_pid" ] || kill "$demo_pid" 2>/dev/null || true
  timeout 20 wineserver -k 2>/dev/null || true
  [ -z "$openbox_pid" ] || kill "$openbox_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "(the focus is with \"$(xdotool getactivewindow getwindowname 2>/dev/null)\")" >&2
  exit 1
}

# Windows' view of a top-level window: its line, then one line per control.
inspect() { wine "$reader" "$1" 2>/dev/null | tr -d '\r'; }

# Waits up to $2 seconds for a visible window titled $1.
wait_for_window() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    inspect "$1" >/dev/null && return 0
    sleep 0.3
  done
  fail "no window \"$1\" within $2 seconds"
}

# Waits up to $2 seconds for the window titled $1 to go.
wait_for_no_window() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    inspect "$1" >/dev/null || return 0
    sleep 0.3
  done
  fail "the window \"$1\" is still there after $2 seconds"
}

# Waits up to $2 seconds for the window titled $1 to have the keyboard focus, so that keys reach it.
wait_for_focus() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ] && return 0
    sleep 0.3
  done
  fail "the window \"$1\" did not get the focus within $2 seconds (it is with \"$(xdotool getactivewindow getwindowname 2>/dev/null)\")"
}

# Real key presses, to the window that has the focus.
keys() {
  xdotool key --delay 80 "$@"
  sleep 0.4
}

openbox --config-file "$here/openbox-rc.xml" >/dev/null 2>&1 &
openbox_pid=$!
timeout 180 wineboot -i >/dev/null 2>&1 || fail "wineboot could not make the Wine prefix"

# The stub opener for .html, in place of the browser. Wine reads the classes of the machine only,
# not those of the user as Windows merges them.
log=$work/opened.txt
windows_path() { wine winepath -w "$1" 2>/dev/null | tr -d '\r'; }
command="\"$(windows_path "$logger")\" \"$(windows_path "$log")\" \"%1\""
wine reg add 'HKLM\Software\Classes\.html' /ve /d QuorvelTest.Page /f >/dev/null 2>&1
wine reg add 'HKLM\Software\Classes\QuorvelTest.Page\shell\open\command' /ve /d "$command" /f >/dev/null 2>&1

folder=$work/Zoë
mkdir -p "$folder"
(cd "$folder" && exec wine "$demo") >/dev/null 2>&1 &
demo_pid=$!

echo "== the main window, with its fields preset"
wait_for_window "Quorvel Demo" 60
main=$(inspect "Quorvel Demo")
echo "$main"
grep -q '^control|Edit|1000|5|' <<<"$main" || fail "the column field does not hold 5"
grep -q '^control|Edit|1001|20|' <<<"$main" || fail "the row field does not hold 20"
grep -q '^control|Button|1003|Insert Scrolltext|' <<<"$main" || fail "no check box \"Insert Scrolltext\""
# The window's big and small icons, as Wine hands them to the window manager: the group's 32 and
# its 16 pixel image. (Wine does not answer WM_GETICON from another process.)
window_icons() {
  xprop -id "$(xdotool search --name '^Quorvel Demo$' | head -1)" _NET_WM_ICON 2>/dev/null |
    grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ' || true
}
deadline=$((SECONDS + 10))
until [ "$(window_icons)" = "Icon (16 x 16) Icon (32 x 32) " ]; do
  ((SECONDS < deadline)) || fail "the window has not its 32 and 16 pixel icons: $(window_icons)"
  sleep 0.3
done

echo "== Alt+Space opens the window menu; its last item, About, opens the About box"
wait_for_focus "Quorvel Demo" 15
keys alt+space
keys Up Return
wait_for_window "About Quorvel" 15
wait_for_focus "About Quorvel" 15
about=$(inspect "About Quorvel")
echo "$about"
# A standard template keeps ids in 16 bits: -1 reads back as 65535, as on Windows.
grep -Eq '^control\|Static\|(-1|65535)\|Quorvel Version 1.0\|' <<<"$about" || fail "the About box does not show the version"
grep -Eq '^control\|Static\|(-1|65535)\|Copyright \(C\) 2026\|' <<<"$about" || fail "the About box does not show the copyright"
grep -q '^control|Button|1|OK|' <<<"$about" || fail "the About box has no OK"
keys Return
wait_for_no_window "About Quorvel" 15

echo "== Create Html opens Save As with its title and default name"
wait_for_focus "Quorvel Demo" 15
# The tab order is the template's: OK, the two fields, Create Html.
keys Tab Tab Tab space
wait_for_window "Save HTML file as..." 30
wait_for_focus "Save HTML file as..." 15
save=$(inspect "Save HTML file as...")
echo "$save"
grep -q '|TestTableFile|' <<<"$save" || fail "the Save As dialog does not offer TestTableFile"
grep -q 'HTML Files (\*.html)' <<<"$save" || fail "the Save As dialog does not offer the HTML filter"

echo "== a name that is not ASCII, in a folder that is not either"
# The name field has the focus with its text chosen: typing replaces it.
# (xdotool loses the Shift of a letter it has to map first, so the name is in small letters.)
xdotool type --delay 60 "überblick"
sleep 0.4
keys Return
# The create question (OFN_CREATEPROMPT), where the dialog asks it, is answered Yes.
deadline=$((SECONDS + 15))
page=$folder/überblick.html
while ((SECONDS < deadline)) && [ ! -s "$page" ]; do
  if inspect "Save HTML file as..." | grep -q '^control|Button|6|'; then
    echo "(the create question, answered Yes)"
    keys alt+y
  fi
  sleep 0.3
done
[ -s "$page" ] || fail "no page was written at $page"
grep -q '>Column 5<' "$page" || fail "the page has no fifth column"
grep -q '>Row 20<' "$page" || fail "the page has no row 20"
! grep -q '>Row 21<' "$page" || fail "the page has more than 20 rows"

echo "== the shell's open was asked for the page"
deadline=$((SECONDS + 15))
while ((SECONDS < deadline)) && [ ! -s "$log" ]; do sleep 0.3; done
[ -s "$log" ] || fail "the program registered for .html was not started"
cat "$log"
expected=$(windows_path "$page")
grep -qiF "$expected" "$log" || fail "the opener got $(cat "$log"), not $expected"

echo "== the same name again, with the banner: the dialog asks before replacing the page"
wait_for_no_window "Save HTML file as..." 10
# As below: the opener started meanwhile may keep the focus from coming back.
xdotool search --name "^Quorvel Demo\$" windowactivate 2>/dev/null || true
wait_for_focus "Quorvel Demo" 15
# The focus went back to Create Html; after it in the tab order comes the check box.
keys Tab space shift+Tab space
wait_for_window "Save HTML file as..." 30
wait_for_focus "Save HTML file as..." 15
xdotool type --delay 60 "überblick"
sleep 0.4
keys Return
# The question is a message box with the dialog's title, over it, with Yes (6) and No (7).
deadline=$((SECONDS + 15))
until inspect "Save HTML file as..." | grep -q '^control|Button|6|'; do
  ((SECONDS < deadline)) || fail "the Save As dialog did not ask before replacing the page"
  sleep 0.3
done
keys alt+y
deadline=$((SECONDS + 15))
until grep -q 'Scrolling text for your messages' "$page"; do
  ((SECONDS < deadline)) || fail "the page was not replaced by the one with the banner"
  sleep 0.3
done
deadline=$((SECONDS + 15))
until [ "$(wc -l <"$log")" -eq 2 ]; do
  ((SECONDS < deadline)) || fail "the shell's open was not asked for the replaced page"
  sleep 0.3
done

echo "== Escape ends the program"
wait_for_no_window "Save HTML file as..." 10
# The opener started meanwhile may keep the window manager from giving the focus back, where
# Windows would: the test gives it, since Escape is what it is about here.
xdotool search --name "^Quorvel Demo\$" windowactivate 2>/dev/null || true
wait_for_focus "Quorvel Demo" 15
keys Escape
deadline=$((SECONDS + 20))
while ((SECONDS < deadline)) && kill -0 "$demo_pid" 2>/dev/null; do sleep 0.3; done
kill -0 "$demo_pid" 2>/dev/null && fail "the program is still running after Escape"
status=0
wait "$demo_pid" || status=$?
demo_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS"
