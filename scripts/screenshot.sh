#!/usr/bin/env bash
# Takes pictures of the real program as it shows itself under a virtual X server with a window
# manager (openbox, its default theme), title bars included, into docs/.
#
# The Qt window (needs a build: scripts/run.sh or scripts/test.sh): the window into
# docs/window.png, the message box for a long path typed into it into docs/message.png, the
# question before an irreversible write into docs/question.png, and "Finished." after a backup,
# naming it, into docs/finished.png. Measures the least width at which openbox shows the title in
# full, and fails unless each box (a plain "Finished." too) is at least that wide and shows its
# title in full, as the wide window shows it.
#
# --windows, the Windows window as wine shows it (needs the Windows build: scripts/test-windows.sh):
# docs/window-windows.png (the window as it opens), docs/question-windows.png (the question before
# an irreversible write, for a volume typed into the window), docs/readme-windows.png (F1's README
# viewer beside the window, the screen's part that holds both), and the setup program's pages.
#
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default build)
#        scripts/screenshot.sh --windows [BUILD_DIR]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
windows=false
if [ "${1:-}" = --windows ]; then
  windows=true
  shift
fi
if $windows; then
  build_dir=${1:-build-windows}
  scripts/install-deps.sh windows screenshot
  . scripts/lib/wine.sh
  export WINEPREFIX=$PWD/$build_dir/wine-screenshot
else
  build_dir=${1:-build}
  scripts/install-deps.sh screenshot
fi

. scripts/lib/xvfb.sh
work=$(mktemp -d)
trap 'if $windows; then "$wineserver" -k 2>/dev/null || true; fi
  kill "${app:-}" "${wm:-}" "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

# A virtual X server of SIZE (its display from FIRST on) with openbox on it; $wm is openbox's pid.
start_desktop() {  # size first
  start_xvfb "$1" "$2"
  openbox --sm-disable &
  wm=$!
  sleep 0.5
}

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

title='Veilbox Key Data Swapper'

# The rows of a window's title bar, cut from its picture with the frame.
title_bar() {  # window picture out
  local top
  top=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //' | cut -d, -f3 | tr -d ' ')
  convert "$2" -crop "x${top}+0+0" +repage "$3"
}

# The columns the title's text takes in a title bar wide enough for it: of the runs of columns
# that differ from the bar's own colour (each row's commonest), joined across gaps of a few
# pixels (between letters and words), the widest; the icon and the buttons are narrower.
text_columns() {  # title-bar.png -> "first last"
  convert "$1" -depth 8 txt:- | awk -F'[,: ]+' '
    NR > 1 {
      colour = $0; sub(/.*#/, "", colour); colour = substr(colour, 1, 6)
      pixel[$1 "," $2] = colour; count[$2, colour]++
      if ($1 > w) w = $1
      if ($2 > h) h = $2
    }
    END {
      for (key in count) {
        split(key, part, SUBSEP)
        if (count[key] > most[part[1]]) { most[part[1]] = count[key]; bar[part[1]] = part[2] }
      }
      start = -1; best = -1
      for (x = 0; x <= w + 9; x++) {
        content = 0
        for (y = 2; y <= h - 2; y++) if (x <= w && pixel[x "," y] != bar[y]) content = 1
        if (content) { if (start < 0) start = x; end = x }
        if (start >= 0 && !content && x - end > 8) {
          if (end - start > best) { best = end - start; first = start; last = end }
          start = -1
        }
      }
      print first, last
    }'
}

# Whether the title text as the wide window shows it appears, pixel for pixel, in a window's
# title bar: a title cut short shows fewer letters or an ellipsis instead.
shows_full_title() {  # window picture.png
  title_bar "$1" "$2" "$work/box-title.png"
  local differing
  differing=$(compare -metric AE -dissimilarity-threshold 1 -subimage-search \
    "$work/box-title.png" "$work/title-text.png" null: 2>&1 | cut -d' ' -f1 || true)
  [[ "$differing" =~ ^[0-9] ]] && [ "${differing%.*}" -le 4 ]
}

# The next window with the title besides the main one.
wait_for_box() {
  local box
  box=$(other_window "$title" "$window") || { echo "no $1 appeared" >&2; exit 1; }
  sleep 0.5  # let the first paint land
  echo "$box"
}

# The least frame width at which openbox shows the title in full: a window of another program
# with the same title (and an icon and three buttons, as many as a box has or more), narrowed
# step by step.
title_need() {
  xmessage -title "$title" -buttons "" -geometry 100x20 "" &
  local probe_pid=$! probe low=60 high=800 middle
  probe=$(wait_for_box "probe window")
  xdotool windowactivate --sync "$probe"  # drawn active, as the title it is compared with
  while [ $((high - low)) -gt 1 ]; do
    middle=$(((low + high) / 2))
    xdotool windowsize "$probe" "$middle" 20
    sleep 0.2
    import -frame -window "$probe" "$work/probe.png"
    if shows_full_title "$probe" "$work/probe.png"; then high=$middle; else low=$middle; fi
  done
  import -frame -window "$probe" "$work/probe.png"
  local border=$(($(identify -format %w "$work/probe.png") - middle))
  kill "$probe_pid"
  wait "$probe_pid" 2>/dev/null || true
  echo $((high + border))
}

# Fails unless the box is as wide as the title needs and shows it in full.
check_full_title() {  # box-window box.png what
  local width
  width=$(identify -format %w "$2")
  echo "the $3: its title needs $need pixels under openbox, the box is $width wide"
  if [ "$width" -lt "$need" ] || ! shows_full_title "$1" "$2"; then
    echo "the $3's title is not shown in full" >&2
    exit 1
  fi
  echo "the $3 shows its title in full"
}

wait_gone() {
  for _ in $(seq 50); do xdotool search --onlyvisible --name "$title" | grep -qx "$1" || return 0; sleep 0.1; done
  echo "a box stayed open" >&2
  exit 1
}

# The pictures of the Qt window, its boxes and the question.
linux_screenshots() {
  start_desktop 800x600 90
  export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
  "$build_dir/ui/veilbox-keydata-swapper" &
  app=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name "$title" | head -n 1)
  sleep 0.5  # let the first paint land
  mkdir -p docs
  import -frame -window "$window" docs/window.png
  echo "wrote docs/window.png"
  # The title as a window wide enough for it shows it, active, as each box will be.
  title_bar "$window" docs/window.png "$work/window-title.png"
  read -r first last < <(text_columns "$work/window-title.png")
  [ "$((last - first))" -gt 20 ] || { echo "no title text in the window's title bar" >&2; exit 1; }
  convert "$work/window-title.png" -crop "$((last - first + 1))x+${first}+0" +repage \
    "$work/title-text.png"
  need=$(title_need)

  # A path with a name far too long for one line, typed into the volume box, then Modify.
  long_path="/home/user/volumes/$(printf 'a_very_long_volume_name_without_any_spaces_%.0s' {1..6})1.bxf"
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+v
  xdotool type --delay 1 "$long_path"
  xdotool key Return
  box=$(wait_for_box "message box")
  import -frame -window "$box" docs/message.png
  echo "wrote docs/message.png"
  check_full_title "$box" docs/message.png "message box"
  xdotool windowactivate --sync "$box" key Return
  wait_gone "$box"

  # A volume that exists, and the action that overwrites its second key block: the question.
  volume="$work/my.bxf"
  head -c 7200 /dev/urandom >"$volume"
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+v ctrl+a
  xdotool type --delay 1 "$volume"
  xdotool key --clearmodifiers alt+r Return
  question=$(wait_for_box "question")
  import -frame -window "$question" docs/question.png
  echo "wrote docs/question.png"
  check_full_title "$question" docs/question.png "question"
  xdotool windowactivate --sync "$question" key Escape
  wait_gone "$question"

  # A swap, which asks nothing: the plain "Finished.".
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+s Return
  finished=$(wait_for_box "finished box")
  import -frame -window "$finished" "$work/finished.png"
  check_full_title "$finished" "$work/finished.png" "finished box"
  xdotool windowactivate --sync "$finished" key Return
  wait_gone "$finished"

  # Back Up and Overwrite, the name the save dialog offers: "Finished." names the backup.
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+r Return
  question=$(wait_for_box "question")
  xdotool windowactivate --sync "$question" key --clearmodifiers alt+b
  save=$(timeout 20 xdotool search --sync --onlyvisible --name "Back Up the Key Blocks" | head -n 1)
  sleep 0.5
  import -frame -window "$save" "$work/save.png"
  xdotool windowactivate --sync "$save" key Return
  finished=$(wait_for_box "finished box after a backup")
  import -frame -window "$finished" docs/finished.png
  echo "wrote docs/finished.png"
  check_full_title "$finished" docs/finished.png "finished box after a backup"
  [ -s "$volume.keys" ] || { echo "no backup at $volume.keys" >&2; exit 1; }
  xdotool windowactivate --sync "$finished" key Return
  wait_gone "$finished"
  if [ -n "${VEILBOX_SCREENSHOT_KEEP:-}" ]; then cp "$work"/*.png "$VEILBOX_SCREENSHOT_KEEP"/; fi
}

# The pictures of the Windows window, F1's viewer and the setup program's pages, under wine.
windows_screenshots() {
  start_desktop 1280x800 400  # room for the README viewer beside the window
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
"$wineserver" -k 2>/dev/null || true
kill "$wm" "$xvfb" 2>/dev/null || true
wait "$wm" "$xvfb" 2>/dev/null || true
start_desktop 1280x1024 400
setup=$(ls "$build_dir"/veilbox-keydata-swapper-*-setup.exe)
export WINEPREFIX=$PWD/$build_dir/wine-screenshot-setup
rm -rf "$WINEPREFIX"
"$wine" wineboot -u >/dev/null 2>&1
"$wineserver" -w

# Pictures WINDOW, once its page is painted, as docs/NAME.png.
# Usage: picture WINDOW NAME
picture() {
  sleep 1.5  # the page's paint
  import -frame -window "$1" "docs/$2.png"
  echo "wrote docs/$2.png"
}
# Starts the setup program with ARGS and waits for its window.
start_setup() {
  "$wine" "$setup" "$@" >/dev/null 2>&1 &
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
"$wineserver" -w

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
"$wineserver" -k 2>/dev/null || true

# The components page at 144 dpi, with nothing installed.
"$wine" "C:\\Program Files\\Veilbox Key Data Swapper\\Uninstall.exe" /S
"$wineserver" -w
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
"$wineserver" -w
page=$(start_setup)
xdotool windowactivate --sync "$page" key Return Return Return
picture "$page" setup-components-144dpi
"$wineserver" -k 2>/dev/null || true
}

if $windows; then windows_screenshots; else linux_screenshots; fi
