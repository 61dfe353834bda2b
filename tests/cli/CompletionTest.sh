#!/usr/bin/env bash
# The shell completions against the program itself: every command and option that --help lists
# appears in each completion; bash's and fish's, run for real, offer every command, then complete
# options and file names; zsh's parses.
# Usage: CompletionTest.sh PROGRAM COMPLETIONS_FOLDER
set -uo pipefail
program=$(realpath "$1")
dir=$(realpath "$2")
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

commands=$("$program" --help | awk '/^Subcommands:/ { on = 1; next } on && !NF { exit } on { print $1 }')
[ "$(wc -w <<<"$commands")" -ge 6 ] || fail "too few commands in --help: $commands"
# The options of the program, then of each command, as --help lists them ("-y,--yes" and
# "--backup FILE" become -y, --yes and --backup).
options_of() {
  "$@" --help | awk '/^Options:/ { on = 1; next } on && /^  -/ { print $1 }' | tr ',' '\n'
}

for script in veilbox-keydata.bash _veilbox-keydata veilbox-keydata.fish; do
  text=$(<"$dir/$script")
  for command in $commands; do
    grep -qw -- "$command" <<<"$text" || fail "$script lacks the command $command"
  done
  for option in $(options_of "$program"; for c in $commands; do options_of "$program" "$c"; done); do
    case $script:$option in
      *.fish:--*) pattern="-l ${option#--}" ;;
      *.fish:-*) pattern="-s ${option#-}" ;;
      *) pattern=$option ;;
    esac
    grep -qF -- "$pattern" <<<"$text" || fail "$script lacks the option $option"
  done
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch my.bxf data.dat

# What bash offers for the words given, the last being the one completed.
bash_offers() {
  bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$0"
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    _veilbox_keydata veilbox-keydata "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' "$dir/veilbox-keydata.bash" "$@"
}
fish_offers() {
  fish --no-config -c "source $dir/veilbox-keydata.fish; complete -C '$*'" | cut -f1
}

for shell in bash fish; do
  offers=$("${shell}_offers" veilbox-keydata "")
  for command in $commands; do
    grep -qx -- "$command" <<<"$offers" || fail "$shell does not offer $command: $offers"
  done
  grep -qx my.bxf <<<"$offers" && fail "$shell offers a file for the command"
  for words in "swap " "from-file my.bxf " "restore --yes " "randomize --backup " "show "; do
    offers=$("${shell}_offers" veilbox-keydata $words "")
    for file in my.bxf data.dat; do
      grep -qx "$file" <<<"$offers" || fail "$shell does not offer $file after '$words': $offers"
    done
  done
  offers=$("${shell}_offers" veilbox-keydata randomize --)
  for option in --yes --backup --help; do
    grep -qx -- "$option" <<<"$offers" || fail "$shell does not offer $option to randomize"
  done
  offers=$("${shell}_offers" veilbox-keydata show --)
  grep -qx -- --yes <<<"$offers" && fail "$shell offers --yes to show"
done

zsh -n "$dir/_veilbox-keydata" || fail "zsh cannot parse its completion"

if [ "$failures" -ne 0 ]; then
  echo "$failures completion checks failed" >&2
  exit 1
fi
echo "completions agree with --help; bash and fish complete commands, options and files"
