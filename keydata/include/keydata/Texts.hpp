// Every text the user reads, each under an id, so that the windows and the command-line tool lay
// out the same words and a catalogue of translations can be keyed by the id: the words around a
// run, and those of the failures, warnings and notices, which Messages.cpp picks by their kinds.
// The actions' captions and help lines are in their own table (KeyBlockAction.hpp), keyed by
// the action, so that an action is added in one place.
//
// A text holds "{0}", "{1}" where Format puts its arguments (a translation may move them), and
// "\n" where a line breaks (Format puts the front end's own line break there). The front ends
// turn the result into their toolkit's form; in a caption, an '&' marks the access key.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace keydata {

enum class TextId {
  // The form's own words, in both windows ('&' before an access key).
  FormWarning,
  VolumeLabel,
  ActionsGroup,
  DataFileLabel,
  BrowseCaption,
  ModifyCaption,
  CloseCaption,
  OkCaption,              // the Qt window's boxes (the Windows ones are the system's)
  MessageAccessibleName,  // a box's text and the OS's reason, for screen readers
  ReasonAccessibleName,
  // Both windows.
  Finished,            // the box at the end of a run that did its work
  BackupSavedIn,       // beneath "Finished.", before the backup's path
  OverwriteQuestion,   // {0} the volume
  BackUpAndOverwrite,  // the question's buttons, left to right
  Overwrite,
  Cancel,
  BackupDialogTitle,  // the save dialog for the backup
  BackupFilterName,   // its filters, the first chosen at first
  EveryFileFilterName,
  NoFileNamed,      // a path left empty
  BrowseForVolume,  // the "..." buttons, for screen readers
  BrowseForDataFile,
  VersionAccessibleName,  // {0} the version label's text
  // The command-line tool.
  ArgumentNotUnicode,
  NotConfirmed,          // {0} the volume
  NoOneToAsk,            // {0} what was refused, {1} "terminal" or "console"
  OverwriteSecondAsked,  // {0} the volume; asked before an action that writes the second block
  OverwriteSecondRefused,
  RestoreAsked,  // {0} the volume, {1} the backup
  RestoreRefused,
  RecoverAsked,  // {0} the volume, {1} BothKeyBlocks or SecondKeyBlock
  RecoverRefused,
  BothKeyBlocks,
  SecondKeyBlock,
  NothingPending,     // {0} the volume
  WarningLine,        // {0} the warning
  FirstBlockSummary,  // {0} the offset, {1} the fingerprint
  SecondBlockSummary,
  BlocksEqual,
  BlocksDiffer,
  UsageHint,            // after every usage error
  UnknownCommand,       // {0} the word
  OptionBeforeCommand,  // {0} the option
  WriteError,           // {0} the program, {1} the OS's reason
  // The command-line tool's help.
  ProgramHelp,
  VersionHelp,
  VerboseHelp,
  VolumeHelp,
  YesHelp,
  BackupOptionHelp,
  DataFileHelp,
  BackupCommandHelp,
  BackupFileHelp,
  RestoreCommandHelp,
  RestoreFileHelp,
  RestoreForceHelp,
  RecoverCommandHelp,
  RecoverForceHelp,
  ShowCommandHelp,
  ShowFileHelp,
  ExitStatusHelp,
  // The failures' texts, keyed by their kinds in Messages.cpp; "\n" where the path follows.
  FailVolumeDoesNotExist,  // {0} the volume, quoted
  FailVolumeIsFolder,      // {0} the path, quoted
  FailOpenVolume,
  FailReadVolume,
  FailWriteVolume,
  FailVolumeTooSmall,
  FailOpenDataFile,
  FailReadDataFile,
  FailDataFileTooSmall,  // {0} the bytes it must hold
  FailNoRandomData,
  FailCreateBackup,
  FailWriteBackup,
  FailOpenBackup,
  FailReadBackup,
  FailBackupTooSmall,  // {0} the bytes it must hold
  FailBackupOfAnotherVolume,
  FailOpenFile,
  FailReadFile,
  FailFileTooSmall,  // {0} the bytes it must hold
  FailNoFingerprint,
  FailNoVolumeNamed,
  FailCreateJournal,
  FailWriteJournal,
  FailReadJournal,
  FailRemoveJournal,
  FailJournalDoesNotMatch,
  FailJournalNotTrusted,
  FailJournalOfAnotherFile,
  FailJournalDamaged,
  FailJournalPending,
  FailNoPendingJournal,
  FailNoPlaceForJournal,
  // What a journal's refusal means and what to do; {0} the command to run.
  AdviceJournalDoesNotMatch,
  AdviceJournalNotTrusted,  // {1} OwnedBy or nothing
  AdviceJournalOfAnotherFile,
  AdviceJournalDamaged,
  AdviceJournalPending,
  AdviceJournalUnreadable,  // {1} the account
  OwnedBy,                  // {0} the account
  // The journal could go neither beside the volume nor in the state folder: the latter's part.
  StateFolderRefusedToo,  // the folder and why follow, each on a line of its own
  // What was kept after a write or flush that failed; {0} a path.
  KeptInJournal,
  KeptAlsoInBackup,
  NextRunCompletes,
  NotWrittenButUnconfirmed,
  KeptInBackup,
  BackupNotRemoved,
  // The core's own reasons (Reason.hpp).
  ReasonFileShortened,
  ReasonFileSizeLimit,
  ReasonUnknown,
  // The warnings; {0} the OS's reason, {1} the file, {2} OwnedBy or nothing.
  WarnBackupFolderNotFlushed,
  WarnBackupModeNotKept,
  WarnJournalNameTaken,
  WarnJournalNotRemoved,
  // The notice of an interrupted run completed: {0} InterruptedRun or InterruptedRunOf, {1} the
  // volume, {2} StartedAt or nothing.
  CompletedNotice,
  InterruptedRun,
  InterruptedRunOf,  // {0} the command
  StartedAt,         // {0} the time
  NothingElseDone,   // after the notice of a run completed instead
  // What show says of a pending journal: {0} the journal, {1} PendingOwnedBy or nothing.
  PendingJournal,  // the opening of all but PendingEmptyName
  PendingOwnedBy,  // {0} the account
  PendingEmptyName,
  PendingComplete,
  PendingRefuse,
  PendingNotTrusted,
  PendingOfAnotherFile,
  PendingDamaged,
  PendingUnreadable,
};

// The text as it is written, "{0}" and "\n" in it.
std::string Text(TextId id);

// The text with `arguments` in the places "{0}", "{1}"... and `lineBreak` at each "\n".
std::string Format(TextId id, std::initializer_list<std::string_view> arguments = {},
                   std::string_view lineBreak = "\n");

}  // namespace keydata
