// The English texts. The switch has no default: an id without its text does not compile
// (-Werror=switch). A translation would be a second such table, chosen once at start-up.
#include "keydata/Texts.hpp"

#include "util/ProgramNames.hpp"

namespace keydata {

namespace {

std::string_view English(TextId id) {
  switch (id) {
    case TextId::FormWarning:
      return "PLEASE ENSURE THAT YOU HAVE READ AND UNDERSTOOD THE INSTRUCTIONS CONTAINED IN "
             "\"README.TXT\" *BEFORE* USING THIS PROGRAM";
    case TextId::VolumeLabel:
      return "Veilbox &volume file:";
    case TextId::ActionsGroup:
      return "Obtain random data from:";
    case TextId::DataFileLabel:
      return "&Data filename:";
    case TextId::BrowseCaption:
      return "...";
    case TextId::ModifyCaption:
      return "&Modify";
    case TextId::CloseCaption:
      return "Close";
    case TextId::OkCaption:
      return "OK";
    case TextId::MessageAccessibleName:
      return "Message";
    case TextId::ReasonAccessibleName:
      return "Reason";
    case TextId::Finished:
      return "Finished.";
    case TextId::BackupSavedIn:
      return "The key blocks as they were are saved in:";
    case TextId::OverwriteQuestion:
      return "The second key block of\n{0}\nwill be overwritten. This cannot be undone.";
    case TextId::BackUpAndOverwrite:
      return "&Back Up and Overwrite\u2026";
    case TextId::Overwrite:
      return "&Overwrite";
    case TextId::Cancel:
      return "Cancel";
    case TextId::BackupDialogTitle:
      return "Back Up the Key Blocks";
    case TextId::BackupFilterName:
      return "Key block backups (*" VEILBOX_BACKUP_EXTENSION ")";
    case TextId::EveryFileFilterName:
      return "All files";
    case TextId::NoFileNamed:
      return "(no file named)";
    case TextId::BrowseForVolume:
      return "Browse for the volume file";
    case TextId::BrowseForDataFile:
      return "Browse for the data file";
    case TextId::VersionAccessibleName:
      return "Version: {0}";
    case TextId::ArgumentNotUnicode:
      return "An argument is not valid Unicode text.";
    case TextId::NotConfirmed:
      return "Not confirmed: {0} was left unchanged.";
    case TextId::NoOneToAsk:
      return "Refusing to {0} without confirmation: there is no {1} to ask on. Pass --yes to go "
             "ahead.";
    case TextId::OverwriteSecondAsked:
      return "Overwrite the second key block of {0}";
    case TextId::OverwriteSecondRefused:
      return "overwrite the second key block of {0}";
    case TextId::RestoreAsked:
      return "Replace both key blocks of {0} with those in {1}";
    case TextId::RestoreRefused:
      return "replace both key blocks of {0}";
    case TextId::RecoverAsked:
      return "Complete the interrupted run on {0} from its journal, overwriting {1} with what the "
             "journal holds";
    case TextId::RecoverRefused:
      return "overwrite the key blocks of {0}";
    case TextId::BothKeyBlocks:
      return "both key blocks";
    case TextId::SecondKeyBlock:
      return "the second key block";
    case TextId::NothingPending:
      return "No interrupted run is pending on {0}.";
    case TextId::WarningLine:
      return "Warning: {0}";
    case TextId::FirstBlockSummary:
      return "first key block at offset {0}: {1}";
    case TextId::SecondBlockSummary:
      return "second key block at offset {0}: {1}";
    case TextId::BlocksEqual:
      return "The two key blocks are equal.";
    case TextId::BlocksDiffer:
      return "The two key blocks differ.";
    case TextId::UsageHint:
      return "Run with --help for more information.";
    case TextId::UnknownCommand:
      return "Unknown command: {0}";
    case TextId::OptionBeforeCommand:
      return "The option {0} must follow the command it belongs to";
    case TextId::WriteError:
      return "{0}: write error: {1}";
    case TextId::ProgramHelp:
      return "Rewrites, in place, the two 1056-byte key blocks of a Veilbox volume file; backs "
             "them\nup and restores them. Touches no other byte and never changes the file's "
             "size.";
    case TextId::VersionHelp:
      return "Print the program's version and exit";
    case TextId::VerboseHelp:
      return "Print \"Finished.\" once the command has done its work";
    case TextId::VolumeHelp:
      return "The volume file";
    case TextId::YesHelp:
      return "Do not ask for confirmation";
    case TextId::BackupOptionHelp:
      return "First back up the key blocks to FILE, a new file, in the same run";
    case TextId::DataFileHelp:
      return "The file whose first 1056 bytes are used";
    case TextId::BackupCommandHelp:
      return "Copy the volume's first 7200 bytes, both key blocks, to FILE, a new file";
    case TextId::BackupFileHelp:
      return "The backup file to create";
    case TextId::RestoreCommandHelp:
      return "Put back both key blocks from FILE, a backup of at least 7200 bytes";
    case TextId::RestoreFileHelp:
      return "The backup file";
    case TextId::RestoreForceHelp:
      return "Restore even a backup that was not taken from this volume";
    case TextId::RecoverCommandHelp:
      return "Complete the run on VOLUME that was cut short, from its journal, and nothing else";
    case TextId::RecoverForceHelp:
      return "Complete it even where the key blocks differ from both states the journal records "
             "(asks first)";
    case TextId::ShowCommandHelp:
      return "Show a fingerprint of each key block of FILE, a volume or a backup, and whether the "
             "two are equal";
    case TextId::ShowFileHelp:
      return "The volume or backup file";
    case TextId::ExitStatusHelp:
      return "Exit status: 0 done; 1 failed or refused; 2 usage error; 3 done, but what it had to "
             "print\ncould not be written (do not run it again); 4 an interrupted run was "
             "completed from its\njournal instead, and nothing else was done (see what it says; "
             "run the command again if\nyou still want it).";
    case TextId::FailVolumeDoesNotExist:
      return "Volume file {0} does not exist";
    case TextId::FailVolumeIsFolder:
      return "{0} is a folder, not a volume file";
    case TextId::FailOpenVolume:
      return "Unable to open volume file:";
    case TextId::FailReadVolume:
      return "Unable to read volume file:";
    case TextId::FailWriteVolume:
      return "Unable to write volume file:";
    case TextId::FailVolumeTooSmall:
      return "This is not a Veilbox volume - it's WAY too small!";
    case TextId::FailOpenDataFile:
      return "Unable to open file containing random data:";
    case TextId::FailReadDataFile:
      return "Unable to read file containing random data:";
    case TextId::FailDataFileTooSmall:
      return "File containing random data too small. Must be at least {0} bytes";
    case TextId::FailNoRandomData:
      return "Unable to obtain random data";
    case TextId::FailCreateBackup:
      return "Unable to create backup file:";
    case TextId::FailWriteBackup:
      return "Unable to write backup file:";
    case TextId::FailOpenBackup:
      return "Unable to open backup file:";
    case TextId::FailReadBackup:
      return "Unable to read backup file:";
    case TextId::FailBackupTooSmall:
      return "Backup file too small. Must be at least {0} bytes";
    case TextId::FailBackupOfAnotherVolume:
      return "This backup was not taken from this volume: the bytes between its key blocks differ";
    case TextId::FailOpenFile:
      return "Unable to open file:";
    case TextId::FailReadFile:
      return "Unable to read file:";
    case TextId::FailFileTooSmall:
      return "File too small to hold both key blocks. Must be at least {0} bytes";
    case TextId::FailNoFingerprint:
      return "Unable to compute a fingerprint";
    case TextId::FailNoVolumeNamed:
      return "No volume file named";
    case TextId::FailCreateJournal:
      return "Unable to create journal file:";
    case TextId::FailWriteJournal:
      return "Unable to write journal file:";
    case TextId::FailReadJournal:
      return "Unable to read journal file:";
    case TextId::FailRemoveJournal:
      return "Unable to remove journal file:";
    case TextId::FailJournalDoesNotMatch:
      return "The volume's key blocks differ from both states that the journal of an interrupted "
             "run records, so it was not applied:";
    case TextId::FailJournalNotTrusted:
      return "A file that claims to be the journal of an interrupted run on this volume could have "
             "been written by another account, so it was not applied:";
    case TextId::FailJournalOfAnotherFile:
      return "The journal of an interrupted run at this volume's name was made for another file, "
             "so it was not applied:";
    case TextId::FailJournalDamaged:
      return "The journal of an interrupted run on this volume is damaged (it fails its checksum), "
             "so it was not applied. It is kept as:";
    case TextId::FailJournalPending:
      return "An interrupted run on this volume is still to be completed from its journal:";
    case TextId::FailNoPendingJournal:
      return "No interrupted run is pending on this volume: there is nothing to complete";
    case TextId::FailNoPlaceForJournal:
      return "There is no place for this run's journal: a disk's journal goes in your state "
             "folder, and there is none. Nothing was written";
    case TextId::AdviceJournalDoesNotMatch:
      return "A write cut short, or another program, may have done it. Either restore the key "
             "blocks from a backup, or complete the run from the journal, overwriting what they "
             "hold now: {0}\nThe journal is kept until one of them runs.";
    case TextId::AdviceJournalNotTrusted:
      return "The file{1} is not yours, root's or the volume owner's, or others may write it, or "
             "it has more than one name. Nothing was written, and it is kept. If that account ran "
             "a command on this volume that was cut short, ask it to run: {0}\nOtherwise someone "
             "may be trying to change your key blocks: move the volume to a folder only you may "
             "write, and check it against a backup.";
    case TextId::AdviceJournalOfAnotherFile:
      return "The volume was replaced since (another file has its name). Nothing was written. If "
             "that was not meant, put back the file the run was on, under this name, and run the "
             "command again; if it was, remove the journal.";
    case TextId::AdviceJournalDamaged:
      return "The volume's key blocks may be as the interrupted run left them, half written. Check "
             "them (show) against a backup, and restore the backup if they differ: restore still "
             "runs. Then delete the journal kept above; until then every other command on this "
             "volume refuses to run.";
    case TextId::AdviceJournalPending:
      return "Complete it first, with: {0}\nA backup now would keep the volume as the interrupted "
             "run left it, half done.";
    case TextId::AdviceJournalUnreadable:
      return "It belongs to {1}: ask that account to complete it, with: {0}";
    case TextId::OwnedBy:
      return " (owned by {0})";
    case TextId::StateFolderRefusedToo:
      return "It could not go in your state folder instead:";
    case TextId::KeptInJournal:
      return "The key blocks' state on the disk could not be confirmed. The way back is kept in "
             "the journal:\n{0}";
    case TextId::KeptAlsoInBackup:
      return "and in the backup made for this run:\n{0}";
    case TextId::NextRunCompletes:
      return "Once the disk is sound, the next run on this volume completes this run from the "
             "journal.";
    case TextId::NotWrittenButUnconfirmed:
      return "The volume was not written in place, but what the disk holds of this file could not "
             "be confirmed.";
    case TextId::KeptInBackup:
      return "The backup made for this run is kept in:\n{0}";
    case TextId::BackupNotRemoved:
      return "The backup made for this run could not be removed:\n{0}";
    case TextId::ReasonFileShortened:
      return "the file was made shorter meanwhile";
    case TextId::ReasonFileSizeLimit:
      return "the file size limit of this process is below the end of the second key block";
    case TextId::ReasonUnknown:
      return "unknown reason";
    case TextId::WarnBackupFolderNotFlushed:
      return "The backup is whole, but its folder could not be flushed to the disk ({0}): a power "
             "cut in the next minute could lose its name.";
    case TextId::WarnBackupModeNotKept:
      return "The backup is whole, but its file system keeps no file modes ({0}), so it could not "
             "be made readable by you alone:\n{1}\nWhoever may read that folder may read the "
             "backup.";
    case TextId::WarnJournalNameTaken:
      return "A file that is not this run's journal{2} has the journal's name beside the volume, "
             "and was left as it is:\n{1}\nThis run's journal went to your state folder instead.";
    case TextId::WarnJournalNotRemoved:
      return "The run is done, but its journal could not be removed ({0}):\n{1}\nThe next run on "
             "this volume removes it.";
    case TextId::CompletedNotice:
      return "An interrupted {0} on {1}{2} has now been completed from its journal.";
    case TextId::InterruptedRun:
      return "run";
    case TextId::InterruptedRunOf:
      return "run of {0}";
    case TextId::StartedAt:
      return " (started {0})";
    case TextId::NothingElseDone:
      return " Nothing else was done: run your command again if you still want it.";
    case TextId::PendingJournal:
      return "A journal of an interrupted run is pending{1}:\n{0}\n";
    case TextId::PendingOwnedBy:
      return ", owned by {0}";
    case TextId::PendingEmptyName:
      return "An empty file is left at the journal's name:\n{0}\nA run was cut short before its "
             "journal was whole, so nothing was written from it: the next run that writes to this "
             "volume removes it.";
    case TextId::PendingComplete:
      return "The next run on this volume completes that run from it, and does nothing else; the "
             "fingerprints above are of the blocks as they are now.";
    case TextId::PendingRefuse:
      return "The volume's key blocks differ from both states that the journal records: the next "
             "run refuses to go on until recover --force completes it or restore puts a backup "
             "back.";
    case TextId::PendingNotTrusted:
      return "Another account could have written it, so no run applies it: every run but show "
             "refuses to go on while it is there.";
    case TextId::PendingOfAnotherFile:
      return "It was made for another file than the one now at this name: every run but show "
             "refuses to go on while it is there.";
    case TextId::PendingDamaged:
      return "It is damaged (it fails its checksum): every run but show and restore refuses to go "
             "on while it is there.";
    case TextId::PendingUnreadable:
      return "This account may not read it: every run but show refuses to go on while it is there.";
  }
  return {};
}

}  // namespace

std::string Text(TextId id) { return std::string(English(id)); }

std::string Format(TextId id, std::initializer_list<std::string_view> arguments,
                   std::string_view lineBreak) {
  const std::string_view text = English(id);
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\n') {
      out += lineBreak;
    } else if (c == '{' && at + 2 < text.size() && text[at + 2] == '}' && text[at + 1] >= '0' &&
               static_cast<std::size_t>(text[at + 1] - '0') < arguments.size()) {
      out += *(arguments.begin() + (text[at + 1] - '0'));
      at += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace keydata
