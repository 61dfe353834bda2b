#!/usr/bin/env bash
# The Debian packages, as a sponsor builds and checks them (debian/ holds their sources).
# Usage: scripts/package.sh [check|reproducible|install]...   (default: check)
#   check         the source package (dpkg-buildpackage -S) and the binary ones (-b) in
#                 build-deb/a/, from a copy of the tree, since dpkg-buildpackage writes beside
#                 the tree it builds; then lintian on both .changes, which list every package, a
#                 look at what the binary package holds, and the programs' hardening
#   reproducible  the binary packages again in build-deb/b/, under umask 077 and a clock 400
#                 days on, and the .deb files of both builds compared byte for byte
#   install       (root) installs the package, runs both programs from it, removes it and
#                 checks that nothing of it is left
# VEILBOX_JOBS: build jobs, default one per core.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build package

out=build-deb
name=$(dpkg-parsechangelog -S Source)
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
deb=$out/a/${name}_${version}_${arch}.deb
export DEB_BUILD_OPTIONS="parallel=${VEILBOX_JOBS:-$(nproc)}"

# A copy of the tree's files (those git tracks or would) in `folder`/NAME-VERSION.
copy_tree() {  # folder
  local tree=$1/$name-$version
  rm -rf "$1"
  mkdir -p "$tree"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    xargs -0 cp -P --parents -t "$tree"
  echo "$tree"
}

# The binary packages in `folder`, built by dpkg-buildpackage from the copy there (made if
# missing); quiet unless it fails.
build_binary() {  # folder
  local tree=$1/$name-$version log=$1/build.log
  [ -d "$tree" ] || copy_tree "$1" >/dev/null
  if ! (cd "$tree" && dpkg-buildpackage -us -uc -b) >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "the package build failed; its log is $log" >&2
    return 1
  fi
}

check() {
  local start=$SECONDS tree
  tree=$(copy_tree "$out/a")
  (cd "$tree" && dpkg-buildpackage -us -uc -S) >"$out/a/source.log" 2>&1 ||
    { tail -n 40 "$out/a/source.log" >&2; exit 1; }
  build_binary "$out/a"
  echo "built the source and binary packages in $((SECONDS - start)) s:"
  (cd "$out/a" && ls -- *.dsc *.tar.* *.deb *.changes)

  # Every package each .changes lists: the source, the program's and its -dbgsym.
  echo "lintian --pedantic:"
  lintian --pedantic --display-info --fail-on error,warning \
    "$out/a/${name}_${version}_source.changes" "$out/a/${name}_${version}_${arch}.changes"

  local contents missing=0 path
  contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for path in \
    ./usr/bin/veilbox-keydata-swapper \
    ./usr/bin/veilbox-keydata \
    ./usr/share/man/man1/veilbox-keydata.1.gz \
    ./usr/share/man/man1/veilbox-keydata-swapper.1.gz \
    ./usr/share/bash-completion/completions/veilbox-keydata \
    ./usr/share/zsh/vendor-completions/_veilbox-keydata \
    ./usr/share/fish/vendor_completions.d/veilbox-keydata.fish \
    ./usr/share/doc/veilbox-keydata-swapper/copyright \
    ./usr/share/doc/veilbox-keydata-swapper/changelog.gz \
    ./usr/share/doc/veilbox-keydata-swapper/README.TXT \
    ./usr/share/veilbox-keydata-swapper/README.TXT \
    ./usr/share/applications/org.veilbox.KeyDataSwapper.desktop \
    ./usr/share/mime/packages/org.veilbox.KeyDataSwapper.xml \
    ./usr/share/icons/hicolor/scalable/apps/org.veilbox.KeyDataSwapper.svg \
    ./usr/share/icons/hicolor/48x48/apps/org.veilbox.KeyDataSwapper.png \
    ./usr/share/metainfo/org.veilbox.KeyDataSwapper.metainfo.xml; do
    if ! grep -qx -- "$path" <<<"$contents"; then
      echo "missing from $deb: $path" >&2
      missing=1
    fi
  done
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libqt6widgets6 libstdc++6 libgcc-s1 libnettle8; do
    if ! grep -q "$library" <<<"$depends"; then
      echo "$deb does not depend on $library, which it links: '$depends'" >&2
      missing=1
    fi
  done

  local unpacked
  unpacked=$(mktemp -d)
  trap 'rm -rf "$unpacked"' RETURN
  dpkg-deb -x "$deb" "$unpacked"
  dpkg-deb -x "$out/a/${name}-dbgsym_${version}_${arch}.deb" "$unpacked"
  # Nothing may name the folder it was built in, as 8-bit text or as Qt's UTF-16: two builds
  # elsewhere would differ.
  local file
  while IFS= read -r -d '' file; do
    if { strings -a "$file"; strings -a -e l "$file"; } | grep -qF -- "$(realpath "$out")"; then
      echo "${file#"$unpacked"} holds the build folder's path" >&2
      missing=1
    fi
  done < <(find "$unpacked" -type f -print0)
  [ "$missing" -eq 0 ] || exit 1
  echo "$deb: contents and dependencies as expected, no build path"
  echo "Depends: $depends"
  # PIE, stack protector, fortified functions, read-only relocations and immediate binding.
  # Not control-flow protection: Debian 12's C start-up files carry no IBT/SHSTK marking, so the
  # linker marks no program of it (an empty C program built with -fcf-protection fails alike).
  hardening-check --nocfprotection "$unpacked/usr/bin/veilbox-keydata-swapper" \
    "$unpacked/usr/bin/veilbox-keydata"
}

reproducible() {
  [ -f "$deb" ] || { echo "no $deb: run $0 check first" >&2; exit 1; }
  local start=$SECONDS
  rm -rf "$out/b"  # a fresh copy of the tree, as the first build had
  (umask 077 && faketime -f +400d bash -c "$(declare -f copy_tree build_binary); \
    name=$name version=$version build_binary $out/b")
  local differ=0 file
  for file in "$out"/a/*.deb; do
    if cmp -s "$file" "$out/b/${file##*/}"; then
      echo "identical: ${file##*/}"
    else
      echo "differs: ${file##*/} (diffoscope $file $out/b/${file##*/})" >&2
      differ=1
    fi
  done
  [ "$(ls "$out"/a/*.deb | wc -l)" -eq "$(ls "$out"/b/*.deb | wc -l)" ] || differ=1
  [ "$differ" -eq 0 ] || exit 1
  echo "reproducible: build-deb/a (umask 022, today) and build-deb/b (umask 077, 400 days on)" \
    "made the same packages; the second build took $((SECONDS - start)) s"
}

install() {
  [ "$(id -u)" -eq 0 ] || { echo "installing the package needs root" >&2; exit 1; }
  [ -f "$deb" ] || { echo "no $deb: run $0 check first" >&2; exit 1; }
  if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q installed; then
    echo "$name is installed already; remove it first" >&2
    exit 1
  fi
  local paths existed=() path work
  mapfile -t paths < <(dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | sed 's|/$||')
  for path in "${paths[@]}"; do [ -e "$path" ] && existed+=("$path"); done
  flock /tmp/apt.lock apt-get install -y -qq --no-install-recommends "./$deb" >/dev/null

  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN
  test "$(veilbox-keydata --version)" = "veilbox-keydata $version"
  test "$(veilbox-keydata-swapper --version)" = "veilbox-keydata-swapper $version"
  head -c 7200 /dev/urandom >"$work/v.bxf"
  cp "$work/v.bxf" "$work/before"
  veilbox-keydata swap "$work/v.bxf"
  cmp -s <(head -c 1056 "$work/v.bxf") <(tail -c +6145 "$work/before" | head -c 1056)
  # The window's Qt, its platform plugin and its arguments, with no display needed.
  local status=0
  QT_QPA_PLATFORM=offscreen veilbox-keydata-swapper --no-such-option 2>/dev/null || status=$?
  test "$status" -eq 2
  test -f "$(readlink -f /usr/share/doc/$name/README.TXT)"
  man -w veilbox-keydata veilbox-keydata-swapper >/dev/null
  echo "installed: both programs run, the swap swapped"

  flock /tmp/apt.lock apt-get purge -y -qq "$name" >/dev/null
  local left=0
  for path in "${paths[@]}"; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    printf '%s\n' "${existed[@]}" | grep -qxF -- "$path" && continue
    echo "left behind: $path" >&2
    left=1
  done
  [ "$left" -eq 0 ] || exit 1
  echo "removed: nothing of the package left behind"
}

[ $# -gt 0 ] || set -- check
for step in "$@"; do
  case "$step" in
    check | reproducible | install) "$step" ;;
    *) echo "unknown step: $step (check, reproducible or install)" >&2; exit 2 ;;
  esac
done
