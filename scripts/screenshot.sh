#!/usr/bin/env bash
# Takes pictures of the real program as it shows itself under a virtual X server with a window
# manager (openbox, its default theme), title bars included: the window into docs/window.png,
# the message box for a long path typed into it into docs/message.png, the question before an
# irreversible write into docs/question.png, and "Finished." after a backup, naming it, into
# docs/finished.png. Measures the least width at which openbox shows the title in full, and
# fails unless each box (a plain "Finished." too) is at least that wide and shows its title in
# full, as the wide window shows it. Needs a build (scripts/run.sh or scripts/test.sh).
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
  local box=""
  for _ in $(seq 100); do
    box=$(xdotool search --onlyvisible --name "$title" | grep -vx "$window" | head -n 1 || true)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || { echo "no $1 appeared" >&2; exit 1; }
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
