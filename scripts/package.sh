#!/usr/bin/env bash
# Builds the Debian package in build-package/ and checks what it holds.
# Usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build package

build_dir=build-package
cmake -S . -B "$build_dir" -DVEILBOX_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr -DVEILBOX_WARNINGS_AS_ERRORS=ON
cmake --build "$build_dir" --parallel "$(nproc)"
(cd "$build_dir" && cpack -G DEB)

deb=$(ls "$build_dir"/*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
missing=0
for path in \
  ./usr/bin/veilbox-keydata-swapper \
  ./usr/bin/veilbox-keydata \
  ./usr/share/man/man1/veilbox-keydata.1.gz \
  ./usr/share/applications/org.veilbox.KeyDataSwapper.desktop \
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
