# bash completion for veilbox-keydata. Kept in step with the program by a test that compares it
# with `veilbox-keydata --help`, each command's --help and the core's table of actions.
_veilbox_keydata() {
  local cur prev words cword
  _init_completion || return

  local commands="swap randomize from-file backup restore show recover"
  local command="" i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      swap | randomize | from-file | backup | restore | show | recover)
        command=${words[i]}
        break
        ;;
    esac
  done

  if [[ -z $command ]]; then
    if [[ $cur == -* ]]; then
      COMPREPLY=($(compgen -W "-h --help --version -v --verbose" -- "$cur"))
    else
      COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    fi
    return
  fi

  local options="-h --help -v --verbose"
  case $command in
    swap) options+=" --backup" ;;
    randomize | from-file) options+=" -y --yes --backup" ;;
    restore | recover) options+=" -y --yes --force" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  # Every argument, and the value of --backup, is a file.
  _filedir
}
complete -F _veilbox_keydata veilbox-keydata
