#!/usr/bin/env bash
# Runs one command of the real programs under strace on a fresh volume and holds its trace to
# the volume's profile (syscall_profile_check). The words VOLUME, DATA and BACKUP in the command
# stand for a 64 KiB volume, a 4 KiB data file and a backup's name (not made) in a new folder;
# RESTORE for a backup of the volume whose two key blocks are other bytes.
# With --inject, strace fakes a result (a flush, a lock, a transfer) and the check must then
# fail with a breach matching --expect.
# Usage: RunTraced.sh CHECKER [--allow-head-read] [--second-block-only] [--inject FAULT --expect REGEX]
#        -- COMMAND...
set -euo pipefail
checker=$1
shift
check_options=()
inject=()
expect=""
while [ "$1" != "--" ]; do
  case "$1" in
    --allow-head-read | --allow-between-read | --second-block-only) check_options+=("$1") ;;
    --inject) inject=(-e "inject=$2"); shift ;;
    --expect) expect=$2; shift ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
shift

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
work=$(cd "$work" && pwd -P)  # the trace names files with their links resolved
volume=$work/volume.bxf
head -c 65536 /dev/urandom >"$volume"
cp "$volume" "$work/before"
head -c 4096 /dev/urandom >"$work/data.bin"
# The volume's head with both key blocks replaced, as a backup taken before they changed.
# (tail reads all that head writes: no SIGPIPE for pipefail to see.)
{ head -c 1056 /dev/urandom; head -c 6144 "$volume" | tail -c 5088; head -c 1056 /dev/urandom; } \
  >"$work/restore.keys"
command=()
backup_asked=0
for word in "$@"; do
  case "$word" in
    VOLUME) command+=("$volume") ;;
    DATA) command+=("$work/data.bin") ;;
    BACKUP) command+=("$work/volume.keys"); backup_asked=1 ;;
    RESTORE) command+=("$work/restore.keys") ;;
    *) command+=("$word") ;;
  esac
done

status=0
# LeakSanitizer cannot run under ptrace; a sanitized build's other tests look for leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
"${STRACE:-strace}" -f -y -qq -s 0 "${inject[@]}" -o "$work/trace" -- "${command[@]}" || status=$?
verdict=0
"$checker" "${check_options[@]}" "$volume" "$work/trace" >"$work/verdict" || verdict=$?
cat "$work/verdict"

if [ -n "$expect" ]; then
  if [ "$verdict" -ne 1 ] || ! grep -Eq "^BREACH .*($expect)" "$work/verdict"; then
    echo "the check should have found a breach matching '$expect'" >&2
    exit 1
  fi
  exit 0
fi
[ "$status" -eq 0 ] || { echo "the command failed with status $status" >&2; exit 1; }
[ "$verdict" -eq 0 ] || exit 1
# Whatever the command, the bytes outside the key blocks and the length are as they were.
if [ "$(stat -c %s "$volume")" -ne 65536 ] || ! cmp -s -i 1056 -n 5088 "$work/before" "$volume" ||
   ! cmp -s -i 7200 "$work/before" "$volume"; then
  echo "the volume changed outside its key blocks" >&2
  exit 1
fi
if [ -e "$volume.kdjournal" ]; then
  echo "the journal was left behind" >&2
  exit 1
fi
if [ "$backup_asked" -eq 1 ] && { [ "$(stat -c %s "$work/volume.keys" 2>/dev/null)" != 7200 ] ||
   ! cmp -s -n 7200 "$work/before" "$work/volume.keys"; }; then
  echo "the backup does not hold the volume's first 7200 bytes as they were" >&2
  exit 1
fi
