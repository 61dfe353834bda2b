#!/usr/bin/env bash
# Times `veilbox-keydata swap` against the by-hand way of swapping the key blocks with dd and
# temporary files, on the same volume, over several runs with hyperfine; prints the medians and
# their ratio. Both flush to the disk as they write.
# Usage: scripts/compare-dd.sh [runs]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-30}
scripts/build-bench.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
volume=$work/volume.bxf
head -c 1048576 /dev/urandom >"$volume"
tool="$PWD/build-bench/cli/veilbox-keydata swap $volume"
by_hand="dd if=$volume of=$work/a bs=1056 count=1 status=none && \
dd if=$volume of=$work/b bs=1056 count=1 iflag=skip_bytes skip=6144 status=none && \
dd if=$work/b of=$volume bs=1056 conv=notrunc,fdatasync status=none && \
dd if=$work/a of=$volume bs=1056 oflag=seek_bytes seek=6144 conv=notrunc,fdatasync status=none && \
rm -f $work/a $work/b"

hyperfine --warmup 3 --runs "$runs" --export-csv "$work/times.csv" \
  -n veilbox-keydata "$tool" -n dd-by-hand "$by_hand"
awk -F, 'NR > 1 { median[$1] = $4 }
  END {
    printf "median: veilbox-keydata %.2f ms, dd by hand %.2f ms; dd takes %.2fx as long\n",
      median["veilbox-keydata"] * 1000, median["dd-by-hand"] * 1000,
      median["dd-by-hand"] / median["veilbox-keydata"]
  }' "$work/times.csv"
