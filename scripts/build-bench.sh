#!/usr/bin/env bash
# Installs what the performance scripts need and builds build-bench/ (the bench preset: Release,
# no tests). VEILBOX_JOBS sets how many jobs run at once (default: one per core).
# Usage: scripts/build-bench.sh [extra purposes for install-deps.sh ...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build bench "$@"
cmake --preset bench >/dev/null
cmake --build --preset bench --parallel "${VEILBOX_JOBS:-$(nproc)}" >/dev/null
