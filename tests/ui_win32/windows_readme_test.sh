#!/usr/bin/env bash
# README.TXT as built for Windows (packaging/Windows.cmake) speaks of Windows alone in every
# section it shows: no Linux path, command, variable or reason, and the Windows variants of the
# shared paragraphs in their place.
# Usage: windows_readme_test.sh README
set -euo pipefail
readme=$1
status=0
linux_terms=('/home/' '~/' '$XDG_' '/dev/' '"ls"' 'Text file busy' 'ulimit' 'X server' 'DISPLAY'
  'On Linux:')
for term in "${linux_terms[@]}"; do
  if grep -nF -- "$term" "$readme"; then
    echo "FAILED: the Windows README.TXT holds the Linux term $term" >&2
    status=1
  fi
done
windows_terms=('C:\Volumes\my.bxf' '%LOCALAPPDATA%\veilbox-keydata\' 'ON WINDOWS: MESSAGES')
for term in "${windows_terms[@]}"; do
  grep -qF -- "$term" "$readme" || {
    echo "FAILED: the Windows README.TXT lacks $term" >&2
    status=1
  }
done
[ "$status" = 0 ] && echo "$readme: Windows terms only"
exit "$status"
