#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (the fuzz preset, build-fuzz/), then fuzzes
# the version note reader for a bounded time under AddressSanitizer.
# Usage: scripts/fuzz.sh [seconds]   (default 60; VEILBOX_JOBS: build jobs, default one per core)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

scripts/install-deps.sh build fuzz
cmake --preset fuzz
cmake --build --preset fuzz --parallel "${VEILBOX_JOBS:-$(nproc)}"

build_dir=build-fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$build_dir/tests/fuzz/fuzz_seed" "$corpus/"
"$build_dir/tests/fuzz/version_note_fuzzer" -max_total_time="$seconds" -max_len=65536 \
  -rss_limit_mb=2048 -print_final_stats=1 "$corpus"
