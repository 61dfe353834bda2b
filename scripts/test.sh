#!/usr/bin/env bash
# Installs what the build and tests need, builds with warnings as errors, and runs every test.
# Usage: scripts/test.sh [--sanitize]   (--sanitize: a separate build with ASan and UBSan)
# Builds and tests through CMakePresets.json (presets default and sanitize); VEILBOX_JOBS sets
# how many jobs run at once (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
[ "${1:-}" = "--sanitize" ] && preset=sanitize
jobs=${VEILBOX_JOBS:-$(nproc)}

scripts/install-deps.sh build test
cmake --preset "$preset"
cmake --build --preset "$preset" --parallel "$jobs"
ctest --preset "$preset" --parallel "$jobs"
