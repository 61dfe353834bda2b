#!/usr/bin/env bash
# Runs a Windows program under wine for the tests (the build's emulator): a prefix of the build's
# own and our wine environment (scripts/lib/wine.sh). The session is started once, detached from
# the caller's output, under a lock, so that parallel tests share it and none waits on wine's own
# processes.
# Usage: scripts/wine-run.sh PROGRAM.exe [ARGS...]   (WINEPREFIX may be set; else build-windows/wine)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/build-windows/wine}
. "$here/scripts/lib/wine.sh"
export LC_ALL=C.UTF-8
mkdir -p "$WINEPREFIX"
(
  flock 9
  # Status 0: no server ran for this prefix, and a persistent one has just been started; its
  # session processes are then started here, with no ties to the caller's output.
  if "$wineserver" -p </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"
exec "$wine" "$@"
