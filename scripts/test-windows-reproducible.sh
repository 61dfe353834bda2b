#!/usr/bin/env bash
# Builds the Windows zip and setup program twice from this source, in two build folders, under two
# umasks (022 and 077), the second with the clock 77 hours on (faketime, the files' own times left
# as they are), and requires them to be the same byte for byte: unsigned, and signed with one
# throwaway key (with no timestamp server, whose answer differs each time). SOURCE_DATE_EPOCH, the
# time the packages' files and signatures carry, is the last commit's unless it is given.
# Usage: scripts/test-windows-reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows
jobs=${VEILBOX_JOBS:-$(nproc)}
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Veilbox test signing" \
  -addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
export VEILBOX_SIGN_CERT=$work/cert.pem VEILBOX_SIGN_KEY=$work/key.pem

# Usage: build FOLDER UMASK [COMMAND PREFIX...]
build() {
  local folder=$1 mask=$2
  shift 2
  (
    umask "$mask"
    "$@" cmake --preset windows -B "$folder" -DVEILBOX_BUILD_TESTS=OFF >"$folder.log" 2>&1
    "$@" cmake --build "$folder" --parallel "$jobs" >>"$folder.log" 2>&1
    (cd "$folder" && "$@" cpack >>"$folder.log" 2>&1)
    "$@" scripts/sign-windows.sh "$folder" "$folder/signed" >>"$folder.log" 2>&1
  ) || {
    tail -30 "$folder.log" >&2
    exit 1
  }
}
build "$work/first" 022
build "$work/second-folder" 077 env NO_FAKE_STAT=1 faketime -f +77h

status=0
for package in .zip -setup.exe; do
  for kind in "" signed/; do
    first=$(ls "$work/first/$kind"*"$package")
    second=$work/second-folder/$kind$(basename "$first")
    if cmp "$first" "$second"; then
      echo "the same: ${kind}$(basename "$first") ($(sha256sum <"$first" | cut -c1-16))"
    else
      status=1
    fi
  done
done
[ "$status" = 0 ] || echo "the Windows packages differ between two builds of one source" >&2
exit "$status"
