#include "keydata/ModifyFlow.hpp"

#include "keydata/PreparedRun.hpp"
#include "platform/Path.hpp"

namespace keydata {

std::string OverwriteQuestion(const std::string& volumePath, const std::string& lineBreak) {
  return "The second key block of" + lineBreak + volumePath + lineBreak +
         "will be overwritten. This cannot be undone.";
}

std::string BackupFolderRemark(const std::error_code& reason) {
  return "The backup is whole, but its folder could not be flushed to the disk (" +
         reason.message() + "): a power cut in the next minute could lose its name.";
}

BackupSuggestion SuggestBackup(const std::string& volumePath) {
  platform::PathParts parts = platform::SplitPath(volumePath);
  return {std::move(parts.folder), parts.name + ".keys"};
}

void PerformModify(const std::string& volumePath, KeyBlockAction action,
                   const std::string& dataFilePath, const ModifyPrompts& prompts) {
  using Ending = ModifyReport::Ending;
  PreparedRun run;
  if (Outcome failure =
          PreparedRun::Prepare(Modification{volumePath, action, dataFilePath, {}}, run)) {
    prompts.report({Ending::Failed, std::move(failure), {}, {}});
    return;
  }
  std::string madeBackup;
  if (run.Irreversible()) {
    switch (prompts.askOverwrite(volumePath)) {
      case OverwriteChoice::Cancel:
        run.Abandon();
        prompts.report({Ending::Cancelled, std::nullopt, {}, {}});
        return;
      case OverwriteChoice::BackUpAndOverwrite: {
        const std::optional<std::string> backupPath =
            prompts.chooseBackupPath(SuggestBackup(volumePath));
        if (!backupPath) {
          run.Abandon();
          prompts.report({Ending::Cancelled, std::nullopt, {}, {}});
          return;
        }
        if (Outcome failure = run.AddBackup(*backupPath)) {
          run.Abandon();
          prompts.report({Ending::Failed, std::move(failure), {}, {}});
          return;
        }
        madeBackup = *backupPath;
        break;
      }
      case OverwriteChoice::Overwrite:
        break;
    }
  }
  if (Outcome failure = run.Commit()) {
    prompts.report({Ending::Failed, std::move(failure), {}, {}});
    return;
  }
  prompts.report({Ending::Finished, std::nullopt, run.BackupFolderNotFlushed(), madeBackup});
}

}  // namespace keydata
