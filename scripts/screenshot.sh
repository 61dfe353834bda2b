#!/usr/bin/env bash
# Takes a picture of the real window, as the program shows it, into docs/window.png.
# Runs the program under a virtual X server; needs a build (scripts/run.sh or scripts/test.sh).
# Usage: scripts/screenshot.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
scripts/install-deps.sh screenshot

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp &
xvfb=$!
trap 'kill "$app" "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done

DISPLAY=$display QT_QPA_PLATFORM=xcb "$build_dir/ui/veilbox-keydata-swapper" &
app=$!
window=$(DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name 'Veilbox Key Data Swapper' | head -n 1)
sleep 0.5  # let the first paint land
mkdir -p docs
DISPLAY=$display import -window "$window" docs/window.png
echo "wrote docs/window.png"
