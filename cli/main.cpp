// veilbox-keydata: the key block operations of the window, for terminals, servers and scripts.
// Exit status: 0 when both key blocks were written, 1 after any failure, 2 for a usage error.
#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/Confirmation.hpp"
#include "keydata/KeyBlockModifier.hpp"
#include "keydata/VolumePath.hpp"
#include "util/VersionNumbers.hpp"

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

std::string VersionText() {
  const auto version = util::GetFileVersionNumbers("");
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
void Report(const keydata::Failure& failure) {
  Report(failure.message);
  if (failure.reason) std::cerr << failure.reason.message() << '\n';
}

// Randomize and from-file destroy the old second block, so a person confirms first.
bool Confirmed(const std::string& volume) {
  switch (cli::AskToOverwriteSecondBlock(volume)) {
    case cli::Confirmation::Confirmed:
      return true;
    case cli::Confirmation::Declined:
      std::cerr << "Not confirmed: " << volume << " was left unchanged.\n";
      return false;
    case cli::Confirmation::NoTerminal:
      std::cerr << "Refusing to overwrite the second key block of " << volume
                << " without confirmation: there is no terminal to ask on. Pass --yes to go "
                   "ahead.\n";
      return false;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Rewrites, in place, the two 1056-byte key blocks of a Veilbox volume file.\n"
      "Touches no other byte and never changes the file's size.",
      "veilbox-keydata"};
  app.set_version_flag("--version", VersionText, "Print the program's version and exit");
  app.require_subcommand(1);
  app.fallthrough();
  bool verbose = false;
  bool yes = false;
  std::string volume;
  std::string dataFile;
  app.add_flag("-v,--verbose", verbose, "Print \"Finished.\" once the key blocks are written");

  // Every command takes the volume; the two that overwrite a block also take --yes.
  const auto command = [&](const char* name, const char* description, bool overwrites) {
    CLI::App* sub = app.add_subcommand(name, description);
    sub->add_option("VOLUME", volume, "The volume file")->required();
    if (overwrites) sub->add_flag("-y,--yes", yes, "Do not ask for confirmation");
    return sub;
  };
  command("swap", "Exchange the first and the second key block (running it again undoes it)",
          false);
  CLI::App* randomize =
      command("randomize", "Overwrite the second key block with random bytes", true);
  CLI::App* fromFile = command(
      "from-file", "Overwrite the second key block with the first 1056 bytes of DATAFILE", true);
  fromFile->add_option("DATAFILE", dataFile, "The file whose first 1056 bytes are used")
      ->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? kSuccess : kUsageError;
  }

  keydata::KeyBlockAction action = keydata::KeyBlockAction::SwapKeyBlocks;
  if (randomize->parsed()) action = keydata::KeyBlockAction::PseudoRandomSecond;
  if (fromFile->parsed()) action = keydata::KeyBlockAction::RandomFromFile;

  if (!keydata::VolumeFileExists(volume)) {
    Report(keydata::VolumeDoesNotExistMessage(volume));
    return kFailure;
  }
  if (action != keydata::KeyBlockAction::SwapKeyBlocks && !yes && !Confirmed(volume)) {
    return kFailure;
  }
  if (const keydata::Outcome failure = keydata::RunModification({volume, action, dataFile})) {
    Report(*failure);
    return kFailure;
  }
  if (verbose) Report("Finished.");
  return kSuccess;
}
