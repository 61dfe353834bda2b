#!/usr/bin/env bash
# The window's start-up: wall time from launch until its window is mapped under Xvfb, and peak
# resident memory, beside two minimal Qt 6 dialog programs: a bare one that draws no text (so
# loads no fonts), and one with a label and a button. Prints medians over several runs.
# Usage: scripts/startup.sh [runs]   (default 10)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
scripts/build-bench.sh screenshot

. scripts/xvfb.sh
start_xvfb 1024x768 190
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work

measure() {  # name program title
  local name=$1 program=$2 title=$3 times=() rss=()
  for _ in $(seq "$runs"); do
    local start end pid
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/rss" "$program" 2>/dev/null &
    pid=$!
    # Polled here: xdotool's own --sync waits half a second between looks. A window that never
    # shows ends the measurement rather than hold it up.
    until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
      if [ $(($(date +%s%N) - start)) -gt 20000000000 ]; then
        echo "$name: no window after 20 s" >&2
        pkill -TERM -P "$pid" || true
        exit 1
      fi
      sleep 0.002
    done
    end=$(date +%s%N)
    sleep 0.3  # let it settle before its memory is read at exit
    pkill -TERM -P "$pid" || true
    wait "$pid" 2>/dev/null || true
    times+=($(((end - start) / 1000000)))
    rss+=($(tail -n 1 "$work/rss"))
  done
  local t m
  t=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  m=$(printf '%s\n' "${rss[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  echo "$name $t $m"
}

{
  measure window build-bench/ui/veilbox-keydata-swapper 'Veilbox Key Data Swapper'
  measure bare build-bench/bench/minimal_qt_dialog '^Minimal Qt dialog$'
  measure text build-bench/bench/minimal_qt_text_dialog '^Minimal Qt text dialog$'
} | awk '{ t[$1] = $2; m[$1] = $3; printf "%-6s median %4d ms to the mapped window, peak RSS %6d KiB\n", $1, $2, $3 }
  END {
    printf "window / bare Qt dialog (no text):      start-up %.2fx, memory %.2fx\n", t["window"] / t["bare"], m["window"] / m["bare"]
    printf "window / Qt dialog with label, button:  start-up %.2fx, memory %.2fx\n", t["window"] / t["text"], m["window"] / m["text"]
  }'
