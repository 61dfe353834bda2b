// What a window's Modify button does, the same for every window: the run prepared (the
// existence test first, by the open itself), the question before an irreversible write, the
// backup it may ask for, the commit, and one report at the end.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "keydata/Failure.hpp"
#include "keydata/KeyBlockAction.hpp"
#include "keydata/RunNotes.hpp"

namespace keydata {

// The user's answer to the question before an irreversible write.
enum class OverwriteChoice { Cancel, Overwrite, BackUpAndOverwrite };

// Where the save dialog for a backup starts: the volume's folder (empty: the current one), and
// the name it offers, "<volume file name>.keys".
struct BackupSuggestion {
  std::string folder;
  std::string fileName;
};

// How a run from the window ended: nothing more to show (the user cancelled, or the run
// completed an interrupted one instead, which `notify` has shown), "Finished." (with the run's
// warnings beneath it, WarningsText), or a failure.
struct ModifyReport {
  enum class Ending { Cancelled, Finished, Failed };
  Ending ending = Ending::Finished;
  MaybeFailure failure;           // set when Failed
  std::string backupPath;         // where the backup was made, when Finished with one
  std::vector<Warning> warnings;  // the run's warnings, when Finished
};

// The texts the windows show, made here so both show the same words.
inline constexpr char kFinishedText[] = "Finished.";
// "The second key block of" + lineBreak + path + lineBreak + "will be overwritten. This cannot
// be undone.", the path as `showPath` shows it (as it is when unset).
std::string OverwriteQuestion(const std::string& volumePath, const std::string& lineBreak,
                              const ShowPath& showPath = {});

// Every one but showPath must be set (asserted).
struct ModifyPrompts {
  // Shows a notice and returns when the user has dismissed it: that an interrupted run on the
  // volume was completed from its journal, and nothing else done.
  std::function<void(const std::string& text)> notify;
  // Asked once the checks have passed, only before an irreversible write; the volume is held
  // meanwhile.
  std::function<OverwriteChoice(const std::string& volumePath)> askOverwrite;
  // Asked after BackUpAndOverwrite: the backup's path, or nothing when the user cancels. The
  // dialog must not offer to replace a file: a name that exists is refused by the run.
  std::function<std::optional<std::string>(const BackupSuggestion& suggestion)> chooseBackupPath;
  // Called once at the end; a Cancelled report is shown as nothing at all.
  std::function<void(const ModifyReport& report)> report;
  // How the window shows a path in the notice; may be left unset (the path as it is, quoted).
  ShowPath showPath;
};

// `volumePath` and `dataFilePath` exactly as typed.
void PerformModify(const std::string& volumePath, KeyBlockAction action,
                   const std::string& dataFilePath, const ModifyPrompts& prompts);

// The suggestion for a volume path: its folder and "<file name>.keys" (both delimiters on
// Windows, "/" elsewhere).
BackupSuggestion SuggestBackup(const std::string& volumePath);

}  // namespace keydata
