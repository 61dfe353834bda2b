#!/usr/bin/env bash
# Takes pictures of the real program as it shows itself under a virtual X server with a window
# manager (openbox), title bars included: the window into docs/window.png, and the message box
# for a long path typed into it into docs/message.png. Needs a build (scripts/run.sh or
# scripts/test.sh).
# Usage: scripts/screenshot.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
scripts/install-deps.sh screenshot

. scripts/xvfb.sh
start_xvfb 800x600 90
work=$(mktemp -d)
trap 'kill "${app:-}" "${wm:-}" "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
openbox --sm-disable &
wm=$!
sleep 0.5

"$build_dir/ui/veilbox-keydata-swapper" &
app=$!
title='Veilbox Key Data Swapper'
window=$(timeout 20 xdotool search --sync --onlyvisible --name "$title" | head -n 1)
sleep 0.5  # let the first paint land
mkdir -p docs
import -frame -window "$window" docs/window.png
echo "wrote docs/window.png"

# A path with a name far too long for one line, typed into the volume box, then Modify.
long_path="/home/user/volumes/$(printf 'a_very_long_volume_name_without_any_spaces_%.0s' {1..6})1.bxf"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+v
xdotool type --delay 1 "$long_path"
xdotool key Return
box=""
for _ in $(seq 100); do
  box=$(xdotool search --onlyvisible --name "$title" | grep -vx "$window" | head -n 1 || true)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || { echo "no message box appeared" >&2; exit 1; }
sleep 0.5
import -frame -window "$box" docs/message.png
echo "wrote docs/message.png"
