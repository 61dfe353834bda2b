#!/usr/bin/env bash
# Installs what the build and tests need, builds with warnings as errors, and runs every test.
# Usage: scripts/test.sh [--sanitize]   (--sanitize: a separate build with ASan and UBSan)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
options=(-DVEILBOX_WARNINGS_AS_ERRORS=ON)
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-sanitize
  options+=(-DVEILBOX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  # Any finding ends the test process with an error.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fi

scripts/install-deps.sh build test
cmake -S . -B "$build_dir" "${options[@]}"
cmake --build "$build_dir" --parallel "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"
