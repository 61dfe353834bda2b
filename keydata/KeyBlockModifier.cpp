#include "keydata/KeyBlockModifier.hpp"

#include "keydata/ModifyFlow.hpp"

namespace keydata {

bool ModifyKeyBlocks(const std::string& volumePath, KeyBlockAction action,
                     const std::string& dataFilePath, const NotifyUser& notify) {
  bool made = false;
  ModifyPrompts prompts;
  // An interrupted run completed instead: said, and this one not made.
  prompts.notify = [&notify](const std::string& text) {
    if (notify) notify(text);
  };
  prompts.askOverwrite = [](const OverwriteAsked&) { return OverwriteChoice::Overwrite; };
  prompts.chooseBackupPath = [](const BackupSuggestion&) { return std::nullopt; };
  prompts.report = [&](const ModifyReport& report) {
    made = report.ending == ModifyReport::Ending::Finished;
    if (report.ending != ModifyReport::Ending::Failed || !report.failure) return;
    Failure failure = *report.failure;
    // Its callers have made sure the path names a file; one that does not cannot be opened.
    if (NamesNoVolume(failure.kind)) failure.kind = FailureKind::UnableToOpenVolume;
    if (notify) notify(NotifyText(failure));
  };
  PerformModify(volumePath, action, dataFilePath, prompts);
  return made;
}

}  // namespace keydata
