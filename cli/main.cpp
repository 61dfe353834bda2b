// veilbox-keydata: the key block operations of the window, for terminals, servers and scripts,
// with a backup and restore of the key blocks besides. A run goes through the core's flow
// (keydata::PerformRun), the same as the windows'; here are only its terminal prompts and how
// the report is printed. Exit status: see ExitStatus.hpp.
#include "Arguments.hpp"
#include "Confirmation.hpp"
#include "ExitStatus.hpp"
#include "FailureText.hpp"
#include "Output.hpp"
#include "ProgramStart.hpp"
#include "Utf8Arguments.hpp"
#include "keydata/Backup.hpp"
#include "keydata/KeyBlockSummary.hpp"
#include "keydata/ModifyFlow.hpp"
#include "keydata/Texts.hpp"
#include "util/OwnVersion.hpp"
#include "util/TerminalText.hpp"
#include "util/VersionText.hpp"

namespace {

using cli::kFailure;
using cli::kSuccess;
using cli::kUsageError;
using keydata::Format;
using keydata::TextId;

void PrintLine(TextId id, std::initializer_list<std::string_view> arguments = {}) {
  cli::PrintError(Format(id, arguments) + "\n");
}

// The message, with the OS's reason beside the text it belongs to, so a user knows what to do.
int Fail(const keydata::Failure& failure, const cli::Arguments& arguments) {
  cli::PrintError(cli::FailureText(failure, arguments));
  return kFailure;
}

// The question on the terminal, and what is refused without one.
std::pair<std::string, std::string> QuestionOf(const keydata::OverwriteAsked& asked) {
  const std::string volume = util::ShellQuoted(asked.volumePath);
  switch (asked.run) {
    case keydata::OverwriteAsked::Run::Recovery:
      return {Format(TextId::RecoverAsked,
                     {volume, keydata::Text(asked.writesFirst ? TextId::BothKeyBlocks
                                                              : TextId::SecondKeyBlock)}),
              Format(TextId::RecoverRefused, {volume})};
    case keydata::OverwriteAsked::Run::Restoration:
      return {Format(TextId::RestoreAsked, {volume, util::ShellQuoted(asked.backupPath)}),
              Format(TextId::RestoreRefused, {volume})};
    case keydata::OverwriteAsked::Run::Modification:
      break;
  }
  return {Format(TextId::OverwriteSecondAsked, {volume}),
          Format(TextId::OverwriteSecondRefused, {volume})};
}

// Whether the person at the terminal says YES; otherwise says why nothing is done. The volume
// stays held while the question waits, so what is confirmed is what is written.
keydata::OverwriteChoice Confirm(const keydata::OverwriteAsked& asked) {
  const auto [question, refusal] = QuestionOf(asked);
  switch (cli::AskOnTerminal(question)) {
    case cli::Confirmation::Confirmed:
      return keydata::OverwriteChoice::Overwrite;
    case cli::Confirmation::Declined:
      PrintLine(TextId::NotConfirmed, {util::ShellQuoted(asked.volumePath)});
      break;
    case cli::Confirmation::NoTerminal:
      PrintLine(TextId::NoOneToAsk, {refusal, cli::kTerminalWord});
      break;
  }
  return keydata::OverwriteChoice::Cancel;
}

// Each warning of a run that did its work, in the windows' words.
void PrintWarnings(const keydata::RunNotes& notes) {
  for (const keydata::Warning& warning : notes.warnings) {
    PrintLine(TextId::WarningLine, {keydata::Describe(warning, "\n", cli::kShowName)});
  }
}

void PrintSummary(const keydata::KeyBlockSummary& summary) {
  cli::Print(Format(TextId::FirstBlockSummary,
                    {std::to_string(summary.first.offset), summary.first.fingerprint}) +
             "\n" +
             Format(TextId::SecondBlockSummary,
                    {std::to_string(summary.second.offset), summary.second.fingerprint}) +
             "\n" + keydata::Text(summary.equal ? TextId::BlocksEqual : TextId::BlocksDiffer) +
             "\n");
  const std::string pending = keydata::PendingJournalText(summary, "\n", cli::kShowName);
  if (!pending.empty()) cli::Print(pending + "\n");
}

// The run's status, once its report is printed.
int Run(const keydata::RunRequest& request, const cli::Arguments& arguments) {
  const bool recovering = arguments.command == cli::Command::Recover;
  int status = kFailure;
  keydata::ModifyPrompts prompts;
  prompts.showPath = cli::kShowName;
  prompts.notify = [](const std::string& text) { cli::PrintError(text + "\n"); };
  prompts.askOverwrite = [&arguments](const keydata::OverwriteAsked& asked) {
    return arguments.yes ? keydata::OverwriteChoice::Overwrite : Confirm(asked);
  };
  // The backup comes with the command (--backup), never from a question.
  prompts.chooseBackupPath = [](const keydata::BackupSuggestion&) { return std::nullopt; };
  prompts.report = [&](const keydata::ModifyReport& report) {
    using Ending = keydata::ModifyReport::Ending;
    switch (report.ending) {
      case Ending::Cancelled:  // not confirmed: said by the question
        status = kFailure;
        return;
      case Ending::CompletedInstead:  // said by the notice
        status = cli::kCompletedInterrupted;
        return;
      case Ending::Failed:
        status = Fail(*report.failure, arguments);
        return;
      case Ending::Finished:
        break;
    }
    status = kSuccess;
    if (recovering) {
      const std::string& completed = report.notes.completedJournal;
      if (completed.empty())
        PrintLine(TextId::NothingPending, {util::ShellQuoted(arguments.volume)});
      if (!completed.empty()) {
        cli::PrintError(
            keydata::CompletionNotice(arguments.volume, report.notes, false, cli::kShowName) +
            "\n");
      }
    }
    PrintWarnings(report.notes);
    // A recovery with nothing to force has done its work while it was prepared.
    if (arguments.verbose && report.committed) PrintLine(TextId::Finished);
  };
  keydata::PerformRun(request, prompts,
                      arguments.command == cli::Command::Action ? arguments.backupFile : "");
  return status;
}

int RunCommand(const cli::Arguments& arguments) {
  const std::string& volume = arguments.volume;
  switch (arguments.command) {
    case cli::Command::Show: {
      keydata::KeyBlockSummary summary;
      if (keydata::MaybeFailure failure = keydata::SummarizeKeyBlocks(arguments.shown, summary)) {
        return Fail(*failure, arguments);
      }
      PrintSummary(summary);
      break;
    }
    case cli::Command::Backup: {
      keydata::RunNotes notes;
      if (keydata::MaybeFailure failure =
              keydata::BackUpKeyBlocks(volume, arguments.backupFile, notes)) {
        return Fail(*failure, arguments);
      }
      PrintWarnings(notes);
      break;
    }
    case cli::Command::Recover:
      return Run(keydata::Recovery{volume, arguments.force}, arguments);
    case cli::Command::Restore:
      return Run(keydata::Restoration{volume, arguments.backupFile, arguments.force}, arguments);
    case cli::Command::Action:
      return Run(keydata::Modification{volume, arguments.action, arguments.dataFile}, arguments);
  }
  if (arguments.verbose) PrintLine(TextId::Finished);
  return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  if (!cli::PrepareProgramStart()) return kFailure;  // before anything opens a file
  cli::Utf8Arguments utf8(argc, argv);
  if (!utf8.Valid()) {
    PrintLine(TextId::ArgumentNotUnicode);
    return cli::FinalStatus(kUsageError, false);
  }
  const std::variant<cli::Arguments, cli::Answered> parsed = cli::ParseArguments(
      utf8.Count(), utf8.Values(),
      [] { return util::VersionText("veilbox-keydata", util::OwnVersionNumbers()); });
  if (const auto* answered = std::get_if<cli::Answered>(&parsed)) {
    return cli::FinalStatus(*answered, false);
  }
  const cli::Arguments& arguments = std::get<cli::Arguments>(parsed);
  // Every command but show writes files: its work is there, not in what it prints.
  return cli::FinalStatus(RunCommand(arguments), arguments.command != cli::Command::Show);
}
