// veilbox-keydata: the key block operations of the window, for terminals, servers and scripts,
// with a backup and restore of the key blocks besides.
// Exit status: 0 when the command did its work, 1 after any failure or refusal, 2 for a usage
// error.
#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/Confirmation.hpp"
#include "keydata/Backup.hpp"
#include "keydata/KeyBlockModifier.hpp"
#include "keydata/KeyBlockSummary.hpp"
#include "keydata/VolumePath.hpp"
#include "util/OwnVersion.hpp"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

std::string VersionText() {
  const auto version = util::OwnVersionNumbers();
  if (!version) return "veilbox-keydata (version unknown)";
  return "veilbox-keydata " + std::to_string(version->major) + "." +
         std::to_string(version->minor) + "." + std::to_string(version->release) + "." +
         std::to_string(version->build);
}

// A message as the window would show it: a CR LF becomes one line break.
void Report(const std::string& text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    shown += text[i];
  }
  std::cerr << shown << '\n';
}

// The message, then the OS's reason on a line of its own, so a user knows what to do.
int Fail(const keydata::Failure& failure) {
  Report(failure.message);
  if (failure.reason) std::cerr << failure.reason.message() << '\n';
  return kFailure;
}

// What an irreversible command asks, and what it says when it may not ask.
struct Question {
  std::string question;  // asked on the terminal
  std::string refusal;   // without a terminal: "Refusing to <refusal> without confirmation"
};

// Checks first, so nobody is asked to confirm a run that must fail; then asks.
template <typename Check>
bool CheckedAndConfirmed(bool yes, const std::string& volume, const Question& question,
                         const Check& check) {
  if (yes) return true;
  if (const keydata::Outcome failure = check()) {
    Fail(*failure);
    return false;
  }
  switch (cli::AskOnTerminal(question.question)) {
    case cli::Confirmation::Confirmed:
      return true;
    case cli::Confirmation::Declined:
      std::cerr << "Not confirmed: " << volume << " was left unchanged.\n";
      return false;
    case cli::Confirmation::NoTerminal:
      std::cerr << "Refusing to " << question.refusal
                << " without confirmation: there is no terminal to ask on. Pass --yes to go "
                   "ahead.\n";
      return false;
  }
  return false;
}

void PrintSummary(const keydata::KeyBlockSummary& summary) {
  std::cout << "first key block at offset " << summary.first.offset << ": "
            << summary.first.fingerprint << '\n'
            << "second key block at offset " << summary.second.offset << ": "
            << summary.second.fingerprint << '\n'
            << (summary.equal ? "The two key blocks are equal.\n" : "The two key blocks differ.\n");
}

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
  std::string volume;
  std::string dataFile;
  std::string backupFile;
  app.add_flag("-v,--verbose", verbose, "Print \"Finished.\" once the command has done its work");

  const auto command = [&](const char* name, const char* description) {
    return app.add_subcommand(name, description);
  };
  const auto volumeArgument = [&](CLI::App* sub) {
    sub->add_option("VOLUME", volume, "The volume file")->required();
  };
  const auto yesFlag = [&](CLI::App* sub) {
    sub->add_flag("-y,--yes", yes, "Do not ask for confirmation");
  };
  const auto backupOption = [&](CLI::App* sub) {
    sub->add_option("--backup", backupFile,
                    "First back up the key blocks to FILE, a new file, in the same run")
        ->type_name("FILE");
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
      ->required();
  yesFlag(fromFile);
  backupOption(fromFile);
  CLI::App* backup =
      command("backup", "Copy the volume's first 7200 bytes, both key blocks, to FILE, a new file");
  volumeArgument(backup);
  backup->add_option("FILE", backupFile, "The backup file to create")->required();
  CLI::App* restore =
      command("restore", "Put back both key blocks from FILE, a backup of at least 7200 bytes");
  volumeArgument(restore);
  restore->add_option("FILE", backupFile, "The backup file")->required();
  yesFlag(restore);
  CLI::App* show = command("show",
                           "Show a fingerprint of each key block of FILE, a volume or a "
                           "backup, and whether the two are equal");
  std::string shown;
  show->add_option("FILE", shown, "The volume or backup file")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? kSuccess : kUsageError;
  }

  if (show->parsed()) {
    keydata::KeyBlockSummary summary;
    if (const keydata::Outcome failure = keydata::SummarizeKeyBlocks(shown, summary)) {
      return Fail(*failure);
    }
    PrintSummary(summary);
    return kSuccess;
  }

  if (!keydata::VolumeFileExists(volume)) {
    Report(keydata::VolumeDoesNotExistMessage(volume));
    return kFailure;
  }

  keydata::Outcome failure;
  if (backup->parsed()) {
    failure = keydata::BackUpKeyBlocks(volume, backupFile);
  } else if (restore->parsed()) {
    const Question question{"Replace both key blocks of " + volume + " with those in " + backupFile,
                            "replace both key blocks of " + volume};
    if (!CheckedAndConfirmed(yes, volume, question,
                             [&] { return keydata::CheckRestore(volume, backupFile); })) {
      return kFailure;
    }
    failure = keydata::RestoreKeyBlocks(volume, backupFile);
  } else {
    keydata::Modification modification;
    modification.volumePath = volume;
    modification.dataFilePath = dataFile;
    modification.backupPath = backupFile;
    if (randomize->parsed()) modification.action = keydata::KeyBlockAction::PseudoRandomSecond;
    if (fromFile->parsed()) modification.action = keydata::KeyBlockAction::RandomFromFile;
    if (modification.action != keydata::KeyBlockAction::SwapKeyBlocks) {
      // Randomize and from-file destroy the old second block, so a person confirms first.
      const Question question{"Overwrite the second key block of " + volume,
                              "overwrite the second key block of " + volume};
      if (!CheckedAndConfirmed(yes, volume, question,
                               [&] { return keydata::CheckModification(modification); })) {
        return kFailure;
      }
    }
    failure = keydata::RunModification(modification);
  }
  if (failure) return Fail(*failure);
  if (verbose) Report("Finished.");
  return kSuccess;
}
