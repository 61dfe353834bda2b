#!/usr/bin/env bash
# The performance measurements, one subcommand each; each builds what it needs (the bench preset,
# Release, in build-bench/; the syscall profile the default preset) and prints its own figures.
# docs/performance.md gives what they measure and the current figures.
#
#   bench [OPTIONS]          each action on a 7200-byte and a sparse 64 GiB volume, beside the
#                            baseline of the bare system calls a swap needs, with the ratios at the
#                            end (Google Benchmark; OPTIONS go to it, e.g. --benchmark_repetitions=5)
#   cli-startup [RUNS]       a whole `veilbox-keydata swap`, start-up included, against the floor
#                            (default 60 interleaved runs)
#   compare-dd [RUNS]        `veilbox-keydata swap` against swapping the blocks by hand with dd
#                            (hyperfine, default 30 runs)
#   window-startup [--instructions] [RUNS]
#                            the window's start-up and peak memory under Xvfb against two minimal
#                            Qt 6 dialogs, interleaved (default 10 runs); or the instructions each
#                            executes until it is mapped (callgrind)
#   syscall-profile          one `veilbox-keydata swap` under strace, held to the volume's profile,
#                            then the profile's tests
#   build [PURPOSE...]       only build build-bench/ (extra purposes go to install-deps.sh)
#
# Usage: scripts/perf.sh SUBCOMMAND [ARGS...]   (VEILBOX_JOBS: build jobs, default one per core)
set -euo pipefail
cd "$(dirname "$0")/.."
# build_bench [PURPOSE...] installs what they need (and the
# extra install-deps.sh purposes named) and builds build-bench/, the bench preset: Release, no
# tests. VEILBOX_JOBS sets how many jobs run at once (default: one per core).
build_bench() {
  scripts/install-deps.sh build bench "$@"
  cmake --preset bench >/dev/null
  cmake --build --preset bench --parallel "${VEILBOX_JOBS:-$(nproc)}" >/dev/null
}

# Each action against the baseline, Google Benchmark.
perf_bench() {
  build_bench
  build-bench/bench/keyblock_bench --benchmark_min_time=1 "$@"
}

# The command-line tool's whole run, start-up included: `veilbox-keydata swap` against a program
# linked as the tool is that makes only the system calls of a journaled swap (the floor,
# bench/SwapFloor.hpp), interleaved, medians and their ratio.
perf_cli_startup() {
  local runs=${1:-60}
  build_bench
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  head -c 65536 /dev/urandom >"$work/floor.bxf"
  cp "$work/floor.bxf" "$work/cli.bxf"
  build-bench/bench/startup_timer "$runs" \
    floor build-bench/bench/swap_floor "$work/floor.bxf" -- \
    veilbox-keydata build-bench/cli/veilbox-keydata swap "$work/cli.bxf"
}

# `veilbox-keydata swap` against the by-hand way of swapping the key blocks with dd and temporary
# files, on the same volume, with hyperfine; the medians and their ratio. Both flush to the disk
# as they write.
perf_compare_dd() {
  local runs=${1:-30}
  build_bench
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  local volume=$work/volume.bxf
  head -c 1048576 /dev/urandom >"$volume"
  local tool="$PWD/build-bench/cli/veilbox-keydata swap $volume"
  local by_hand="dd if=$volume of=$work/a bs=1056 count=1 status=none && \
dd if=$volume of=$work/b bs=1056 count=1 iflag=skip_bytes skip=6144 status=none && \
dd if=$work/b of=$volume bs=1056 conv=notrunc,fdatasync status=none && \
dd if=$work/a of=$volume bs=1056 oflag=seek_bytes seek=6144 conv=notrunc,fdatasync status=none && \
rm -f $work/a $work/b"

  hyperfine --warmup 3 --runs "$runs" --export-csv "$work/times.csv" \
    -n veilbox-keydata "$tool" -n dd-by-hand "$by_hand"
  awk -F, 'NR > 1 { median[$1] = $4 }
    END {
      printf "median: veilbox-keydata %.2f ms, dd by hand %.2f ms; dd takes %.2fx as long\n",
        median["veilbox-keydata"] * 1000, median["dd-by-hand"] * 1000,
        median["dd-by-hand"] / median["veilbox-keydata"]
    }' "$work/times.csv"
}

# The window's start-up: wall time from launch until its window is mapped under Xvfb, and peak
# resident memory, beside two minimal Qt 6 dialog programs: a bare one that draws no text (so
# loads no fonts), and one with a label and a button. The three take turns, run after run, so
# that a machine busy with something else slows each alike; medians over the runs. With
# --instructions, the instructions each executes until its window is mapped instead (callgrind,
# one run each), which another load on the machine does not change.
perf_window_startup() {
  local instructions=
  if [ "${1:-}" = --instructions ]; then
    instructions=1
    shift
  fi
  runs=${1:-10}
  build_bench screenshot
  work=$(mktemp -d)
  # A display Xvfb itself finds free (its lock files make the choice safe): on a machine shared
  # with other X servers, one picked at random could be another's, and vanish with it.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=:$(head -n 1 "$work/display")
  export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
  local names=(window bare text)
  local programs=(build-bench/ui/veilbox-keydata-swapper build-bench/bench/minimal_qt_dialog
    build-bench/bench/minimal_qt_text_dialog)
  local titles=('Veilbox Key Data Swapper' '^Minimal Qt dialog$' '^Minimal Qt text dialog$')
  if [ -n "$instructions" ]; then
    for i in 0 1 2; do
      count_instructions "${names[i]}" "${programs[i]}" "${titles[i]}"
    done | awk '{ n[$1] = $2; printf "%-6s %6.1f million instructions to the mapped window\n", $1, $2 / 1e6 }
      END {
        printf "window / bare Qt dialog (no text):      instructions %.2fx\n", n["window"] / n["bare"]
        printf "window / Qt dialog with label, button:  instructions %.2fx\n", n["window"] / n["text"]
      }'
    return
  fi
  for _ in $(seq "$runs"); do
    for i in 0 1 2; do
      measure_window "${names[i]}" "${programs[i]}" "${titles[i]}"
    done
  done
  for name in "${names[@]}"; do
    echo "$name $(median "$work/$name.ms") $(median "$work/$name.kib")"
  done | awk -v runs="$runs" '{ t[$1] = $2; m[$1] = $3; printf "%-6s median %4d ms to the mapped window, peak RSS %6d KiB (%d runs)\n", $1, $2, $3, runs }
    END {
      printf "window / bare Qt dialog (no text):      start-up %.2fx, memory %.2fx\n", t["window"] / t["bare"], m["window"] / m["bare"]
      printf "window / Qt dialog with label, button:  start-up %.2fx, memory %.2fx\n", t["window"] / t["text"], m["window"] / m["text"]
    }'
}

median() { sort -n "$1" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# Waits until a window titled TITLE (a regular expression) is visible, polling: xdotool's own
# --sync waits half a second between looks. A window that never shows ends the measurement
# rather than hold it up.
await_window() {  # name title start-ns pid
  until xdotool search --onlyvisible --name "$2" >/dev/null 2>&1; do
    if ! kill -0 "$4" 2>/dev/null; then
      echo "$1: ended before its window showed" >&2; cat "$work/$1.err" >&2
      exit 1
    fi
    if [ $(($(date +%s%N) - $3)) -gt 60000000000 ]; then
      echo "$1: no window after 60 s" >&2
      pkill -TERM -P "$4" || true
      exit 1
    fi
    sleep 0.002
  done
}

# Launches PROGRAM once and appends to $work/NAME.ms the milliseconds until its window is
# visible and to $work/NAME.kib its peak resident memory.
measure_window() {  # name program title
  local start end pid
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/rss" "$2" 2>>"$work/$1.err" &
  pid=$!
  await_window "$1" "$3" "$start" "$pid"
  end=$(date +%s%N)
  sleep 0.3  # let it settle before its memory is read at exit
  pkill -TERM -P "$pid" || true
  wait "$pid" 2>/dev/null || true
  echo $(((end - start) / 1000000)) >>"$work/$1.ms"
  tail -n 1 "$work/rss" >>"$work/$1.kib"
}

# Prints "NAME INSTRUCTIONS": those PROGRAM executes under callgrind until its window is
# visible, dumped then (a few more, of the poll's latency, are counted: the same for each).
count_instructions() {  # name program title
  local start pid
  start=$(date +%s%N)
  valgrind --tool=callgrind --callgrind-out-file="$work/$1.%p.cg" "$2" >/dev/null 2>&1 &
  pid=$!
  await_window "$1" "$3" "$start" "$pid"
  callgrind_control --dump "$pid" >/dev/null 2>&1
  until ls "$work/$1.$pid.cg.1" >/dev/null 2>&1; do sleep 0.05; done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$1 $(sed -n 's/^summary: //p' "$work/$1.$pid.cg.1")"
}

# Traces one `veilbox-keydata swap` run with strace, holds it to the volume's profile (every read
# and write of the volume one 1056-byte key block at offset 0 or 6144, written inside the run and
# flushed; tests/profile/VolumeProfile.hpp says it all) and prints the count of each system call
# the run made. Then runs the profile's tests (the CTest label profile: the other commands, the
# window's swap, and faked flushes, locks and transfers that must fail the check).
perf_syscall_profile() {
  scripts/install-deps.sh build test
  cmake --preset default >/dev/null
  cmake --build --preset default --parallel "${VEILBOX_JOBS:-$(nproc)}" \
    --target veilbox-keydata syscall_profile_check profile_window_driver >/dev/null
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  work=$(cd "$work" && pwd -P)
  head -c 65536 /dev/urandom >"$work/volume.bxf"
  strace -f -y -qq -s 0 -o "$work/trace" build/cli/veilbox-keydata swap "$work/volume.bxf"
  build/tests/profile/syscall_profile_check --counts "$work/volume.bxf" "$work/trace"
  ctest --preset default -L profile
}

usage() {
  echo "usage: scripts/perf.sh bench|cli-startup|compare-dd|window-startup|syscall-profile|build [ARGS...]" >&2
  exit 2
}

[ $# -ge 1 ] || usage
command=$1
shift
case "$command" in
  bench) perf_bench "$@" ;;
  cli-startup) perf_cli_startup "$@" ;;
  compare-dd) perf_compare_dd "$@" ;;
  window-startup) perf_window_startup "$@" ;;
  syscall-profile) perf_syscall_profile "$@" ;;
  build) build_bench "$@" ;;
  *) usage ;;
esac
