#include "TerminalPrompts.hpp"

#include "Confirmation.hpp"
#include "ExitStatus.hpp"
#include "FailureText.hpp"
#include "Output.hpp"
#include "util/TerminalText.hpp"

namespace cli {
namespace {

using keydata::Format;
using keydata::TextId;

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
  switch (AskOnTerminal(question)) {
    case Confirmation::Confirmed:
      return keydata::OverwriteChoice::Overwrite;
    case Confirmation::Declined:
      PrintLine(TextId::NotConfirmed, {util::ShellQuoted(asked.volumePath)});
      break;
    case Confirmation::NoTerminal:
      PrintLine(TextId::NoOneToAsk, {refusal, kTerminalWord});
      break;
  }
  return keydata::OverwriteChoice::Cancel;
}

}  // namespace

void PrintLine(TextId id, std::initializer_list<std::string_view> arguments) {
  PrintError(Format(id, arguments) + "\n");
}

int Fail(const keydata::Failure& failure, const Arguments& arguments) {
  PrintError(FailureText(failure, arguments));
  return kFailure;
}

void PrintWarnings(const keydata::RunNotes& notes) {
  for (const keydata::Warning& warning : notes.warnings) {
    PrintLine(TextId::WarningLine, {keydata::Describe(warning, "\n", kShowName)});
  }
}

keydata::ModifyPrompts TerminalPrompts(const Arguments& arguments, int& status) {
  const bool recovering = arguments.command == Command::Recover;
  keydata::ModifyPrompts prompts;
  prompts.showPath = kShowName;
  prompts.notify = [](const std::string& text) { PrintError(text + "\n"); };
  prompts.askOverwrite = [&arguments](const keydata::OverwriteAsked& asked) {
    return arguments.yes ? keydata::OverwriteChoice::Overwrite : Confirm(asked);
  };
  // The backup comes with the command (--backup), never from a question.
  prompts.chooseBackupPath = [](const keydata::BackupSuggestion&) { return std::nullopt; };
  prompts.report = [&arguments, &status, recovering](const keydata::ModifyReport& report) {
    using Ending = keydata::ModifyReport::Ending;
    switch (report.ending) {
      case Ending::Cancelled:  // not confirmed: said by the question
        status = kFailure;
        return;
      case Ending::CompletedInstead:  // said by the notice
        status = kCompletedInterrupted;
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
      if (completed.empty()) {
        PrintLine(TextId::NothingPending, {util::ShellQuoted(arguments.volume)});
      } else {
        PrintError(keydata::CompletionNotice(arguments.volume, report.notes, false, kShowName) +
                   "\n");
      }
    }
    PrintWarnings(report.notes);
    // A recovery with nothing to force has done its work while it was prepared.
    if (arguments.verbose && report.committed) PrintLine(TextId::Finished);
  };
  return prompts;
}

}  // namespace cli
