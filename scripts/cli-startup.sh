#!/usr/bin/env bash
# The command-line tool's whole run, start-up included: `veilbox-keydata swap` against a program
# linked as the tool is that makes only the system calls of a journaled swap (the floor,
# bench/SwapFloor.hpp), interleaved, medians and their ratio.
# Usage: scripts/cli-startup.sh [runs]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-60}
scripts/build-bench.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c 65536 /dev/urandom >"$work/floor.bxf"
cp "$work/floor.bxf" "$work/cli.bxf"
build-bench/bench/startup_timer "$runs" \
  floor build-bench/bench/swap_floor "$work/floor.bxf" -- \
  veilbox-keydata build-bench/cli/veilbox-keydata swap "$work/cli.bxf"
