#!/usr/bin/env bash
# Fails when a C or C++ source of the project is not formatted as .clang-format says.
# Usage: scripts/check-format.sh   (clang-format -i on the files it names fixes them)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh format
mapfile -t sources < <(git ls-files '*.cpp' '*.hpp' '*.c')
clang-format --dry-run --Werror "${sources[@]}"
echo "${#sources[@]} sources formatted as .clang-format says"
