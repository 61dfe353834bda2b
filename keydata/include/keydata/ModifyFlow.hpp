// What every front end does with a run, the same for the windows' Modify button and for the
// command-line tool's commands: the run prepared (the existence test first, by the open itself),
// a backup asked for in advance, the question before an irreversible write, the backup the answer
// may ask for, the commit, and one report at the end. The front ends only ask and show.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "keydata/Failure.hpp"
#include "keydata/KeyBlockAction.hpp"
#include "keydata/PreparedRun.hpp"
#include "keydata/RunNotes.hpp"

namespace keydata {

// The user's answer to the question before an irreversible write.
enum class OverwriteChoice { Cancel, Overwrite, BackUpAndOverwrite };

// What the question is about: which run, on which volume, and what it will overwrite.
struct OverwriteAsked {
  enum class Run { Modification, Restoration, Recovery };
  Run run = Run::Modification;
  std::string volumePath;
  std::string backupPath;    // a restoration's backup
  bool writesFirst = false;  // the first key block is overwritten too
};

// Where the save dialog for a backup starts: the volume's folder (empty: the current one), and
// the name it offers, "<volume file name>.keys".
struct BackupSuggestion {
  std::string folder;
  std::string fileName;
};

// How a run ended: nothing more to show (the user cancelled), an interrupted run completed
// instead of this one (which `notify` has shown), done (with the run's notes: its warnings, and
// for a recovery the journal it completed), or a failure.
struct ModifyReport {
  enum class Ending { Cancelled, Finished, Failed, CompletedInstead };
  Ending ending = Ending::Finished;
  MaybeFailure failure;    // set when Failed
  std::string backupPath;  // where the backup was made, when Finished with one
  RunNotes notes;          // when Finished: its warnings, and a recovery's completed journal
  // The run's own writes were made: false for a recovery that found nothing to force and did
  // what there was to do (if anything) while it was prepared.
  bool committed = false;
};

// "The second key block of" + lineBreak + path + lineBreak + "will be overwritten. This cannot
// be undone.", the path as `showPath` shows it (as it is when unset).
std::string OverwriteQuestion(const std::string& volumePath, const std::string& lineBreak,
                              const ShowPath& showPath = {});

// "Finished.", and after a backup where it is, so the user can find it to restore from: the same
// words in both windows.
std::string FinishedText(const std::string& backupPath, const std::string& lineBreak,
                         const ShowPath& showPath = {});

// Every one but showPath must be set (asserted).
struct ModifyPrompts {
  // Shows a notice and returns when the user has dismissed it: that an interrupted run on the
  // volume was completed from its journal, and nothing else done.
  std::function<void(const std::string& text)> notify;
  // Asked once the checks have passed, only before an irreversible write; the volume is held
  // meanwhile.
  std::function<OverwriteChoice(const OverwriteAsked& asked)> askOverwrite;
  // Asked after BackUpAndOverwrite: the backup's path, or nothing when the user cancels. The
  // dialog must not offer to replace a file: a name that exists is refused by the run.
  std::function<std::optional<std::string>(const BackupSuggestion& suggestion)> chooseBackupPath;
  // Called once at the end.
  std::function<void(const ModifyReport& report)> report;
  // How the front end shows a path in the notice; may be left unset (the path as it is, quoted).
  ShowPath showPath;
};

using RunRequest = std::variant<Modification, Restoration, Recovery>;

// Runs `request` with `prompts`. `backupPath`, when given, is a backup made before the question,
// so that one that cannot be made is said before anything is asked. A recovery's completion of
// a journal is its own work, not a run completed instead.
void PerformRun(const RunRequest& request, const ModifyPrompts& prompts,
                const std::string& backupPath = {});

// The windows' Modify: `volumePath` and `dataFilePath` exactly as typed.
void PerformModify(const std::string& volumePath, KeyBlockAction action,
                   const std::string& dataFilePath, const ModifyPrompts& prompts);

// The suggestion for a volume path: its folder and "<file name>.keys" (both delimiters on
// Windows, "/" elsewhere).
BackupSuggestion SuggestBackup(const std::string& volumePath);

}  // namespace keydata
