#!/usr/bin/env bash
# Installs the Windows setup program under wine as a user would, silently, into a fresh prefix;
# runs both programs from the installed folder (the command-line tool swaps a volume and swaps it
# back; the window opens and closes); uninstalls it and checks that no file and no registry key of
# ours is left. Then once more for the current user alone, with the folder put on PATH. Needs an X
# display for the window (scripts/test-windows.sh starts one).
# Usage: scripts/test-windows-setup.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "$1" && pwd)
setup=$(ls "$build_dir"/veilbox-keydata-swapper-*-setup.exe)
version=$(sed -n 's/^project(VeilboxKeyDataSwapper VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

export WINEPREFIX=$build_dir/wine-setup
export WINEDEBUG=-all
# No crash debugger, no .NET or HTML engine to install, and no menu entries and icons on the host
# for the Start-menu shortcuts.
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d;winemenubuilder.exe=d"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
"$wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
work=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
"$wine" wineboot -u >/dev/null 2>&1
"$wineserver" -w

fail() {
  echo "setup program: $*" >&2
  exit 1
}
# A Linux path as the Windows programs see it: through drive Z:.
windows_path() { echo "Z:${1//\//\\}"; }
# The prefix's C: folder for a Windows path, and the registry as wine has saved it.
unix_path() { local p=${1#C:\\}; echo "$WINEPREFIX/drive_c/${p//\\//}"; }
registry() { "$wineserver" -w; cat "$WINEPREFIX"/*.reg; }
user_path() {
  "$wine" reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *Path *REG_[A-Z_]* *//p'
}

# Swaps the key blocks of a volume with the installed tool, checks each byte, swaps them back.
check_cli() {
  local cli=$1
  head -c 9000 /dev/urandom >"$work/volume.bxf"
  cp "$work/volume.bxf" "$work/original.bxf"
  "$wine" "$cli" swap "$(windows_path "$work/volume.bxf")" >"$work/out" 2>&1 ||
    fail "the installed tool's swap failed: $(cat "$work/out")"
  cmp -s <(head -c 1056 "$work/volume.bxf") <(tail -c +6145 "$work/original.bxf" | head -c 1056) &&
    cmp -s <(tail -c +6145 "$work/volume.bxf" | head -c 1056) <(head -c 1056 "$work/original.bxf") &&
    cmp -s <(tail -c +1057 "$work/volume.bxf" | head -c 5088) <(tail -c +1057 "$work/original.bxf" | head -c 5088) &&
    cmp -s <(tail -c +7201 "$work/volume.bxf") <(tail -c +7201 "$work/original.bxf") ||
    fail "the installed tool did not swap exactly the two key blocks"
  "$wine" "$cli" swap "$(windows_path "$work/volume.bxf")" >"$work/out" 2>&1 ||
    fail "the installed tool's second swap failed: $(cat "$work/out")"
  cmp -s "$work/volume.bxf" "$work/original.bxf" || fail "a second swap did not give the volume back"
}

# Installs silently with ARGS, checks the files in FOLDER, the shortcut and the entry.
# Usage: install_checked START_MENU_FOLDER FOLDER ARGS...
install_checked() {
  local start_menu=$1 folder=$2
  shift 2
  "$wine" "$setup" /S "$@" || fail "the silent install failed ($*)"
  local installed
  installed=$(unix_path "$folder")
  for file in veilbox-keydata-swapper.exe veilbox-keydata.exe README.TXT LICENSE.txt Uninstall.exe; do
    [ -f "$installed/$file" ] || fail "not installed: $folder\\$file"
  done
  [ -f "$(unix_path "$start_menu")/Veilbox Key Data Swapper.lnk" ] || fail "no Start-menu shortcut"

  # The installed programs' entry, in the 64-bit view of the registry.
  local entry
  entry=$(registry | tr -d '\r' |
    sed -n '/^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\VeilboxKeyDataSwapper\]/,/^$/p')
  [ -n "$entry" ] || fail "no uninstall entry in the 64-bit view ($*)"
  grep -q "^\"DisplayVersion\"=\"$version\"" <<<"$entry" || fail "the entry's version is not $version"
  grep -q '^"Publisher"="The Veilbox Key Data Swapper developers"' <<<"$entry" || fail "no publisher"
  grep -q '^"DisplayIcon"=".*veilbox-keydata-swapper.exe,0"' <<<"$entry" || fail "no icon"

  check_cli "$folder\\veilbox-keydata.exe"
  "$wine" "$(windows_path "$build_dir/tests/support/open_window.exe")" \
    "$folder\\veilbox-keydata-swapper.exe" "Veilbox Key Data Swapper" ||
    fail "the installed window did not open and close"
}

# Uninstalls silently from FOLDER and checks that nothing of ours is left.
remove_checked() {
  local folder=$1 installed
  installed=$(unix_path "$folder")
  # The uninstaller copies itself away and returns at once: its copy removes the files.
  "$wine" "$folder\\Uninstall.exe" /S || fail "the silent uninstall failed"
  for _ in $(seq 100); do [ -e "$installed" ] || break; sleep 0.1; done
  [ ! -e "$installed" ] || fail "left behind: $(find "$installed" | head -5)"
  "$wineserver" -w
  local left
  left=$(find "$WINEPREFIX/drive_c" -iname '*veilbox*')
  [ -z "$left" ] || fail "left behind: $left"
  ! registry | grep -qi 'veilbox' || fail "registry keys left: $(registry | grep -i veilbox)"
}

start=$SECONDS
# For the machine, into a folder of the user's choice, asked to put it on a PATH too long for
# the setup program to change whole: PATH stays as it was.
system_environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
machine_path() {
  "$wine" reg query "$system_environment" /v Path 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *Path *REG_[A-Z_]* *//p'
}
long_path="$(machine_path);C:\\$(printf 'p%.0s' $(seq 1100))"
"$wine" reg add "$system_environment" /v Path /t REG_EXPAND_SZ /d "$long_path" /f >/dev/null
# (wine quotes an argument with a blank, and NSIS takes /D= unquoted alone.)
folder='C:\Apps\Veilbox-Keys'
install_checked 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs' "$folder" /AllUsers /AddToPath \
  "/D=$folder"
[ "$(machine_path)" = "$long_path" ] || fail "a PATH too long to change was changed"
remove_checked "$folder"
[ "$(machine_path)" = "$long_path" ] || fail "the uninstall changed a PATH it had not changed"

# For the current user, into the default folder, with it put on PATH and taken off again.
"$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\Tools' /f >/dev/null
user=$("$wine" cmd /c echo %USERNAME% | tr -d '\r')
folder="C:\\users\\$user\\AppData\\Local\\Programs\\Veilbox Key Data Swapper"
install_checked "C:\\users\\$user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs" \
  "$folder" /CurrentUser /AddToPath
[ "$(user_path)" = "C:\\Tools;$folder" ] || fail "the user's PATH is \"$(user_path)\""
remove_checked "$folder"
[ "$(user_path)" = 'C:\Tools' ] || fail "after the uninstall the user's PATH is \"$(user_path)\""

echo "setup program: installed, ran and uninstalled cleanly, for the machine and for the user ($((SECONDS - start)) s)"
