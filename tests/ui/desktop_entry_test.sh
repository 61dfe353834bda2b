#!/usr/bin/env bash
# The desktop entry and the volume file type as a desktop meets them, installed in a private data
# folder: a *.bxf file is a Veilbox volume, the window is the application for it, and opening a
# volume through the entry (GLib's launcher, as file managers use it) starts the window with that
# one path, which it keeps open waiting for Modify.
# Usage: desktop_entry_test.sh DESKTOP-ENTRY MIME-XML PROGRAM
set -euo pipefail
entry=$1 mime=$2 program=$(readlink -f "$3")
work=$(mktemp -d)
launched=""
trap '[ -z "$launched" ] || kill "$launched" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

mkdir -p "$work/data/applications" "$work/data/mime/packages" "$work/home" "$work/bin"
chmod 700 "$work/home"
cp "$entry" "$work/data/applications/"
cp "$mime" "$work/data/mime/packages/org.veilbox.KeyDataSwapper.xml"
export XDG_DATA_DIRS=$work/data XDG_DATA_HOME=$work/home XDG_CONFIG_HOME=$work/home \
  XDG_CONFIG_DIRS=$work/none XDG_RUNTIME_DIR=$work/home PATH=$work/bin:/usr/bin:/bin \
  LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
update-mime-database "$work/data/mime"
update-desktop-database "$work/data/applications"
ln -s "$program" "$work/bin/veilbox-keydata-swapper"
volume="$work/my volume.bxf"  # a blank in the name: still one argument
head -c 7200 /dev/urandom >"$volume"
cp "$volume" "$work/before"

type=$(gio info -a standard::content-type "$volume" | sed -n 's/^ *standard::content-type: //p')
[ "$type" = application/x-veilbox-volume ] || fail "a .bxf file is of type '$type'"
# GLib answers from the caches just written, and under load its first answer has named no
# application where the next one named the window: asked again until it does, for up to 20 s.
default=
for _ in $(seq 200); do
  default=$(gio mime application/x-veilbox-volume 2>&1 || true)
  grep -q "^Default application.*: org.veilbox.KeyDataSwapper.desktop$" <<<"$default" && break
  sleep 0.1
done
grep -q "^Default application.*: org.veilbox.KeyDataSwapper.desktop$" <<<"$default" ||
  fail "the window is not the application for volumes after 20 s: $default"

# A launcher that follows the desktop entry format passes a file only for a field code (GLib's
# appends it anyway), and %f passes one local path: what the window takes.
grep -qE '^Exec=[^%]* %f$' "$entry" || fail "the entry's Exec line does not end in one %f"
gio launch "$work/data/applications/org.veilbox.KeyDataSwapper.desktop" "$volume"
# The program started from the entry, and its arguments.
for _ in $(seq 100); do
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/exe" 2>/dev/null)" = "$program" ] || continue
    tr '\0' '\n' <"$process/cmdline" 2>/dev/null | grep -qF "$work" || continue
    launched=${process#/proc/}
  done
  [ -n "$launched" ] && break
  sleep 0.1
done
[ -n "$launched" ] || fail "opening the volume through the entry started no window"
mapfile -d '' arguments <"/proc/$launched/cmdline"
[ "${#arguments[@]}" -eq 2 ] && [ "${arguments[1]}" = "$volume" ] ||
  fail "the window got $(printf "'%s' " "${arguments[@]}")"
sleep 1
kill -0 "$launched" 2>/dev/null || fail "the window did not stay open"
cmp -s "$volume" "$work/before" || fail "the volume changed before Modify"
echo "the entry opens $volume in the window"
