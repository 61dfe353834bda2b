#!/usr/bin/env bash
# Configures and builds tests/embed, which adds this project with add_subdirectory(), asking for
# our warnings as errors and a build type of its own; then checks that the build type stayed
# the enclosing project's and that the program it built swaps a volume's key blocks.
# Usage: run.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
source=$1 build=$2
rm -rf "$build"
# Its sources outside this project's tree, as an enclosing project's are.
outer=$(mktemp -d)
trap 'rm -rf "$outer"' EXIT
cp "$source/tests/embed/CMakeLists.txt" "$source/tests/embed/main.cpp" "$outer"
cmake -S "$outer" -B "$build" -DVEILBOX_SOURCE_DIR="$source" \
  -DVEILBOX_WARNINGS_AS_ERRORS=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
grep -qx 'CMAKE_BUILD_TYPE:STRING=Debug' "$build/CMakeCache.txt"
cmake --build "$build" --target enclosing_program --parallel 2 >/dev/null
volume=$build/volume.bxf
head -c 7200 /dev/urandom >"$volume"
first=$(head -c 1056 "$volume" | od -An -tx1)
"$build/enclosing_program" "$volume"
test "$(tail -c +6145 "$volume" | head -c 1056 | od -An -tx1)" = "$first"
echo "the enclosing project built with its own settings, and its program swapped the blocks"
