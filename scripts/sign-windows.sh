#!/usr/bin/env bash
# Signs the Windows programs with Authenticode (osslsigncode), as the packages are made.
#
# Usage: scripts/sign-windows.sh BUILD_DIR [OUT_DIR]
#            Makes the zip and the setup program of BUILD_DIR (CPack), in OUT_DIR (default
#            BUILD_DIR), with both programs, the uninstaller and the setup program signed: the
#            programs once they are staged, the uninstaller before it is packed into the setup
#            program, the setup program last.
#        scripts/sign-windows.sh --file FILE...
#            Signs each FILE in place (what CPack and makensis call back).
#
# The certificate and key, named by the environment:
#   VEILBOX_SIGN_CERT       the code-signing certificate with its chain, PEM; or a PKCS#12 file
#                           (.p12, .pfx) that holds the key as well
#   VEILBOX_SIGN_KEY        the private key, PEM (not with PKCS#12)
#   VEILBOX_SIGN_PASS_FILE  a file whose first line is the key's passphrase, when it has one: never
#                           given on a command line, where other users' ps would show it
#   VEILBOX_SIGN_TIMESTAMP  an RFC 3161 timestamp server's URL; without it the signature holds no
#                           trusted time, and Windows stops accepting it when the certificate expires
# With SOURCE_DATE_EPOCH set and no timestamp server, the signing time is that time, so that one
# source, certificate and key sign to the same bytes.
set -euo pipefail

fail() {
  echo "sign-windows: $*" >&2
  exit 1
}

sign_file() {
  local file=$1 signed
  local args=(sign -h sha256 -n "Veilbox Key Data Swapper")
  case ${VEILBOX_SIGN_CERT,,} in
    *.p12 | *.pfx) args+=(-pkcs12 "$VEILBOX_SIGN_CERT") ;;
    *) args+=(-certs "$VEILBOX_SIGN_CERT" -key "$VEILBOX_SIGN_KEY") ;;
  esac
  [ -z "${VEILBOX_SIGN_PASS_FILE:-}" ] || args+=(-readpass "$VEILBOX_SIGN_PASS_FILE")
  if [ -n "${VEILBOX_SIGN_TIMESTAMP:-}" ]; then
    args+=(-ts "$VEILBOX_SIGN_TIMESTAMP")
  elif [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    args+=(-time "$SOURCE_DATE_EPOCH")
  fi
  # Beside the file, so that the rename that puts it in place cannot cross file systems; a failed
  # signing leaves the file as it was.
  # (osslsigncode will not write over a file, so the name is chosen, not made.)
  signed="$file.signing.$$"
  rm -f "$signed"
  if ! osslsigncode "${args[@]}" -in "$file" -out "$signed" >"$signed.log" 2>&1; then
    cat "$signed.log" >&2
    rm -f "$signed" "$signed.log"
    fail "could not sign $file"
  fi
  rm -f "$signed.log"
  chmod --reference="$file" "$signed"
  mv -f "$signed" "$file"
  echo "sign-windows: signed $file"
}

check_environment() {
  [ -n "${VEILBOX_SIGN_CERT:-}" ] || fail "VEILBOX_SIGN_CERT names no certificate"
  [ -r "$VEILBOX_SIGN_CERT" ] || fail "cannot read the certificate $VEILBOX_SIGN_CERT"
  case ${VEILBOX_SIGN_CERT,,} in
    *.p12 | *.pfx) ;;
    *)
      [ -n "${VEILBOX_SIGN_KEY:-}" ] || fail "VEILBOX_SIGN_KEY names no key"
      [ -r "$VEILBOX_SIGN_KEY" ] || fail "cannot read the key $VEILBOX_SIGN_KEY"
      ;;
  esac
  command -v osslsigncode >/dev/null || fail "osslsigncode is not installed"
}

if [ "${1:-}" = --file ]; then
  shift
  [ $# -gt 0 ] || fail "no file to sign"
  check_environment
  for file in "$@"; do sign_file "$file"; done
  exit 0
fi

[ $# -eq 1 ] || [ $# -eq 2 ] || fail "usage: $0 BUILD_DIR [OUT_DIR] | --file FILE..."
check_environment
build_dir=$(cd "$1" && pwd)
out_dir=$build_dir
if [ $# -eq 2 ]; then
  mkdir -p "$2"
  out_dir=$(cd "$2" && pwd)
fi
# CPack's hooks (packaging/windows/CPackOptions.cmake) call this script back for each file.
VEILBOX_SIGN_SCRIPT=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
export VEILBOX_SIGN_SCRIPT
rm -f "$out_dir"/*.zip "$out_dir"/*-setup.exe
cpack --config "$build_dir/CPackConfig.cmake" -B "$out_dir"
