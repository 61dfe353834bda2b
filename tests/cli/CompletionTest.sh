#!/usr/bin/env bash
# The shell completions and the manual pages against the core's table of actions and the program
# itself: the program has a command for each action; every command and option that --help lists
# appears in each completion; bash's and fish's, run for real, offer every command, --yes exactly
# to the actions that ask first, then complete options and file names; zsh's parses. The tool's
# manual page shows each action's command with --yes and DATAFILE where the table says, and the
# window's names each action by its caption and access key.
# Usage: CompletionTest.sh PROGRAM ACTION_ROWS COMPLETIONS_FOLDER MANUAL WINDOW_MANUAL
set -uo pipefail
program=$(realpath "$1")
rows=$("$2") || exit 1
dir=$(realpath "$3")
manual=$4
window_manual=$5
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

commands=$("$program" --help | awk '/^Subcommands:/ { on = 1; next } on && !NF { exit } on { print $1 }')
[ "$(wc -w <<<"$commands")" -ge 6 ] || fail "too few commands in --help: $commands"
[ "$(wc -l <<<"$rows")" -ge 3 ] || fail "too few actions in the table: $rows"

# Each action of the table: a command of the program, in the manual page's synopsis with what it
# takes, and in the window's manual page by its caption and access key.
while IFS=$'\t' read -r command irreversible data caption key; do
  grep -qx -- "$command" <<<"$commands" || fail "--help lacks the action $command"
  synopsis=$(name=".B ${command//-/'\-'}" \
    awk '$0 == ENVIRON["name"] { on = 1 } on && /^\.br/ { exit } on' "$manual")
  [ -n "$synopsis" ] || fail "the manual's synopsis lacks $command"
  for part in '\-y' DATAFILE; do
    wanted=$([ "$part" = DATAFILE ] && echo "$data" || echo "$irreversible")
    if grep -qF -- "$part" <<<"$synopsis"; then has=1; else has=0; fi
    [ "$has" = "$wanted" ] || fail "the manual's synopsis of $command: $part is $has, the table says $wanted"
  done
  grep -qxF -- ".B $caption" "$window_manual" || fail "the window's manual lacks the caption $caption"
  grep -qF -- "Alt+${key^^}" "$window_manual" || fail "the window's manual lacks Alt+${key^^} ($caption)"
done <<<"$rows"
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
  # --yes to the actions that ask first, and to no other.
  while IFS=$'\t' read -r command irreversible _; do
    offers=$("${shell}_offers" veilbox-keydata "$command" --)
    if grep -qx -- --yes <<<"$offers"; then has=1; else has=0; fi
    [ "$has" = "$irreversible" ] || fail "$shell offers --yes to $command: $has, the table says $irreversible"
  done <<<"$rows"
  offers=$("${shell}_offers" veilbox-keydata show --)
  grep -qx -- --yes <<<"$offers" && fail "$shell offers --yes to show"
done

zsh -n "$dir/_veilbox-keydata" || fail "zsh cannot parse its completion"

if [ "$failures" -ne 0 ]; then
  echo "$failures completion checks failed" >&2
  exit 1
fi
echo "completions agree with --help; bash and fish complete commands, options and files"
