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
cmake --preset release >/dev/null
cmake --build --preset release --parallel "${VEILBOX_JOBS:-$(nproc)}" --target veilbox-keydata-swapper
exec build-release/ui/veilbox-keydata-swapper
