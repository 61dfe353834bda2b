// veilbox-keydata: the key block operations of the window, for terminals, servers and scripts,
// with a backup and restore of the key blocks besides. A run goes through the core's flow
// (keydata::PerformRun), the same as the windows', with the terminal's prompts
// (TerminalPrompts.hpp). Exit status: see ExitStatus.hpp.
#include "Arguments.hpp"
#include "ExitStatus.hpp"
#include "FailureText.hpp"
#include "Output.hpp"
#include "ProgramStart.hpp"
#include "TerminalPrompts.hpp"
#include "Utf8Arguments.hpp"
#include "keydata/Backup.hpp"
#include "keydata/KeyBlockSummary.hpp"
#include "keydata/ModifyFlow.hpp"
#include "keydata/Texts.hpp"
#include "util/OwnVersion.hpp"
#include "util/ProgramNames.hpp"
#include "util/TerminalText.hpp"
#include "util/VersionText.hpp"

namespace {

using cli::kFailure;
using cli::kSuccess;
using cli::kUsageError;
using keydata::Format;
using keydata::TextId;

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

// The run on the flow every front end shares, with the terminal's prompts; its status once the
// report is printed.
int Run(const keydata::RunRequest& request, const cli::Arguments& arguments) {
  int status = kFailure;
  keydata::PerformRun(request, cli::TerminalPrompts(arguments, status),
                      arguments.command == cli::Command::Action ? arguments.backupFile : "");
  return status;
}

int RunCommand(const cli::Arguments& arguments) {
  const std::string& volume = arguments.volume;
  switch (arguments.command) {
    case cli::Command::Show: {
      keydata::KeyBlockSummary summary;
      if (keydata::MaybeFailure failure = keydata::SummarizeKeyBlocks(arguments.shown, summary)) {
        return cli::Fail(*failure, arguments);
      }
      PrintSummary(summary);
      break;
    }
    case cli::Command::Backup: {
      keydata::RunNotes notes;
      if (keydata::MaybeFailure failure =
              keydata::BackUpKeyBlocks(volume, arguments.backupFile, notes)) {
        return cli::Fail(*failure, arguments);
      }
      cli::PrintWarnings(notes);
      break;
    }
    case cli::Command::Recover:
      return Run(keydata::Recovery{volume, arguments.force}, arguments);
    case cli::Command::Restore:
      return Run(keydata::Restoration{volume, arguments.backupFile, arguments.force}, arguments);
    case cli::Command::Action:
      return Run(keydata::Modification{volume, arguments.action, arguments.dataFile}, arguments);
  }
  if (arguments.verbose) cli::PrintLine(TextId::Finished);
  return kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  if (!cli::PrepareProgramStart()) return kFailure;  // before anything opens a file
  cli::Utf8Arguments utf8(argc, argv);
  if (!utf8.Valid()) {
    cli::PrintLine(TextId::ArgumentNotUnicode);
    return cli::FinalStatus(kUsageError, false);
  }
  const std::variant<cli::Arguments, cli::Answered> parsed = cli::ParseArguments(
      utf8.Count(), utf8.Values(),
      [] { return util::VersionText(util::kCliProgram, util::OwnVersionNumbers()); });
  if (const auto* answered = std::get_if<cli::Answered>(&parsed)) {
    return cli::FinalStatus(*answered, false);
  }
  const cli::Arguments& arguments = std::get<cli::Arguments>(parsed);
  // Every command but show writes files: its work is there, not in what it prints.
  return cli::FinalStatus(RunCommand(arguments), arguments.command != cli::Command::Show);
}
