#include "keydata/ModifyFlow.hpp"

#include <cassert>

#include "keydata/PreparedRun.hpp"
#include "platform/Path.hpp"

namespace keydata {

std::string OverwriteQuestion(const std::string& volumePath, const std::string& lineBreak,
                              const ShowPath& showPath) {
  return "The second key block of" + lineBreak + (showPath ? showPath(volumePath) : volumePath) +
         lineBreak + "will be overwritten. This cannot be undone.";
}

BackupSuggestion SuggestBackup(const std::string& volumePath) {
  platform::PathParts parts = platform::SplitPath(volumePath);
  return {std::move(parts.folder), parts.name + ".keys"};
}

void PerformModify(const std::string& volumePath, KeyBlockAction action,
                   const std::string& dataFilePath, const ModifyPrompts& prompts) {
  assert(prompts.notify && prompts.askOverwrite && prompts.chooseBackupPath && prompts.report);
  using Ending = ModifyReport::Ending;
  const auto fail = [&](MaybeFailure failure) {
    ModifyReport report;
    report.ending = Ending::Failed;
    report.failure = std::move(failure);
    prompts.report(report);
  };
  const auto cancel = [&] {
    ModifyReport report;
    report.ending = Ending::Cancelled;
    prompts.report(report);
  };
  PreparedRun run;
  MaybeFailure prepared = PreparedRun::Prepare(Modification{volumePath, action, dataFilePath}, run);
  if (prepared) return fail(std::move(prepared));
  if (!run.Notes().completedJournal.empty()) {
    // That alone: the notice says so, and the next Modify runs as usual.
    prompts.notify(CompletionNotice(volumePath, run.Notes(), true, prompts.showPath));
    return cancel();
  }
  std::string backupPath;
  if (run.Irreversible()) {
    switch (prompts.askOverwrite(volumePath)) {
      case OverwriteChoice::Cancel:
        run.Abandon();
        return cancel();
      case OverwriteChoice::BackUpAndOverwrite: {
        const std::optional<std::string> chosen =
            prompts.chooseBackupPath(SuggestBackup(volumePath));
        if (!chosen) {
          run.Abandon();
          return cancel();
        }
        if (MaybeFailure failure = run.AddBackup(*chosen)) {
          run.Abandon();
          return fail(std::move(failure));
        }
        backupPath = *chosen;
        break;
      }
      case OverwriteChoice::Overwrite:
        break;
    }
  }
  if (MaybeFailure failure = run.Commit()) return fail(std::move(failure));
  ModifyReport report;
  report.ending = Ending::Finished;
  report.backupPath = backupPath;
  report.warnings = run.Notes().warnings;
  prompts.report(report);
}

}  // namespace keydata
