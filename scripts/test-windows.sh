#!/usr/bin/env bash
# Builds the core, the command-line tool and their tests for Windows with Debian's MinGW-w64 cross
# compiler, and runs the tests under wine, through CTest.
# Usage: scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows

build_dir=build-windows
# The header-only libraries the build uses, copied out of /usr/include: adding /usr/include
# itself to the search path would pull in glibc's headers.
third_party=$build_dir/third-party/include
mkdir -p "$third_party"
cp -r /usr/include/CLI /usr/include/nlohmann "$third_party/"

cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEILBOX_WARNINGS_AS_ERRORS=ON \
  -DVEILBOX_THIRD_PARTY_INCLUDE="$PWD/$third_party"
cmake --build "$build_dir" --parallel "$(nproc)"
export WINEPREFIX=$PWD/$build_dir/wine
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true' EXIT
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 120
