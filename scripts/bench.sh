#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them: each action on a 7200-byte and a sparse 64 GiB
# volume, beside the baseline of the bare system calls a swap needs, with the ratios at the end.
# Usage: scripts/bench.sh [benchmark options, e.g. --benchmark_repetitions=5]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-bench.sh
build-bench/bench/keyblock_bench --benchmark_min_time=1 "$@"
