#!/usr/bin/env bash
# Builds the Debian package in build-package/ and checks what it holds, with lintian, and the
# hardening of the programs in it with hardening-check.
# Usage: scripts/package.sh   (VEILBOX_JOBS: build jobs, default one per core)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build package

build_dir=build-package  # the package preset's tree
cmake --preset package
cmake --build --preset package --parallel "${VEILBOX_JOBS:-$(nproc)}"
rm -f "$build_dir"/*.deb "$build_dir"/*.ddeb
(cd "$build_dir" && cpack -G DEB)

deb=$(ls "$build_dir"/*.deb | grep -v -- -dbgsym)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
missing=0
for path in \
  ./usr/bin/veilbox-keydata-swapper \
  ./usr/bin/veilbox-keydata \
  ./usr/share/man/man1/veilbox-keydata.1.gz \
  ./usr/share/man/man1/veilbox-keydata-swapper.1.gz \
  ./usr/share/doc/veilbox-keydata-swapper/copyright \
  ./usr/share/bash-completion/completions/veilbox-keydata \
  ./usr/share/zsh/vendor-completions/_veilbox-keydata \
  ./usr/share/fish/vendor_completions.d/veilbox-keydata.fish \
  ./usr/share/doc/veilbox-keydata-swapper/changelog.gz \
  ./usr/share/applications/org.veilbox.KeyDataSwapper.desktop \
  ./usr/share/mime/packages/org.veilbox.KeyDataSwapper.xml \
  ./usr/share/icons/hicolor/scalable/apps/org.veilbox.KeyDataSwapper.svg \
  ./usr/share/metainfo/org.veilbox.KeyDataSwapper.metainfo.xml \
  ./usr/share/doc/veilbox-keydata-swapper/README.TXT; do
  if ! grep -qx "$path" <<<"$contents"; then
    echo "missing from $deb: $path" >&2
    missing=1
  fi
done
depends=$(dpkg-deb -f "$deb" Depends)
if ! grep -q 'libqt6widgets6' <<<"$depends"; then
  echo "$deb does not depend on the Qt libraries it links: '$depends'" >&2
  missing=1
fi
[ "$missing" -eq 0 ] || exit 1
echo "$deb: contents and dependencies as expected"
echo "Depends: $depends"
ls "$build_dir"/*-dbgsym*

echo "lintian:"
lintian --fail-on error,warning --display-info "$deb"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# Control-flow protection is compiled in, but Debian 12's C start-up files carry no IBT/SHSTK
# marking, so the linker cannot mark any program of it (an empty C program built with
# -fcf-protection fails the same check): that one check is left out.
hardening-check --nocfprotection "$unpacked/usr/bin/veilbox-keydata-swapper" \
  "$unpacked/usr/bin/veilbox-keydata"
