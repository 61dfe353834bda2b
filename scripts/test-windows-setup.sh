#!/usr/bin/env bash
# Signs the Windows packages with a throwaway certificate made here and checks every signature,
# the NSIS plugins' inside the setup program and the uninstaller too; then installs the setup program under wine as a user would, silently, into a fresh prefix, and
# checks what it does with what is installed already: for the machine (runs both programs from
# the installed folder: the command-line tool swaps a volume and swaps it back, the window opens
# and closes), the same version again (a repair), the current user's scope (replaces the
# machine's install), an older version built here (refused, then allowed with /AllowDowngrade),
# the newer one over it (whose uninstall of the older keeps the user's journals), and a silent
# uninstall that has finished when it returns, with no file, no empty journal folder and no
# registry key of ours left. Needs an X display for the window and the question
# (scripts/test-windows.sh starts one).
# Usage: scripts/test-windows-setup.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "$1" && pwd)
version=$(sed -n 's/^project(VeilboxKeyDataSwapper VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
older=1.0.0.10

export WINEPREFIX=$build_dir/wine-setup
. scripts/lib/wine.sh
"$wineserver" -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
work=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT

fail() {
  echo "setup program: $*" >&2
  exit 1
}

# Signed packages, made from the build's CPack configuration into the test's own folder, and an
# unsigned setup program of an older version of the same files (its version is all that differs).
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Veilbox test signing" \
  -addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
VEILBOX_SIGN_CERT=$work/cert.pem VEILBOX_SIGN_KEY=$work/key.pem \
  scripts/sign-windows.sh "$build_dir" "$work/signed" >"$work/sign.log" 2>&1 ||
  fail "signing failed: $(tail -20 "$work/sign.log")"
setup=$(ls "$work"/signed/*-"$version"-*-setup.exe)
zip=$(ls "$work"/signed/*-"$version"-*.zip)
cpack --config "$build_dir/CPackConfig.cmake" -G NSIS -B "$work/older" \
  -D CPACK_PACKAGE_VERSION=$older -D CPACK_PACKAGE_FILE_NAME=older >"$work/older.log" 2>&1 ||
  fail "the older setup program was not made: $(tail -20 "$work/older.log")"
older_setup=$work/older/older-setup.exe

# A self-signed certificate is trusted by no one: verify, given it as the trust anchor, shows that
# the signature is whole, matches the file's bytes and was made with the test's key. A file
# changed after signing must fail.
check_signature() {
  local file=$1 out
  out=$(osslsigncode verify -CAfile "$work/cert.pem" -in "$file" 2>&1) ||
    fail "no valid signature on $(basename "$file"): $out"
  grep -q '^Signature verification: ok' <<<"$out" &&
    grep -q 'Subject: /CN=Veilbox test signing' <<<"$out" &&
    ! grep -q MISMATCH <<<"$out" || fail "$(basename "$file") is not signed whole by the test's key: $out"
  echo "$(basename "$file"): $(grep -m1 '^Calculated message digest' <<<"$out" | tr -s ' '); $(grep '^Signature verification' <<<"$out")"
}
check_signature "$setup"
# The NSIS plugins a setup program or an uninstaller unpacks into $PLUGINSDIR and loads as it
# runs, read out of the program by 7z, which unpacks NSIS's format: each signed, and those the
# script calls among them.
check_plugins() {
  local program=$1 out=$work/plugins-$RANDOM plugin
  shift
  7z x -y -o"$out" "$program" '$PLUGINSDIR/*.dll' >"$work/out" 2>&1 ||
    fail "7z could not read $(basename "$program"): $(cat "$work/out")"
  for plugin in "$@"; do
    [ -f "$out/\$PLUGINSDIR/$plugin" ] || fail "$(basename "$program") holds no $plugin"
  done
  for plugin in "$out"/\$PLUGINSDIR/*.dll; do check_signature "$plugin"; done
}
check_plugins "$setup" System.dll UserInfo.dll nsDialogs.dll
mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip")
for program in "$work"/unzipped/*/*.exe; do check_signature "$program"; done
cp "$setup" "$work/changed.exe"
printf 'X' | dd of="$work/changed.exe" bs=1 seek=4096 conv=notrunc 2>/dev/null
! osslsigncode verify -CAfile "$work/cert.pem" -in "$work/changed.exe" >"$work/out" 2>&1 &&
  grep -q MISMATCH "$work/out" || fail "a setup program changed after signing still verifies"

"$wine" wineboot -u >/dev/null 2>&1
"$wineserver" -w

# A Linux path as the Windows programs see it: through drive Z:.
windows_path() { echo "Z:${1//\//\\}"; }
# The prefix's C: folder for a Windows path, and the registry as wine has saved it.
unix_path() { local p=${1#C:\\}; echo "$WINEPREFIX/drive_c/${p//\\//}"; }
registry() { "$wineserver" -w; cat "$WINEPREFIX"/*.reg; }
user_path() {
  "$wine" reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *Path *REG_[A-Z_]* *//p'
}
# The installed programs' entry in the machine's (system) or the user's (user) registry, in the
# 64-bit view; empty when there is none.
entry() {
  "$wineserver" -w
  tr -d '\r' <"$WINEPREFIX/$1.reg" |
    sed -n '/^\[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\VeilboxKeyDataSwapper\]/,/^$/p'
}
user=$("$wine" cmd /c echo %USERNAME% | tr -d '\r')
machine_menu='C:\ProgramData\Microsoft\Windows\Start Menu\Programs'
user_menu="C:\\users\\$user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
user_folder="C:\\users\\$user\\AppData\\Local\\Programs\\Veilbox Key Data Swapper"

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

# Checks that VERSION is installed in FOLDER for SCOPE (system or user) and nowhere else: its
# files, its one shortcut and its one entry.
# Usage: check_installed SCOPE FOLDER VERSION
check_installed() {
  local scope=$1 folder=$2 expected=$3 installed menu other_menu other
  installed=$(unix_path "$folder")
  for file in veilbox-keydata-swapper.exe veilbox-keydata.exe README.TXT LICENSE.txt \
    THIRD-PARTY-NOTICES.txt Uninstall.exe; do
    [ -f "$installed/$file" ] || fail "not installed: $folder\\$file"
  done
  if [ "$scope" = system ]; then
    menu=$machine_menu other_menu=$user_menu other=user
  else
    menu=$user_menu other_menu=$machine_menu other=system
  fi
  [ -f "$(unix_path "$menu")/Veilbox Key Data Swapper.lnk" ] || fail "no Start-menu shortcut in $menu"
  [ ! -e "$(unix_path "$other_menu")/Veilbox Key Data Swapper.lnk" ] || fail "a second shortcut, in $other_menu"
  [ -z "$(entry $other)" ] || fail "a second entry, in the $other registry"
  local found
  found=$(entry "$scope")
  [ -n "$found" ] || fail "no uninstall entry in the 64-bit view of the $scope registry"
  grep -q "^\"DisplayVersion\"=\"$expected\"$" <<<"$found" ||
    fail "the entry's version is not $expected: $(grep DisplayVersion <<<"$found")"
  grep -q '^"Publisher"="Veilbox Key Data Swapper project"' <<<"$found" || fail "no publisher"
  grep -q '^"DisplayIcon"=".*veilbox-keydata-swapper.exe,0"' <<<"$found" || fail "no icon"
  grep -q '^"HelpLink"="https://' <<<"$found" || fail "no support link"
  grep -q '^"QuietUninstallString"=".*Uninstall.exe\\" /[A-Za-z]* /S _?=' <<<"$found" ||
    fail "the quiet uninstall does not run in place: $(grep QuietUninstall <<<"$found")"
}

# Runs a setup program silently with ARGS; fails unless it exits with STATUS.
# Usage: run_setup STATUS SETUP ARGS...
run_setup() {
  local expected=$1 program=$2 status=0
  shift 2
  "$wine" "$program" /S "$@" || status=$?
  [ "$status" = "$expected" ] || fail "$(basename "$program") /S $* exited with $status, not $expected"
}

# Uninstalls the user's install silently, as README.TXT tells a script to, and checks that its
# work is done the moment it has returned: no uninstaller still running, no entry and no file left
# but the uninstaller's own. (Windows lets a running program's file be moved away, and the
# uninstaller does so; wine does not, so there the uninstaller leaves the file and the folder to a
# command that removes them after it has ended: checked once wine is done.)
remove_checked() {
  local folder=$1 installed left quiet
  installed=$(unix_path "$folder")
  # The entry's QuietUninstallString, run as a deployment script would, from a batch file: _?=
  # takes the rest of the command line as the folder, blanks and all, so it must reach the
  # uninstaller as written, not quoted as wine quotes an argument.
  quiet=$(entry user | sed -n 's/^"QuietUninstallString"="\(.*\)"$/\1/p' | sed 's/\\\(.\)/\1/g')
  [ -n "$quiet" ] || fail "no QuietUninstallString"
  printf '@echo off\r\nstart "" /wait %s\r\nexit /b %%errorlevel%%\r\n' "$quiet" >"$work/uninstall.bat"
  "$wine" cmd /c "$(windows_path "$work/uninstall.bat")" || fail "the silent uninstall failed: $quiet"
  left=$(ps -eo stat=,comm= | awk '$1 !~ /^Z/ && $2 ~ /^(Uninstall|Au_|Un_[A-Z])\.exe$/')
  [ -z "$left" ] || fail "an uninstaller still runs after it returned: $left"
  left=$(find "$installed" -mindepth 1 ! -path "$installed/Uninstall.exe" 2>/dev/null | head -5)
  [ -z "$left" ] || fail "left behind when the uninstaller returned: $left"
  ! "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VeilboxKeyDataSwapper' \
    >/dev/null 2>&1 || fail "the entry was left when the uninstaller returned"
  "$wineserver" -w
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
run_setup 0 "$setup" /AllUsers /AddToPath "/D=$folder"
check_installed system "$folder" "$version"
check_signature "$(unix_path "$folder")/Uninstall.exe"
check_plugins "$(unix_path "$folder")/Uninstall.exe" UserInfo.dll
check_signature "$(unix_path "$folder")/veilbox-keydata.exe"
# README.TXT as built for Windows: the Windows sections first, none for Linux.
readme=$(tr -d '\r' <"$(unix_path "$folder")/README.TXT")
[ "$(grep -m1 -x '[A-Z][A-Z :]*' <<<"$(tail -n +3 <<<"$readme")")" = "ON WINDOWS: INSTALLING" ] &&
  ! grep -q '^ON LINUX:' <<<"$readme" || fail "the installed README.TXT is not the one for Windows"
# The version block Explorer shows in the programs' properties.
for program in veilbox-keydata.exe veilbox-keydata-swapper.exe; do
  strings -el "$(unix_path "$folder")/$program" | grep -A1 -x 'CompanyName\|ProductVersion' |
    grep -v -- -- >"$work/out"
  printf 'CompanyName\nVeilbox Key Data Swapper project\nProductVersion\n%s\n' "$version" |
    cmp -s - "$work/out" || fail "$program's version block: $(cat "$work/out")"
done
check_cli "$folder\\veilbox-keydata.exe"
"$wine" "$(windows_path "$build_dir/tests/support/open_window.exe")" \
  "$folder\\veilbox-keydata-swapper.exe" "Veilbox Key Data Swapper" ||
  fail "the installed window did not open and close"
[ "$(machine_path)" = "$long_path" ] || fail "a PATH too long to change was changed"

# The same version again repairs it, in its own folder: a file deleted comes back.
rm "$(unix_path "$folder")/README.TXT"
run_setup 0 "$setup" /AllUsers
check_installed system "$folder" "$version"

# For the current user: the machine's install goes first, one install per machine.
"$wine" reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d 'C:\Tools' /f >/dev/null
run_setup 0 "$setup" /CurrentUser /AddToPath
[ ! -e "$(unix_path "$folder")" ] || fail "the machine's install was left in $folder"
check_installed user "$user_folder" "$version"
[ "$(user_path)" = "C:\\Tools;$user_folder" ] || fail "the user's PATH is \"$(user_path)\""
[ "$(machine_path)" = "$long_path" ] || fail "the uninstall changed a PATH it had not changed"

# An older version: refused silently, nothing changed; asked about with its pages; allowed with
# /AllowDowngrade; then the newer one again over it, which keeps the folder on PATH as the install it replaces had it.
run_setup 2 "$older_setup" /CurrentUser
check_installed user "$user_folder" "$version"
# With its pages, the older setup program asks at the users page's Next, and No (the default
# button, Enter) keeps the newer version; Escape and Enter then quit it, with status 1.
"$wine" "$older_setup" /CurrentUser >/dev/null 2>&1 &
interactive=$!
page=$(timeout 60 xdotool search --sync --onlyvisible --name 'Veilbox Key Data Swapper Setup' | head -n 1)
for _ in 1 2 3; do sleep 1 && xdotool key Return; done  # Next, I Agree, Next
asked=
for _ in $(seq 50); do
  asked=$(xdotool search --onlyvisible --name 'Veilbox Key Data Swapper Setup' | grep -vx "$page" | head -n 1 || true)
  [ -n "$asked" ] && break
  sleep 0.1
done
[ -n "$asked" ] || fail "the older setup program did not ask before replacing a newer version"
xdotool key Return && sleep 1 && xdotool key Escape && sleep 1 && xdotool key Return
status=0
wait "$interactive" || status=$?
[ "$status" = 1 ] || fail "the older setup program, answered No and cancelled, exited with $status"
check_installed user "$user_folder" "$version"
run_setup 0 "$older_setup" /CurrentUser /AllowDowngrade
check_installed user "$user_folder" "$older"
# The journals the programs keep in the user's %LOCALAPPDATA%\veilbox-keydata, where a volume's
# folder cannot be written, outlive the uninstall that an upgrade runs, the folder with them;
# emptied, the folder goes with the final uninstall (remove_checked finds what is left).
journals=$(unix_path "$("$wine" cmd /c echo %LOCALAPPDATA% | tr -d '\r')\veilbox-keydata")
mkdir -p "$journals"
echo journal >"$journals/0123-4567.kdjournal"
echo damaged >"$journals/89ab-cdef.kdjournal-damaged"
run_setup 0 "$setup" /CurrentUser
check_installed user "$user_folder" "$version"
[ "$(cat "$journals/0123-4567.kdjournal" "$journals/89ab-cdef.kdjournal-damaged" 2>&1)" = \
  "$(printf 'journal\ndamaged')" ] || fail "the uninstall did not keep the journals: $(ls -A "$journals" 2>&1)"
rm "$journals"/*
[ "$(user_path)" = "C:\\Tools;$user_folder" ] || fail "after the upgrade the user's PATH is \"$(user_path)\""

remove_checked "$user_folder"
[ "$(user_path)" = 'C:\Tools' ] || fail "after the uninstall the user's PATH is \"$(user_path)\""

echo "setup program: signed; installed for the machine, repaired, replaced by an install for the user, refused and allowed a downgrade, upgraded and uninstalled cleanly ($((SECONDS - start)) s)"
