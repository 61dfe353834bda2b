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
question=
for _ in $(seq 100); do
  question=$(xdotool search --onlyvisible --name 'Veilbox Key Data Swapper' | grep -vx "$window" | head -n 1 || true)
  [ -n "$question" ] && break
  sleep 0.1
done
if [ -z "$question" ]; then
  echo "the question did not appear" >&2
  exit 1
fi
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
