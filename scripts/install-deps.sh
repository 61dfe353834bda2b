#!/usr/bin/env bash
# Installs the Debian packages a purpose needs, only those missing, and says which.
# Usage: scripts/install-deps.sh build|test|run|package|fuzz|format|windows|screenshot|bench ...
set -euo pipefail

packages_for() {
  case "$1" in
    build) echo "cmake g++ make pkg-config binutils nlohmann-json3-dev libcli11-dev qt6-base-dev nettle-dev librsvg2-bin" ;;
    test) echo "libgtest-dev fonts-dejavu-core fonts-liberation desktop-file-utils appstream groff-base mount e2fsprogs dosfstools fusefat fuse3 bash-completion zsh fish strace xvfb x11-utils dbus-daemon at-spi2-core python3-pyatspi shared-mime-info libglib2.0-bin python3-fusepy" ;;
    run) echo "fonts-liberation qt6-wayland" ;;
    package) echo "dpkg-dev debhelper file lintian devscripts faketime man-db xz-utils autopkgtest xauth xdotool" ;;
    fuzz) echo "clang libclang-rt-14-dev" ;;
    format) echo "clang-format" ;;
    windows) echo "cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev wine64 wine32:i386 libcli11-dev nlohmann-json3-dev googletest xvfb x11-utils nsis osslsigncode openssl faketime xdotool imagemagick librsvg2-bin icoutils p7zip-full" ;;
    screenshot) echo "xvfb x11-utils xdotool imagemagick openbox" ;;
    bench) echo "libbenchmark-dev strace hyperfine time procps valgrind" ;;
    *) echo "unknown purpose: $1" >&2; exit 2 ;;
  esac
}

wanted=()
for purpose in "$@"; do
  read -r -a list <<<"$(packages_for "$purpose")"
  wanted+=("${list[@]}")
done

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing Debian packages: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# A package of another architecture (name:arch) needs that architecture known to dpkg first.
for package in "${missing[@]}"; do
  architecture=${package#*:}
  if [ "$architecture" != "$package" ] && ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
    "${sudo[@]}" dpkg --add-architecture "$architecture"
  fi
done
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
