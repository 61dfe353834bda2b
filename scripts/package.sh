#!/usr/bin/env bash
# The Debian packages, as a sponsor builds and checks them (debian/ holds their sources).
# Usage: scripts/package.sh [check|reproducible|install|autopkgtest]...   (default: check)
#   check         the upstream tarball, made from the tree, the source package (dpkg-buildpackage
#                 -S) and the binary ones (-b), whose build runs the tests; kept in build-deb/a/.
#                 Then lintian on both .changes, which list every package, a look at what each
#                 binary package holds and depends on, and the programs' hardening
#   reproducible  the upstream tarball and the binary packages again, under umask 077 and a clock
#                 400 days on, in another folder, compared byte for byte (kept in build-deb/b/)
#   install       (root) installs both packages, runs both programs, removes them and checks that
#                 nothing of them is left; the same for the command-line package alone; and the
#                 upgrade from the one package of 1.0.0.11 (built from commit 81c67c7)
#   autopkgtest   (root) debian/tests on the installed packages with `autopkgtest -- null`, as
#                 root and as an unprivileged user, then removes them and finds nothing left
# The builds run in a scratch folder as an unprivileged user, as a builder runs them: the user
# who runs this, or, for root, a system account made for them (veilbox-build) and removed after.
# VEILBOX_JOBS: build jobs, default one per core.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build test package

out=build-deb
name=$(dpkg-parsechangelog -S Source)
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
epoch=$(dpkg-parsechangelog -S Timestamp)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
orig=${name}_${upstream}.orig.tar.xz
cli=veilbox-keydata
window=veilbox-keydata-swapper
deb_of() { echo "${1}_${version}_${arch}.deb"; }  # package
export DEB_BUILD_OPTIONS="parallel=${VEILBOX_JOBS:-$(nproc)}"
# The last commit whose debian/ made one package of both programs.
single_package=81c67c7

work=$(mktemp -d)
chmod 711 "$work"
builder=veilbox-build
made_builder=0
installed=0  # whether a step installed packages, which a failure would leave
# Whether dpkg has anything of the package: installed, unpacked or its configuration files.
present() {  # package
  local status
  status=$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) || return 1
  [ -n "$status" ] && [ "$status" != not-installed ]
}
cleanup() {
  local package
  if [ "$installed" -eq 1 ]; then
    for package in "$cli" "$window" "$cli-dbgsym" "$window-dbgsym"; do
      present "$package" || continue
      flock /tmp/apt.lock apt-get purge -y -qq "$package" >/dev/null 2>&1 || true
    done
  fi
  rm -rf "$work"
  if [ "$made_builder" -eq 1 ]; then userdel "$builder"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP  # cleanup too when stopped

ensure_builder() {
  [ "$(id -u)" -eq 0 ] || return 0
  id -u "$builder" >/dev/null 2>&1 && return 0
  useradd --system --user-group --no-create-home --home-dir /nonexistent \
    --shell /usr/sbin/nologin "$builder"
  made_builder=1
}

# Runs the command as the builder, in a clean environment whose home and temporary folder are in
# `folder`, which the builder is given.
as_builder() {  # folder command...
  local folder=$1
  shift
  mkdir -p "$folder/home" "$folder/tmp"
  local run=(env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
    HOME="$folder/home" TMPDIR="$folder/tmp" LANG=C.UTF-8 DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS")
  if [ "$(id -u)" -eq 0 ]; then
    ensure_builder
    chown -R "$builder:$builder" "$folder"
    run=(setpriv --reuid="$builder" --regid="$builder" --init-groups -- "${run[@]}")
  fi
  "${run[@]}" "$@"
}

# A copy of the tree's files (those git tracks or would) in `tree`.
copy_tree() {  # tree
  rm -rf "$1"
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    xargs -0 cp -P --parents -t "$1"
}

# The upstream tarball of `tree`: its files but debian/ (the Debian source's own), in name order,
# owned by root, dated by the newest changelog entry, with the modes git keeps (0644, 0755 where
# executable) whatever the umask, in one xz stream made by one thread: the same files make the
# same bytes (debian/README.source).
make_orig() {  # tree tarball
  local top
  top=$(basename "$1")
  tar --create --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
    --mtime="@$epoch" --mode=u+rw,go=u-w --anchored --exclude="$top/debian" -C "$(dirname "$1")" "$top" |
    xz -6 --threads=1 >"$2"
}

# In `folder`: a copy of the tree, its upstream tarball, and what `dpkg-buildpackage -us -uc`
# makes of it with each of the given options (-S, -b), run as the builder under `build_umask`
# and, where `build_clock` is set, faketime's clock; its log in `log`, shown in part if it fails.
build_umask=022
build_clock=""
build_in() {  # folder log option...
  local folder=$1 log=$2 tree=$1/$name-$upstream option
  shift 2
  copy_tree "$tree"
  make_orig "$tree" "$folder/$orig"
  for option in "$@"; do
    if ! as_builder "$folder" bash -c 'umask "$3" && cd "$1" &&
        if [ -n "$4" ]; then exec faketime -f "$4" dpkg-buildpackage -us -uc "$2"; fi &&
        exec dpkg-buildpackage -us -uc "$2"' \
      sh "$tree" "$option" "$build_umask" "$build_clock" >>"$log" 2>&1; then
      tail -n 60 "$log" >&2
      echo "the package build ($option) failed; its log is $log" >&2
      return 1
    fi
  done
}

check() {
  local start=$SECONDS folder=$work/a
  rm -rf "$out/a"
  mkdir -p "$out/a" "$folder"
  build_in "$folder" "$out/a/build.log" -S -b
  cp -t "$out/a" "$folder"/*.dsc "$folder"/*.tar.xz "$folder"/*.deb "$folder"/*.changes \
    "$folder"/*.buildinfo
  echo "built the upstream tarball, the source and the binary packages in $((SECONDS - start)) s:"
  (cd "$out/a" && ls -- *.dsc *.tar.* *.deb *.changes)
  # The tests ran, as the builder: CTest's summary and the tests that said why they skipped.
  grep -E '^[0-9]+% tests passed' "$out/a/build.log" ||
    { echo "the package build ran no tests" >&2; exit 1; }
  awk '/^The following tests did not run:/ {on = 1; print; next} on && /^\t/ {print; next}
       {on = 0}' "$out/a/build.log"

  # Every package each .changes lists: the source, the two programs' and their -dbgsym.
  echo "lintian --pedantic:"
  lintian --pedantic --display-info --fail-on error,warning \
    "$out/a/${name}_${version}_source.changes" "$out/a/${name}_${version}_${arch}.changes"

  local missing=0 path package contents
  local cli_paths=(
    ./usr/bin/veilbox-keydata
    ./usr/share/man/man1/veilbox-keydata.1.gz
    ./usr/share/bash-completion/completions/veilbox-keydata
    ./usr/share/zsh/vendor-completions/_veilbox-keydata
    ./usr/share/fish/vendor_completions.d/veilbox-keydata.fish
    ./usr/share/doc/veilbox-keydata/copyright
    ./usr/share/doc/veilbox-keydata/changelog.Debian.gz)
  local window_paths=(
    ./usr/bin/veilbox-keydata-swapper
    ./usr/share/man/man1/veilbox-keydata-swapper.1.gz
    ./usr/share/doc/veilbox-keydata-swapper/copyright
    ./usr/share/doc/veilbox-keydata-swapper/changelog.Debian.gz
    ./usr/share/doc/veilbox-keydata-swapper/README.TXT
    ./usr/share/veilbox-keydata-swapper/README.TXT
    ./usr/share/applications/org.veilbox.KeyDataSwapper.desktop
    ./usr/share/mime/packages/org.veilbox.KeyDataSwapper.xml
    ./usr/share/icons/hicolor/scalable/apps/org.veilbox.KeyDataSwapper.svg
    ./usr/share/icons/hicolor/48x48/apps/org.veilbox.KeyDataSwapper.png
    ./usr/share/metainfo/org.veilbox.KeyDataSwapper.metainfo.xml)
  # Each package holds its own files and none of the other's.
  for package in "$cli" "$window"; do
    contents=$(dpkg-deb -c "$out/a/$(deb_of "$package")" | awk '{print $6}')
    for path in "${cli_paths[@]}" "${window_paths[@]}"; do
      local ours=0
      if [ "$package" = "$cli" ]; then
        printf '%s\n' "${cli_paths[@]}" | grep -qxF -- "$path" && ours=1
      else
        printf '%s\n' "${window_paths[@]}" | grep -qxF -- "$path" && ours=1
      fi
      if [ "$ours" -eq 1 ] && ! grep -qxF -- "$path" <<<"$contents"; then
        echo "missing from $package: $path" >&2
        missing=1
      elif [ "$ours" -eq 0 ] && grep -qxF -- "$path" <<<"$contents"; then
        echo "$package holds the other package's $path" >&2
        missing=1
      fi
    done
  done
  # What each links, and that the command-line package has no Qt, in its dependencies or its
  # program; the window needs Nettle as the command-line tool does (the journal's checksums).
  local depends cli_depends library
  cli_depends=$(dpkg-deb -f "$out/a/$(deb_of "$cli")" Depends)
  depends=$(dpkg-deb -f "$out/a/$(deb_of "$window")" Depends)
  for library in libstdc++6 libgcc-s1 libnettle8; do
    grep -q "$library" <<<"$cli_depends" ||
      { echo "$cli does not depend on $library: '$cli_depends'" >&2; missing=1; }
  done
  for library in libqt6widgets6 libstdc++6 libgcc-s1 libnettle8 "$cli (= $version)"; do
    grep -qF "$library" <<<"$depends" ||
      { echo "$window does not depend on $library: '$depends'" >&2; missing=1; }
  done
  if grep -qi qt <<<"$cli_depends"; then
    echo "$cli depends on Qt: '$cli_depends'" >&2
    missing=1
  fi

  local unpacked=$work/unpacked file
  rm -rf "$unpacked"
  mkdir "$unpacked"
  for package in "$cli" "$window" "$cli-dbgsym" "$window-dbgsym"; do
    dpkg-deb -x "$out/a/$(deb_of "$package")" "$unpacked"
  done
  if readelf -d "$unpacked/usr/bin/veilbox-keydata" | grep -qi 'NEEDED.*qt'; then
    echo "veilbox-keydata links Qt" >&2
    missing=1
  fi
  # Nothing may name the folder it was built in, as 8-bit text or as Qt's UTF-16: two builds
  # elsewhere would differ.
  while IFS= read -r -d '' file; do
    if { strings -a "$file"; strings -a -e l "$file"; } | grep -qF -- "$folder"; then
      echo "${file#"$unpacked"} holds the build folder's path" >&2
      missing=1
    fi
  done < <(find "$unpacked" -type f -print0)
  [ "$missing" -eq 0 ] || exit 1
  echo "the packages hold what they should, depend on what they link, name no build folder"
  echo "$cli Depends: $cli_depends"
  echo "$window Depends: $depends"

  # PIE, stack protector, fortified functions, read-only relocations and immediate binding.
  # Not control-flow protection: Debian 12's C start-up files carry no IBT/SHSTK marking, so the
  # linker marks no program of it (an empty C program built with -fcf-protection fails alike).
  hardening-check --nocfprotection "$unpacked/usr/bin/veilbox-keydata-swapper" \
    "$unpacked/usr/bin/veilbox-keydata"
  # Stack clash and control-flow protection leave no mark hardening-check reads; GCC records the
  # options each C++ unit of the programs was compiled with in its debug symbols.
  local wanted=(-fstack-clash-protection)
  case "$arch" in amd64 | i386) wanted+=(-fcf-protection) ;; esac
  local producers flag
  producers=$(find "$unpacked/usr/lib/debug" -name '*.debug' \
    -exec readelf --debug-dump=info {} + 2>/dev/null |
    grep -o 'DW_AT_producer.*GNU C++.*')
  [ -n "$producers" ] || { echo "no compile options in the debug symbols" >&2; exit 1; }
  for flag in "${wanted[@]}"; do
    if grep -vqF -- " $flag" <<<"$producers"; then
      echo "a unit of the programs was compiled without $flag" >&2
      exit 1
    fi
  done
  echo "every C++ unit of the programs was compiled with ${wanted[*]}"
}

reproducible() {
  [ -f "$out/a/$(deb_of "$cli")" ] || { echo "no packages in $out/a: run $0 check first" >&2; exit 1; }
  local start=$SECONDS folder=$work/b
  rm -rf "$out/b"
  mkdir -p "$out/b" "$folder"
  # The tests ran in the first build; this one compares bytes, and that they are the same without
  # the tests shows that the tests leave nothing in the packages.
  (umask 077 && DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS nocheck" build_umask=077 \
    build_clock=+400d build_in "$folder" "$out/b/build.log" -b)
  cp -t "$out/b" "$folder/$orig" "$folder"/*.deb
  local differ=0 file
  for file in "$out/a/$orig" "$out"/a/*.deb; do
    if cmp -s "$file" "$out/b/${file##*/}"; then
      echo "identical: ${file##*/}"
    else
      echo "differs: ${file##*/} (diffoscope $file $out/b/${file##*/})" >&2
      differ=1
    fi
  done
  [ "$(ls "$out"/a/*.deb | wc -l)" -eq "$(ls "$out"/b/*.deb | wc -l)" ] || differ=1
  [ "$differ" -eq 0 ] || exit 1
  echo "reproducible: build-deb/a (umask 022, today) and build-deb/b (umask 077, 400 days on," \
    "another folder) made the same upstream tarball and packages; the second build took" \
    "$((SECONDS - start)) s"
}

# The package of both programs that 1.0.0.11-1 split in two, built once from its commit into
# build-deb/single/.
single_package() {
  local folder=$work/single tree log=$out/single/build.log
  [ -f "$out/single/${window}_${upstream}_${arch}.deb" ] && return 0
  git cat-file -e "$single_package^{commit}" 2>/dev/null ||
    { echo "commit $single_package is not in this clone: fetch its history" >&2; exit 1; }
  rm -rf "$out/single"
  mkdir -p "$out/single" "$folder"
  tree=$folder/$name-$upstream
  mkdir -p "$tree"
  git archive "$single_package" | tar -x -C "$tree"
  if ! as_builder "$folder" bash -c 'cd "$1" && dpkg-buildpackage -us -uc -b' sh "$tree" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "building the package of $single_package failed; its log is $log" >&2
    exit 1
  fi
  cp -t "$out/single" "$folder"/*.deb
}

# What the packages install, one path a line, without the leading dot.
paths_of() {  # deb...
  local deb
  for deb in "$@"; do dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | sed 's|/$||'; done |
    sort -u
}

# Purges the packages and fails if any path of `paths` that did not exist before is left.
purge_and_check() {  # paths-file existed-file package...
  local paths=$1 existed=$2 path left=0
  shift 2
  flock /tmp/apt.lock apt-get purge -y -qq "$@" >/dev/null
  while IFS= read -r path; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    grep -qxF -- "$path" "$existed" && continue
    echo "left behind: $path" >&2
    left=1
  done <"$paths"
  [ "$left" -eq 0 ] || exit 1
}
# Records in `paths` what the debs install and in `existed` which of those paths exist now.
record_paths() {  # paths-file existed-file deb...
  local paths=$1 existed=$2 path
  shift 2
  paths_of "$@" >"$paths"
  : >"$existed"
  while IFS= read -r path; do
    if [ -e "$path" ] || [ -L "$path" ]; then echo "$path" >>"$existed"; fi
  done <"$paths"
}

ensure_nothing_installed() {
  local package
  for package in "$cli" "$window" "$cli-dbgsym" "$window-dbgsym"; do
    if present "$package"; then
      echo "$package is installed already; remove it first" >&2
      exit 1
    fi
  done
}

apt_install() {  # deb...
  installed=1
  flock /tmp/apt.lock apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# The command-line tool as installed: its version, a swap, its manual page and completion.
check_cli() {
  local volume=$work/installed.bxf
  test "$(veilbox-keydata --version)" = "veilbox-keydata $upstream"
  head -c 7200 /dev/urandom >"$volume"
  cp "$volume" "$work/before"
  veilbox-keydata swap "$volume"
  cmp -s <(head -c 1056 "$volume") <(tail -c +6145 "$work/before" | head -c 1056)
  rm -f "$volume" "$work/before"
  man -w veilbox-keydata >/dev/null
  test -f /usr/share/bash-completion/completions/veilbox-keydata
}
# The window as installed: its version, its Qt, its platform plugin and its arguments with no
# display needed, README.TXT where F1 reads it, its manual page.
check_window() {
  local status=0
  test "$(veilbox-keydata-swapper --version)" = "veilbox-keydata-swapper $upstream"
  QT_QPA_PLATFORM=offscreen veilbox-keydata-swapper --no-such-option 2>/dev/null || status=$?
  test "$status" -eq 2
  test -f /usr/share/veilbox-keydata-swapper/README.TXT
  test "$(readlink -f /usr/share/doc/$window/README.TXT)" = /usr/share/veilbox-keydata-swapper/README.TXT
  man -w veilbox-keydata-swapper >/dev/null
}

install() {
  [ "$(id -u)" -eq 0 ] || { echo "installing the packages needs root" >&2; exit 1; }
  [ -f "$out/a/$(deb_of "$window")" ] || { echo "no packages in $out/a: run $0 check first" >&2; exit 1; }
  ensure_nothing_installed
  local start=$SECONDS paths=$work/paths existed=$work/existed
  local new=("./$out/a/$(deb_of "$cli")" "./$out/a/$(deb_of "$window")")

  # Both packages.
  record_paths "$paths" "$existed" "${new[@]}"
  apt_install "${new[@]}"
  check_cli
  check_window
  purge_and_check "$paths" "$existed" "$cli" "$window"
  echo "installed both packages: both programs run, the swap swapped; removed: nothing left"

  # The command-line package alone.
  record_paths "$paths" "$existed" "${new[0]}"
  apt_install "${new[0]}"
  check_cli
  if [ -e /usr/bin/veilbox-keydata-swapper ]; then
    echo "the window is there without its package" >&2
    exit 1
  fi
  purge_and_check "$paths" "$existed" "$cli"
  echo "installed $cli alone: it runs; removed: nothing left"

  # The upgrade from the one package of both programs, its debug symbols too: the command-line
  # tool's files pass to their new package, and nothing is left once both are removed.
  single_package
  local old=("./$out/single/${window}_${upstream}_${arch}.deb"
    "./$out/single/${window}-dbgsym_${upstream}_${arch}.deb")
  new+=("./$out/a/$(deb_of "$cli-dbgsym")" "./$out/a/$(deb_of "$window-dbgsym")")
  record_paths "$paths" "$existed" "${old[@]}" "${new[@]}"
  apt_install "${old[@]}"
  test "$(dpkg-query -S /usr/bin/veilbox-keydata)" = "$window: /usr/bin/veilbox-keydata"
  apt_install "${new[@]}"
  local file owner
  for file in /usr/bin/veilbox-keydata /usr/share/man/man1/veilbox-keydata.1.gz \
    /usr/share/bash-completion/completions/veilbox-keydata; do
    owner=$(dpkg-query -S "$file")
    test "$owner" = "$cli: $file" || { echo "after the upgrade $owner" >&2; exit 1; }
  done
  for package in "$cli" "$window" "$cli-dbgsym" "$window-dbgsym"; do
    test "$(dpkg-query -W -f='${Version} ${Status}' "$package")" = "$version install ok installed"
  done
  check_cli
  check_window
  purge_and_check "$paths" "$existed" "$cli" "$window" "$cli-dbgsym" "$window-dbgsym"
  echo "upgraded from the single package of $upstream: the files passed to $cli, both programs" \
    "run; removed: nothing left ($((SECONDS - start)) s)"
}

# debian/tests against the built packages on this machine, which autopkgtest's null runner
# installs them on: as root, then as the builder; then removed, and nothing of them left.
autopkgtest_step() {
  [ "$(id -u)" -eq 0 ] || { echo "autopkgtest -- null installs the packages: it needs root" >&2; exit 1; }
  [ -f "$out/a/$(deb_of "$window")" ] || { echo "no packages in $out/a: run $0 check first" >&2; exit 1; }
  ensure_nothing_installed
  ensure_builder
  local start=$SECONDS paths=$work/paths existed=$work/existed user log
  local debs=("$out/a/$(deb_of "$cli")" "$out/a/$(deb_of "$window")")
  record_paths "$paths" "$existed" "${debs[@]}"
  for user in root "$builder"; do
    log=$out/autopkgtest-$user.log
    local as=()
    [ "$user" = root ] || as=(--user="$user")
    installed=1
    if ! flock /tmp/apt.lock autopkgtest "${as[@]}" "${debs[@]}" \
      "$out/a/${name}_${version}.dsc" -- null >"$log" 2>&1; then
      tail -n 40 "$log" >&2
      echo "autopkgtest as $user failed; its log is $log" >&2
      exit 1
    fi
    echo "autopkgtest as $user:"
    awk '/@@@@ summary$/ {on = 1; next} /^autopkgtest \[/ {on = 0} on' "$log"
  done
  purge_and_check "$paths" "$existed" "$cli" "$window"
  echo "autopkgtest passed as root and as $builder in $((SECONDS - start)) s; removed: nothing left"
}

[ $# -gt 0 ] || set -- check
for step in "$@"; do
  case "$step" in
    check | reproducible | install) "$step" ;;
    autopkgtest) autopkgtest_step ;;
    *) echo "unknown step: $step (check, reproducible, install or autopkgtest)" >&2; exit 2 ;;
  esac
done
