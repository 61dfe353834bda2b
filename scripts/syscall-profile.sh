#!/usr/bin/env bash
# Traces one `veilbox-keydata swap` run with strace, holds it to the volume's profile (every read
# and write of the volume one 1056-byte key block at offset 0 or 6144, written inside the run and
# flushed; tests/profile/VolumeProfile.hpp says it all) and prints the count of each system call
# the run made. Then runs the profile's tests (the CTest label profile: the other commands, the
# window's swap, and faked flushes, locks and transfers that must fail the check).
# Usage: scripts/syscall-profile.sh   (VEILBOX_JOBS: build jobs, default one per core)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build test
cmake --preset default >/dev/null
cmake --build --preset default --parallel "${VEILBOX_JOBS:-$(nproc)}" \
  --target veilbox-keydata syscall_profile_check profile_window_driver >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
work=$(cd "$work" && pwd -P)
head -c 65536 /dev/urandom >"$work/volume.bxf"
strace -f -y -qq -s 0 -o "$work/trace" build/cli/veilbox-keydata swap "$work/volume.bxf"
build/tests/profile/syscall_profile_check --counts "$work/volume.bxf" "$work/trace"
ctest --preset default -L profile
