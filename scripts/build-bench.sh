#!/usr/bin/env bash
# Installs what the performance scripts need and builds build-bench/ (Release, no tests).
# Usage: scripts/build-bench.sh [extra purposes for install-deps.sh ...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build bench "$@"
cmake -S . -B build-bench -DVEILBOX_BUILD_BENCH=ON -DVEILBOX_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --parallel "$(nproc)" >/dev/null
