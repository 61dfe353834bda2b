// veilbox-keydata: the key block operations of the window, for terminals, servers and scripts,
// with a backup and restore of the key blocks besides.
// Exit status: see ExitStatus.hpp.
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
#include "keydata/PreparedRun.hpp"
#include "util/OwnVersion.hpp"
#include "util/TerminalText.hpp"
#include "util/VersionText.hpp"

namespace {

using cli::kFailure;
using cli::kSuccess;
using cli::kUsageError;

// The message, with the OS's reason beside the text it belongs to, so a user knows what to do.
int Fail(const keydata::Failure& failure, const cli::Arguments& arguments) {
  cli::PrintError(cli::FailureText(failure, arguments));
  return kFailure;
}

// Whether the person at the terminal says YES to `question`; otherwise says why nothing is done.
bool Confirmed(const std::string& question, const std::string& refusal, const std::string& volume) {
  switch (cli::AskOnTerminal(question)) {
    case cli::Confirmation::Confirmed:
      return true;
    case cli::Confirmation::Declined:
      cli::PrintError("Not confirmed: " + util::ShellQuoted(volume) + " was left unchanged.\n");
      return false;
    case cli::Confirmation::NoTerminal:
      cli::PrintError("Refusing to " + refusal + " without confirmation: there is no " +
                      std::string(cli::kTerminalWord) + " to ask on. Pass --yes to go ahead.\n");
      return false;
  }
  return false;
}

// An interrupted run completed, on one line: instead of the command, or as recover's own work.
void PrintCompletion(const std::string& volume, const keydata::RunNotes& notes, bool instead) {
  if (!notes.completedJournal.empty()) {
    cli::PrintError(keydata::CompletionNotice(volume, notes, instead, cli::kShowName) + "\n");
  }
}
// Each warning of a run that did its work, in the windows' words.
void PrintWarnings(const keydata::RunNotes& notes) {
  for (const keydata::Warning& warning : notes.warnings) {
    cli::PrintError("Warning: " + keydata::Describe(warning, "\n", cli::kShowName) + "\n");
  }
}

void PrintSummary(const keydata::KeyBlockSummary& summary) {
  cli::Print("first key block at offset " + std::to_string(summary.first.offset) + ": " +
             summary.first.fingerprint + "\nsecond key block at offset " +
             std::to_string(summary.second.offset) + ": " + summary.second.fingerprint + "\n" +
             (summary.equal ? "The two key blocks are equal.\n" : "The two key blocks differ.\n"));
  const std::string pending = keydata::PendingJournalText(summary, "\n", cli::kShowName);
  if (!pending.empty()) cli::Print(pending + "\n");
}

// `writesFiles`: the command's work is in files, not in what it prints.
int Finish(int status, bool writesFiles = false) { return cli::FinalStatus(status, writesFiles); }

}  // namespace

int main(int argc, char** argv) {
  if (!cli::PrepareProgramStart()) return kFailure;  // before anything opens a file
  cli::Utf8Arguments utf8(argc, argv);
  if (!utf8.Valid()) {
    cli::PrintError("An argument is not valid Unicode text.\n");
    return Finish(kUsageError);
  }
  const std::variant<cli::Arguments, cli::Answered> parsed = cli::ParseArguments(
      utf8.Count(), utf8.Values(),
      [] { return util::VersionText("veilbox-keydata", util::OwnVersionNumbers()); });
  if (const auto* answered = std::get_if<cli::Answered>(&parsed)) return Finish(*answered);
  const cli::Arguments& arguments = std::get<cli::Arguments>(parsed);
  const std::string& volume = arguments.volume;
  const std::string& backupFile = arguments.backupFile;
  using cli::Command;

  keydata::MaybeFailure failure;
  if (arguments.command == Command::Show) {
    keydata::KeyBlockSummary summary;
    failure = keydata::SummarizeKeyBlocks(arguments.shown, summary);
    if (!failure) PrintSummary(summary);
  } else if (arguments.command == Command::Backup) {
    keydata::RunNotes notes;
    failure = keydata::BackUpKeyBlocks(volume, backupFile, notes);
    if (!failure) PrintWarnings(notes);
  } else {
    keydata::PreparedRun run;
    std::string question;
    std::string refusal;
    if (arguments.command == Command::Recover) {
      failure = keydata::PreparedRun::Prepare(keydata::Recovery{volume, arguments.force}, run);
      question = "Complete the interrupted run on " + util::ShellQuoted(volume) +
                 " from its journal, overwriting " +
                 (run.WritesFirst() ? "both key blocks" : "the second key block") +
                 " with what the journal holds";
      refusal = "overwrite the key blocks of " + util::ShellQuoted(volume);
    } else if (arguments.command == Command::Restore) {
      failure = keydata::PreparedRun::Prepare(
          keydata::Restoration{volume, backupFile, arguments.force}, run);
      question = "Replace both key blocks of " + util::ShellQuoted(volume) + " with those in " +
                 util::ShellQuoted(backupFile);
      refusal = "replace both key blocks of " + util::ShellQuoted(volume);
    } else {
      keydata::Modification modification{volume, keydata::KeyBlockAction::SwapKeyBlocks,
                                         arguments.dataFile};
      if (arguments.command == Command::Randomize) {
        modification.action = keydata::KeyBlockAction::PseudoRandomSecond;
      }
      if (arguments.command == Command::FromFile) {
        modification.action = keydata::KeyBlockAction::RandomFromFile;
      }
      failure = keydata::PreparedRun::Prepare(modification, run);
      // Made before the question, so a backup that cannot be made is said before anything is asked.
      if (!failure && !backupFile.empty()) failure = run.AddBackup(backupFile);
      question = "Overwrite the second key block of " + util::ShellQuoted(volume);
      refusal = "overwrite the second key block of " + util::ShellQuoted(volume);
    }
    const bool recovering = arguments.command == Command::Recover;
    if (!failure && !run.Ready()) {
      if (!recovering) {
        PrintCompletion(volume, run.Notes(), true);
        return Finish(cli::kCompletedInterrupted, true);
      }
      if (run.Notes().completedJournal.empty()) {
        cli::PrintError("No interrupted run is pending on " + util::ShellQuoted(volume) + ".\n");
      }
      PrintCompletion(volume, run.Notes(), false);
      PrintWarnings(run.Notes());
      return Finish(kSuccess, true);
    }
    // The volume stays held while the question waits, so what is confirmed is what is written.
    if (!failure && run.Irreversible() && !arguments.yes && !Confirmed(question, refusal, volume)) {
      return Finish(kFailure);
    }
    if (!failure) failure = run.Commit();
    if (!failure && recovering) PrintCompletion(volume, run.Notes(), false);
    if (!failure) PrintWarnings(run.Notes());
  }
  if (failure) return Finish(Fail(*failure, arguments));
  if (arguments.verbose) cli::PrintError(std::string(keydata::kFinishedText) + "\n");
  return Finish(kSuccess, arguments.command != Command::Show);
}
