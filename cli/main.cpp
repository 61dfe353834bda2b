// veilbox-keydata: the key block operations of the window, for terminals, servers and scripts,
// with a backup and restore of the key blocks besides.
// Exit status: 0 when the command did its work, 1 after any failure or refusal (a failed write
// of what it had to say included), 2 for a usage error.
#include <CLI/CLI.hpp>
#include <cstring>
#include <sstream>

#include "Confirmation.hpp"
#include "Output.hpp"
#include "TerminalText.hpp"
#include "keydata/Backup.hpp"
#include "keydata/KeyBlockSummary.hpp"
#include "keydata/ModifyFlow.hpp"
#include "keydata/PreparedRun.hpp"
#include "util/OwnVersion.hpp"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

const char* const kCommands[] = {"swap", "randomize", "from-file", "backup", "restore", "show"};

std::string VersionText() {
  const auto version = util::OwnVersionNumbers();
  if (!version) return "veilbox-keydata (version unknown)";
  return "veilbox-keydata " + std::to_string(version->major) + "." +
         std::to_string(version->minor) + "." + std::to_string(version->release) + "." +
         std::to_string(version->build);
}

// The message, with the OS's reason on a line of its own beside the text it belongs to, so a
// user knows what to do.
int Fail(const keydata::Failure& failure) {
  const std::string reason = failure.reason ? failure.reason.message() : std::string();
  cli::PrintError(keydata::Describe(failure, "\n", cli::ShowName, reason) + "\n");
  return kFailure;
}

// Whether the person at the terminal says YES to `question`; otherwise says why nothing is done.
bool Confirmed(const std::string& question, const std::string& refusal, const std::string& volume) {
  switch (cli::AskOnTerminal(question)) {
    case cli::Confirmation::Confirmed:
      return true;
    case cli::Confirmation::Declined:
      cli::PrintError("Not confirmed: " + cli::ShowName(volume) + " was left unchanged.\n");
      return false;
    case cli::Confirmation::NoTerminal:
      cli::PrintError("Refusing to " + refusal +
                      " without confirmation: there is no terminal to ask on. Pass --yes to go "
                      "ahead.\n");
      return false;
  }
  return false;
}

// An interrupted run completed first, on one line; then each warning, in the windows' words.
void PrintCompletion(const std::string& volume, const keydata::RunNotes& notes) {
  if (!notes.completedJournal.empty()) {
    cli::PrintError(keydata::CompletionNotice(volume, cli::ShowName) + "\n");
  }
}
void PrintWarnings(const keydata::RunNotes& notes) {
  for (const keydata::Warning& warning : notes.warnings) {
    cli::PrintError("Warning: " + keydata::Describe(warning, "\n", cli::ShowName) + "\n");
  }
}

void PrintSummary(const keydata::KeyBlockSummary& summary) {
  cli::Print("first key block at offset " + std::to_string(summary.first.offset) + ": " +
             summary.first.fingerprint + "\nsecond key block at offset " +
             std::to_string(summary.second.offset) + ": " + summary.second.fingerprint + "\n" +
             (summary.equal ? "The two key blocks are equal.\n" : "The two key blocks differ.\n"));
  const std::string pending = keydata::PendingJournalText(summary, "\n", cli::ShowName);
  if (!pending.empty()) cli::Print(pending + "\n");
}

// The first word that is not an option, if it names no command: CLI11 would only say that a
// command is required.
const char* UnknownCommand(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') continue;
    for (const char* command : kCommands) {
      if (std::strcmp(argv[i], command) == 0) return nullptr;
    }
    return argv[i];
  }
  return nullptr;
}

const CLI::Validator kNonEmpty(
    [](const std::string& value) { return value.empty() ? std::string("must not be empty") : ""; },
    "", "NONEMPTY");

int Finish(int status) { return cli::OutputFailed() ? kFailure : status; }

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Rewrites, in place, the two 1056-byte key blocks of a Veilbox volume file; backs them\n"
      "up and restores them. Touches no other byte and never changes the file's size.",
      "veilbox-keydata"};
  app.set_version_flag("--version", VersionText, "Print the program's version and exit");
  app.require_subcommand(1);
  app.allow_windows_style_options(false);  // an absolute path is not an option
  app.fallthrough();
  bool verbose = false;
  bool yes = false;
  bool force = false;
  std::string volume;
  std::string dataFile;
  std::string backupFile;
  app.add_flag("-v,--verbose", verbose, "Print \"Finished.\" once the command has done its work");

  const auto command = [&](const char* name, const char* description) {
    return app.add_subcommand(name, description);
  };
  const auto volumeArgument = [&](CLI::App* sub) {
    sub->add_option("VOLUME", volume, "The volume file")->required()->check(kNonEmpty);
  };
  const auto yesFlag = [&](CLI::App* sub) {
    sub->add_flag("-y,--yes", yes, "Do not ask for confirmation");
  };
  const auto backupOption = [&](CLI::App* sub) {
    sub->add_option("--backup", backupFile,
                    "First back up the key blocks to FILE, a new file, in the same run")
        ->type_name("FILE")
        ->check(kNonEmpty);
  };

  CLI::App* swap =
      command("swap", "Exchange the first and the second key block (running it again undoes it)");
  volumeArgument(swap);
  backupOption(swap);
  CLI::App* randomize = command("randomize", "Overwrite the second key block with random bytes");
  volumeArgument(randomize);
  yesFlag(randomize);
  backupOption(randomize);
  CLI::App* fromFile =
      command("from-file", "Overwrite the second key block with the first 1056 bytes of DATAFILE");
  volumeArgument(fromFile);
  fromFile->add_option("DATAFILE", dataFile, "The file whose first 1056 bytes are used")
      ->required()
      ->check(kNonEmpty);
  yesFlag(fromFile);
  backupOption(fromFile);
  CLI::App* backup =
      command("backup", "Copy the volume's first 7200 bytes, both key blocks, to FILE, a new file");
  volumeArgument(backup);
  backup->add_option("FILE", backupFile, "The backup file to create")->required()->check(kNonEmpty);
  CLI::App* restore =
      command("restore", "Put back both key blocks from FILE, a backup of at least 7200 bytes");
  volumeArgument(restore);
  restore->add_option("FILE", backupFile, "The backup file")->required()->check(kNonEmpty);
  yesFlag(restore);
  restore->add_flag("--force", force, "Restore even a backup that was not taken from this volume");
  CLI::App* show = command("show",
                           "Show a fingerprint of each key block of FILE, a volume or a "
                           "backup, and whether the two are equal");
  std::string shown;
  show->add_option("FILE", shown, "The volume or backup file")->required()->check(kNonEmpty);

#if defined(_WIN32)
  // The Windows way to ask a command for its help.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "/?") == 0) argv[i] = const_cast<char*>("--help");
  }
#endif
  if (const char* unknown = UnknownCommand(argc, argv)) {
    cli::PrintError("Unknown command: " + cli::ShowName(unknown) +
                    "\nRun with --help for more information.\n");
    return Finish(kUsageError);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Printed through our own streams, so a name in the message cannot act on the terminal and a
    // failed write is noticed.
    std::ostringstream out;
    std::ostringstream err;
    const int status = app.exit(error, out, err);
    cli::Print(cli::EscapeControls(out.str()));
    cli::PrintError(cli::EscapeControls(err.str()));
    return Finish(status == 0 ? kSuccess : kUsageError);
  }

  keydata::Outcome failure;
  if (show->parsed()) {
    keydata::KeyBlockSummary summary;
    failure = keydata::SummarizeKeyBlocks(shown, summary);
    if (!failure) PrintSummary(summary);
  } else if (backup->parsed()) {
    keydata::RunNotes notes;
    failure = keydata::BackUpKeyBlocks(volume, backupFile, notes);
    PrintCompletion(volume, notes);
    if (!failure) PrintWarnings(notes);
  } else {
    keydata::PreparedRun run;
    std::string question;
    std::string refusal;
    if (restore->parsed()) {
      failure = keydata::PreparedRun::Prepare(keydata::Restoration{volume, backupFile, force}, run);
      question = "Replace both key blocks of " + cli::ShowName(volume) + " with those in " +
                 cli::ShowName(backupFile);
      refusal = "replace both key blocks of " + cli::ShowName(volume);
    } else {
      keydata::Modification modification{volume, keydata::KeyBlockAction::SwapKeyBlocks, dataFile};
      if (randomize->parsed()) modification.action = keydata::KeyBlockAction::PseudoRandomSecond;
      if (fromFile->parsed()) modification.action = keydata::KeyBlockAction::RandomFromFile;
      failure = keydata::PreparedRun::Prepare(modification, run);
      // Made before the question, so a backup that cannot be made is said before anything is asked.
      if (!failure && !backupFile.empty()) failure = run.AddBackup(backupFile);
      question = "Overwrite the second key block of " + cli::ShowName(volume);
      refusal = "overwrite the second key block of " + cli::ShowName(volume);
    }
    PrintCompletion(volume, run.Notes());
    // The volume stays held while the question waits, so what is confirmed is what is written.
    if (!failure && run.Irreversible() && !yes && !Confirmed(question, refusal, volume)) {
      return Finish(kFailure);
    }
    if (!failure) failure = run.Commit();
    if (!failure) PrintWarnings(run.Notes());
  }
  if (failure) return Finish(Fail(*failure));
  if (verbose) cli::PrintError("Finished.\n");
  return Finish(kSuccess);
}
