# fish completion for veilbox-keydata. Kept in step with the program by a test that compares it
# with `veilbox-keydata --help`, each command's --help and the core's table of actions.
set -l commands swap randomize from-file backup restore show recover
set -l none "not __fish_seen_subcommand_from $commands"

complete -c veilbox-keydata -f
complete -c veilbox-keydata -n $none -a swap -d 'Exchange the first and the second key block'
complete -c veilbox-keydata -n $none -a randomize -d 'Overwrite the second key block with random bytes'
complete -c veilbox-keydata -n $none -a from-file -d 'Overwrite the second key block from a file'
complete -c veilbox-keydata -n $none -a backup -d 'Copy both key blocks to a new file'
complete -c veilbox-keydata -n $none -a restore -d 'Put back both key blocks from a backup'
complete -c veilbox-keydata -n $none -a show -d 'Show a fingerprint of each key block'
complete -c veilbox-keydata -n $none -a recover -d 'Complete the run that was cut short, from its journal'

complete -c veilbox-keydata -s h -l help -d 'Print help and exit'
complete -c veilbox-keydata -n $none -l version -d 'Print the version and exit'
complete -c veilbox-keydata -s v -l verbose -d 'Print "Finished." once the command has done its work'
complete -c veilbox-keydata -n '__fish_seen_subcommand_from randomize from-file restore recover' -s y -l yes -d 'Do not ask for confirmation'
complete -c veilbox-keydata -n '__fish_seen_subcommand_from swap randomize from-file' -l backup -r -F -d 'First back up the key blocks to FILE'
complete -c veilbox-keydata -n '__fish_seen_subcommand_from restore' -l force -d 'Restore even a backup that was not taken from this volume'
complete -c veilbox-keydata -n '__fish_seen_subcommand_from recover' -l force -d 'Complete it even where the key blocks differ from both states it records'
# Every argument of a command is a file.
complete -c veilbox-keydata -n "__fish_seen_subcommand_from $commands" -F
