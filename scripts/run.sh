#!/usr/bin/env bash
# Installs what the program needs, builds it, and opens its window.
# Usage: scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: the Veilbox Key Data Swapper opens a window, so run this from a desktop" >&2
  echo "session (or over 'ssh -X')." >&2
  exit 1
fi

scripts/install-deps.sh build run
build_dir=build-run
cmake -S . -B "$build_dir" -DVEILBOX_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target veilbox-keydata-swapper
exec "$build_dir/ui/veilbox-keydata-swapper"
