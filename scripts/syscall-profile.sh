#!/usr/bin/env bash
# Traces one `veilbox-keydata swap` run with strace and checks that every read and write of the
# volume is 1056 bytes at offset 0 or 6144, and that nothing else of the volume is read, written
# or mapped. Prints the count of each system call the run made.
# Usage: scripts/syscall-profile.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-bench.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
volume=$work/volume.bxf
head -c 65536 /dev/urandom >"$volume"
strace -qq -s 0 -o "$work/trace" build-bench/cli/veilbox-keydata swap "$volume"

awk -v volume="$volume" -v counts="$work/counts" '
  { name = $0; sub(/\(.*/, "", name); count[name]++ }
  index($0, "\"" volume "\"") && /^openat/ { fd = $NF; opens++; next }
  fd != "" && $0 ~ "^close\\(" fd "\\)" { fd = ""; next }
  fd != "" && $0 ~ "^[a-z0-9_]+\\(" fd "," {
    call = $0; sub(/\(.*/, "", call)
    if (call ~ /^(pread64|pwrite64)$/) {
      n = split($0, parts, ", "); offset = parts[n]; sub(/\).*/, "", offset); length_ = parts[n - 1]
      result = $NF
      if (length_ != 1056 || result != 1056 || (offset != 0 && offset != 6144)) {
        print "unexpected transfer: " $0; bad++
      }
      transfers[call]++
    } else if (call ~ /read|write|mmap|sendfile|splice|copy_file_range|truncate|fallocate/) {
      print "volume touched outside the key blocks: " $0; bad++
    }
  }
  END {
    printf "volume: %d opens, %d positioned reads, %d positioned writes, each 1056 bytes at 0 or 6144\n",
      opens, transfers["pread64"], transfers["pwrite64"]
    for (c in count) printf "  %-20s %d\n", c, count[c] > counts
    if (bad || opens != 1 || transfers["pread64"] != 2 || transfers["pwrite64"] != 2) exit 1
  }' "$work/trace"
echo "system calls of the whole run (the C library's start-up included):"
sort "$work/counts"
