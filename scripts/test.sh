#!/usr/bin/env bash
# Installs what the build and tests need, builds with warnings as errors, and runs every test.
# Usage: scripts/test.sh [--sanitize]   (--sanitize: a separate build with ASan and UBSan)
# Builds and tests through CMakePresets.json (presets default and sanitize); VEILBOX_JOBS sets
# how many jobs run at once (default: one per core). Releases first what killed tests left, and
# fails when a test of this run leaves a mount or a loop device attached.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
[ "${1:-}" = "--sanitize" ] && preset=sanitize
jobs=${VEILBOX_JOBS:-$(nproc)}

scripts/install-deps.sh build test
cmake --preset "$preset"
cmake --build --preset "$preset" --parallel "$jobs"
# What killed tests of a run before left (folders, mounts, loop devices) is released first, and
# said; after the tests, a mount or a loop device that one of this run's left fails the run.
leftovers=build
[ "$preset" = default ] || leftovers=build-$preset
leftovers=$leftovers/tests/support/release_test_leftovers
"$leftovers"
status=0
ctest --preset "$preset" --parallel "$jobs" || status=$?
"$leftovers" --check || status=1
exit "$status"
