#!/usr/bin/env bash
# Builds the core, the command-line tool, the Windows window and their tests for Windows with
# Debian's MinGW-w64 cross compiler, runs the tests under wine through CTest (the window's on a
# virtual X display), and makes the Windows zip.
# Usage: scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows

build_dir=build-windows
# VEILBOX_JOBS caps the parallel build and test jobs on a shared machine.
jobs=${VEILBOX_JOBS:-$(nproc)}
# The header-only libraries the build uses, copied out of /usr/include: adding /usr/include
# itself to the search path would pull in glibc's headers.
third_party=$build_dir/third-party/include
mkdir -p "$third_party"
cp -r /usr/include/CLI /usr/include/nlohmann "$third_party/"

cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEILBOX_WARNINGS_AS_ERRORS=ON \
  -DVEILBOX_THIRD_PARTY_INCLUDE="$PWD/$third_party"
cmake --build "$build_dir" --parallel "$jobs"

# The wine session starts with the display set, so that the window can open on it.
export WINEPREFIX=$PWD/$build_dir/wine
. scripts/xvfb.sh
start_xvfb 1024x768 300
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
/usr/lib/wine/wineserver -k 2>/dev/null || true  # a session left without the display
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 120

(cd "$build_dir" && cpack -G ZIP)
zip=$(ls "$build_dir"/*.zip)
contents=$(cmake -E tar tf "$zip")
for file in veilbox-keydata-swapper.exe veilbox-keydata.exe README.TXT LICENSE; do
  if ! grep -q "/$file\$" <<<"$contents"; then
    echo "missing from $zip: $file" >&2
    exit 1
  fi
done
echo "$zip: both programs, README.TXT and LICENSE"
