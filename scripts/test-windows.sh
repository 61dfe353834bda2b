#!/usr/bin/env bash
# Builds the core, the command-line tool, the Windows window and their tests for Windows with
# Debian's MinGW-w64 cross compiler, runs the tests under wine through CTest (the window's on a
# virtual X display), makes the Windows zip and setup program, checks what they hold, and tests
# the setup program under wine (scripts/test-windows-setup.sh).
# Usage: scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows

build_dir=build-windows
# VEILBOX_JOBS caps the parallel build and test jobs on a shared machine.
jobs=${VEILBOX_JOBS:-$(nproc)}
# The tree is the windows preset of CMakePresets.json.
cmake --preset windows
cmake --build --preset windows --parallel "$jobs"

# The host's headers reach the build as CLI11's and nlohmann-json's own folders and nothing else:
# a glibc header in a Windows object would be a silent mix of two C libraries.
host_headers=$(find "$build_dir" -name '*.obj.d' -exec cat {} + | tr ' ' '\n' |
  grep '^/usr/include/' | grep -v '^/usr/include/\(CLI\|nlohmann\)/' | sort -u || true)
if [ -n "$host_headers" ]; then
  echo "host headers in the Windows build:" >&2
  echo "$host_headers" >&2
  exit 1
fi

# The wine session starts with the display set, so that the window can open on it.
export WINEPREFIX=$PWD/$build_dir/wine
. scripts/lib/wine.sh
. scripts/lib/xvfb.sh
start_xvfb 1024x768 300
trap '"$wineserver" -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
"$wineserver" -k 2>/dev/null || true  # a session left without the display
# A prefix that wine creates or updates is booted whole before the first test: a test started
# while wine still sets it up may never run.
"$wine" wineboot -u >/dev/null 2>&1
"$wineserver" -w
ctest --preset windows --parallel "$jobs"
# The tests' folders are gone with them, those with paths past MAX_PATH too (the first folder a
# test makes releases what killed tests left before: tests/support/Leftovers.hpp).
left=$(find "$WINEPREFIX/drive_c/users" -maxdepth 4 -path '*/Temp/vbtest-*' | sed -n 1,5p)  # sed reads all: no SIGPIPE
if [ -n "$left" ]; then
  echo "the Windows tests left their folders behind:" >&2
  echo "$left" >&2
  exit 1
fi

rm -f "$build_dir"/*.zip "$build_dir"/*-setup.exe
(cd "$build_dir" && cpack)
zip=$(ls "$build_dir"/*.zip)
contents=$(cmake -E tar tf "$zip")
for file in veilbox-keydata-swapper.exe veilbox-keydata.exe README.TXT LICENSE.txt; do
  if ! grep -q "/$file\$" <<<"$contents"; then
    echo "missing from $zip: $file" >&2
    exit 1
  fi
done
# The shipped programs are stripped and name their debug files, which stay in the build folder.
unpacked=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$unpacked"' EXIT
(cd "$unpacked" && cmake -E tar xf "$OLDPWD/$zip")
for program in "$unpacked"/*/*.exe; do
  sections=$(x86_64-w64-mingw32-objdump -h "$program")
  if grep -q '\.debug_' <<<"$sections" || ! grep -q '\.gnu_debuglink' <<<"$sections"; then
    echo "not stripped with a debug link: $(basename "$program")" >&2
    exit 1
  fi
done
for text in README.TXT LICENSE.txt; do
  if grep -qv $'\r$' "$unpacked"/*/"$text"; then
    echo "$text in $zip has a line without a Windows line end" >&2
    exit 1
  fi
done
echo "$zip: both programs stripped, README.TXT and LICENSE.txt"

scripts/test-windows-setup.sh "$build_dir"
