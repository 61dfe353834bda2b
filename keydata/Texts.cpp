// The English texts. The switch has no default: an id without its text does not compile
// (-Werror=switch). A translation would be a second such table, chosen once at start-up.
#include "keydata/Texts.hpp"

namespace keydata {

namespace {

std::string_view English(TextId id) {
  switch (id) {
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
      return "Key block backups (*.keys)";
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
