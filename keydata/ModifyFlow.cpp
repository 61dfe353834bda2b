#include "keydata/ModifyFlow.hpp"

#include <cassert>

#include "keydata/Texts.hpp"
#include "platform/Path.hpp"
#include "util/ProgramNames.hpp"

namespace keydata {
namespace {

struct Prepared {
  MaybeFailure failure;
  OverwriteAsked asked;
};

Prepared Prepare(const RunRequest& request, PreparedRun& run) {
  return std::visit(
      [&run](const auto& what) {
        Prepared prepared;
        prepared.failure = PreparedRun::Prepare(what, run);
        prepared.asked.volumePath = what.volumePath;
        prepared.asked.writesFirst = run.WritesFirst();
        using What = std::decay_t<decltype(what)>;
        if constexpr (std::is_same_v<What, Restoration>) {
          prepared.asked.run = OverwriteAsked::Run::Restoration;
          prepared.asked.backupPath = what.backupPath;
        } else if constexpr (std::is_same_v<What, Recovery>) {
          prepared.asked.run = OverwriteAsked::Run::Recovery;
        }
        return prepared;
      },
      request);
}

}  // namespace

std::string OverwriteQuestion(const std::string& volumePath, const std::string& lineBreak,
                              const ShowPath& showPath) {
  return Format(TextId::OverwriteQuestion, {showPath ? showPath(volumePath) : volumePath},
                lineBreak);
}

std::string FinishedText(const std::string& backupPath, const std::string& lineBreak,
                         const ShowPath& showPath) {
  std::string text(Text(TextId::Finished));
  if (!backupPath.empty()) {
    text += lineBreak + std::string(Text(TextId::BackupSavedIn)) + lineBreak +
            (showPath ? showPath(backupPath) : backupPath);
  }
  return text;
}

BackupSuggestion SuggestBackup(const std::string& volumePath) {
  platform::PathParts parts = platform::SplitPath(volumePath);
  return {std::move(parts.folder), parts.name + util::kBackupExtension};
}

void PerformRun(const RunRequest& request, const ModifyPrompts& prompts,
                const std::string& backupPath) {
  assert(prompts.notify && prompts.askOverwrite && prompts.chooseBackupPath && prompts.report);
  using Ending = ModifyReport::Ending;
  ModifyReport report;
  const auto end = [&](Ending ending, MaybeFailure failure = std::nullopt) {
    report.ending = ending;
    report.failure = std::move(failure);
    prompts.report(report);
  };
  PreparedRun run;
  Prepared prepared = Prepare(request, run);
  if (prepared.failure) return end(Ending::Failed, std::move(prepared.failure));
  const OverwriteAsked& asked = prepared.asked;
  if (!run.Ready()) {
    if (asked.run == OverwriteAsked::Run::Recovery) {
      report.notes = run.Notes();  // what there was to complete, done
      return end(Ending::Finished);
    }
    // That alone: the notice says so, and the next run goes on as usual.
    prompts.notify(CompletionNotice(asked.volumePath, run.Notes(), true, prompts.showPath));
    return end(Ending::CompletedInstead);
  }
  if (!backupPath.empty()) {
    if (MaybeFailure failure = run.AddBackup(backupPath)) return end(Ending::Failed, failure);
    report.backupPath = backupPath;
  }
  if (run.Irreversible()) {
    switch (prompts.askOverwrite(asked)) {
      case OverwriteChoice::Cancel:
        run.Abandon();
        return end(Ending::Cancelled);
      case OverwriteChoice::BackUpAndOverwrite: {
        const std::optional<std::string> chosen =
            prompts.chooseBackupPath(SuggestBackup(asked.volumePath));
        if (!chosen) {
          run.Abandon();
          return end(Ending::Cancelled);
        }
        if (MaybeFailure failure = run.AddBackup(*chosen)) {
          run.Abandon();
          return end(Ending::Failed, std::move(failure));
        }
        report.backupPath = *chosen;
        break;
      }
      case OverwriteChoice::Overwrite:
        break;
    }
  }
  if (MaybeFailure failure = run.Commit()) {
    report.backupPath.clear();
    return end(Ending::Failed, std::move(failure));
  }
  report.committed = true;
  report.notes = run.Notes();
  end(Ending::Finished);
}

void PerformModify(const std::string& volumePath, KeyBlockAction action,
                   const std::string& dataFilePath, const ModifyPrompts& prompts) {
  PerformRun(Modification{volumePath, action, dataFilePath}, prompts);
}

}  // namespace keydata
