// The words the front ends show around a run, each under an id, so that the windows and the
// command-line tool lay out the same words and a catalogue of translations can be keyed by the
// id. The failures' and warnings' texts are keyed by their kinds (Messages.cpp); the actions'
// captions and help lines by the action (KeyBlockAction.hpp).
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
};

// The text as it is written, "{0}" and "\n" in it.
std::string Text(TextId id);

// The text with `arguments` in the places "{0}", "{1}"... and `lineBreak` at each "\n".
std::string Format(TextId id, std::initializer_list<std::string_view> arguments = {},
                   std::string_view lineBreak = "\n");

}  // namespace keydata
