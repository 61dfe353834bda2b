#!/usr/bin/env bash
# Takes pictures of the Windows window as wine shows it under a virtual X server with a window
# manager (openbox), title bars included: docs/window-windows.png (the window as it opens),
# docs/question-windows.png (the question before an irreversible write, for a volume typed into
# the window) and docs/readme-windows.png (F1's README viewer beside the window, the screen's part
# that holds both). Needs the Windows build (scripts/test-windows.sh).
# Usage: scripts/screenshot-windows.sh [BUILD_DIR]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-windows}
scripts/install-deps.sh windows screenshot

. scripts/xvfb.sh
start_xvfb 1280x800 400  # room for the README viewer beside the window
export WINEPREFIX=$PWD/$build_dir/wine-screenshot
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; kill "${wm:-}" "$xvfb" 2>/dev/null || true' EXIT
openbox --sm-disable &
wm=$!
sleep 0.5
# The first window titled TITLE besides WINDOW, within ten seconds.
# Usage: other_window TITLE WINDOW
other_window() {
  local other
  for _ in $(seq 100); do
    other=$(xdotool search --onlyvisible --name "$1" | grep -vx "$2" | head -n 1 || true)
    [ -n "$other" ] && echo "$other" && return 0
    sleep 0.1
  done
  return 1
}

scripts/wine-run.sh "$build_dir/ui_win32/veilbox-keydata-swapper.exe" &
window=$(timeout 60 xdotool search --sync --onlyvisible --name 'Veilbox Key Data Swapper' | head -n 1)
sleep 1  # let the first paint land
mkdir -p docs
import -frame -window "$window" docs/window-windows.png
echo "wrote docs/window-windows.png"

# A volume the checks pass, at a path as a user would have it; typed where the focus starts, the
# volume box. Then Alt+R (pseudorandom data) and Alt+M (Modify).
folder="$WINEPREFIX/drive_c/users/Public/Documents/Veilbox volumes"
mkdir -p "$folder"
head -c 65536 /dev/zero >"$folder/my-volume.bxf"
xdotool windowactivate --sync "$window"
xdotool type --delay 20 'C:\users\Public\Documents\Veilbox volumes\my-volume.bxf'
xdotool key alt+r alt+m
question=$(other_window 'Veilbox Key Data Swapper' "$window") ||
  { echo "the question did not appear" >&2; exit 1; }
sleep 1
import -frame -window "$question" docs/question-windows.png
echo "wrote docs/question-windows.png"
xdotool key Escape  # Cancel: nothing is written

# F1 in the window: the viewer opens beside it.
xdotool windowactivate --sync "$window"
xdotool key F1
viewer=$(timeout 30 xdotool search --sync --onlyvisible --name '^README.TXT - Veilbox Key Data Swapper$' | head -n 1)
sleep 1
# The part of the screen that holds both frames, title bars included.
frame() {  # the outermost ancestor below the root: the window manager's frame
  local id=$1 parent
  while parent=$(xwininfo -children -id "$id" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
    [ "$parent" != "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')" ]; do
    id=$parent
  done
  xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print x, y, x + w, y + h}'
}
read -r ax ay ax2 ay2 < <(frame "$window")
read -r bx by bx2 by2 < <(frame "$viewer")
left=$((ax < bx ? ax : bx)); top=$((ay < by ? ay : by))
right=$((ax2 > bx2 ? ax2 : bx2)); bottom=$((ay2 > by2 ? ay2 : by2))
import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage docs/readme-windows.png
echo "wrote docs/readme-windows.png"

# The setup program, page by page, as a user goes through it: docs/setup-welcome.png,
# setup-licence.png, setup-users.png, setup-components.png, setup-folder.png, setup-finished.png
# at 96 dpi; the components page at 144 dpi too (setup-components-144dpi.png), its names whole at
# both; and the question it asks when an install for the other choice of users is there
# (setup-replace.png). On a screen of its own, large enough for the pages at 144 dpi.
/usr/lib/wine/wineserver -k 2>/dev/null || true
kill "$wm" "$xvfb" 2>/dev/null || true
wait "$wm" "$xvfb" 2>/dev/null || true
start_xvfb 1280x1024 400
openbox --sm-disable &
wm=$!
sleep 0.5
setup=$(ls "$build_dir"/veilbox-keydata-swapper-*-setup.exe)
export WINEPREFIX=$PWD/$build_dir/wine-screenshot-setup
rm -rf "$WINEPREFIX"
wine() { WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d;winemenubuilder.exe=d" \
  /usr/lib/wine/wine64 "$@"; }
wine wineboot -u >/dev/null 2>&1
/usr/lib/wine/wineserver -w

# Pictures WINDOW, once its page is painted, as docs/NAME.png.
# Usage: picture WINDOW NAME
picture() {
  sleep 1.5  # the page's paint
  import -frame -window "$1" "docs/$2.png"
  echo "wrote docs/$2.png"
}
# Starts the setup program with ARGS and waits for its window.
start_setup() {
  wine "$setup" "$@" >/dev/null 2>&1 &
  timeout 60 xdotool search --sync --onlyvisible --name 'Veilbox Key Data Swapper Setup' | head -n 1
}

# Through every page, pressing the default button: Next, I Agree, Next, Next, Install, Finish.
page=$(start_setup)
picture "$page" setup-welcome
xdotool windowactivate --sync "$page" key Return
picture "$page" setup-licence
xdotool key Return
picture "$page" setup-users
xdotool key Return
picture "$page" setup-components
xdotool key Return
picture "$page" setup-folder
xdotool key Return
sleep 4  # the files
picture "$page" setup-finished
xdotool key space Return  # untick "Show README.TXT", Finish
/usr/lib/wine/wineserver -w

# Installed for everyone: for the current user alone, the setup program asks first (No: nothing
# changes).
page=$(start_setup /CurrentUser)
xdotool windowactivate --sync "$page" key Return Return
xdotool key alt+c  # "Only for me"
xdotool key Return
question=$(other_window 'Veilbox Key Data Swapper Setup' "$page") ||
  { echo "the setup program asked nothing" >&2; exit 1; }
picture "$question" setup-replace
xdotool key n  # No
sleep 0.5
xdotool key Escape Return  # Cancel, and yes, quit
/usr/lib/wine/wineserver -k 2>/dev/null || true

# The components page at 144 dpi, with nothing installed.
wine "C:\\Program Files\\Veilbox Key Data Swapper\\Uninstall.exe" /S
/usr/lib/wine/wineserver -w
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
/usr/lib/wine/wineserver -w
page=$(start_setup)
xdotool windowactivate --sync "$page" key Return Return Return
picture "$page" setup-components-144dpi
/usr/lib/wine/wineserver -k 2>/dev/null || true
