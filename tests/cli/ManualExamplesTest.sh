#!/usr/bin/env bash
# The manual page's examples, run in the order the page gives them on one volume, must all
# succeed and leave the volume as the last restore puts it. Without a terminal here, restore is
# given the --yes it would otherwise ask for.
# Usage: ManualExamplesTest.sh PROGRAM MANUAL-PAGE
set -euo pipefail
program=$1 page=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The lines of the .nf blocks after .SH EXAMPLES, with groff's \- as -.
sed -n '/^\.SH EXAMPLES/,/^\.SH /p' "$page" | sed -n '/^\.nf/,/^\.fi/p' |
  grep -v '^\.' | sed 's/\\-/-/g' >"$work/examples"
[ "$(grep -c . "$work/examples")" -ge 6 ] || { echo "no examples found in $page" >&2; exit 1; }
cd "$work"
head -c 7200 /dev/urandom >my.bxf
cp my.bxf original
while IFS= read -r line; do
  read -r -a words <<<"$line"
  if [ "${words[0]}" = veilbox-keydata ]; then
    words[0]=$program
    [ "${words[1]}" = restore ] && words=("${words[0]}" restore --yes "${words[@]:2}")
  fi
  echo "+ $line"
  "${words[@]}" </dev/null
done <"$work/examples"
# The dd restore at the end put back what the dd backup took after the first restore, which put
# back the blocks from before the swap: the volume as it began.
cmp original my.bxf
echo "every example ran, in order, and the volume is as it began"
