#!/usr/bin/env bash
# Takes pictures of the Windows window as wine shows it under a virtual X server with a window
# manager (openbox), title bars included: docs/window-windows.png (the window as it opens) and
# docs/question-windows.png (the question before an irreversible write, for a volume typed into
# the window). Needs the Windows build (scripts/test-windows.sh).
# Usage: scripts/screenshot-windows.sh [BUILD_DIR]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-windows}
scripts/install-deps.sh windows screenshot

. scripts/xvfb.sh
start_xvfb 800x600 400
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
