#!/usr/bin/env bash
# Takes a picture of the Windows window as wine shows it under a virtual X server with a window
# manager (openbox), title bar included, into docs/window-windows.png. Needs the Windows build
# (scripts/test-windows.sh).
# Usage: scripts/screenshot-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows screenshot

. scripts/xvfb.sh
start_xvfb 800x600 400
export WINEPREFIX=$PWD/build-windows/wine-screenshot
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; kill "${wm:-}" "$xvfb" 2>/dev/null || true' EXIT
openbox --sm-disable &
wm=$!
sleep 0.5

scripts/wine-run.sh build-windows/ui_win32/veilbox-keydata-swapper.exe &
window=$(timeout 60 xdotool search --sync --onlyvisible --name 'Veilbox Key Data Swapper' | head -n 1)
sleep 1  # let the first paint land
mkdir -p docs
import -frame -window "$window" docs/window-windows.png
echo "wrote docs/window-windows.png"
