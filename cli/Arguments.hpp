// The command line of veilbox-keydata: parsed into what to do, or answered (help, the version,
// a usage error) with the exit status the program ends with.
#pragma once

#include <functional>
#include <string>
#include <variant>

#include "keydata/KeyBlockAction.hpp"

namespace cli {

// An action of the core's table (keydata::kActions, one command each), or one of the tool's own.
enum class Command { Action, Backup, Restore, Show, Recover };

struct Arguments {
  Command command = Command::Action;
  keydata::KeyBlockAction action = keydata::KeyBlockAction::SwapKeyBlocks;  // for Action
  std::string volume;      // every command but show
  std::string dataFile;    // an action that needs a data file
  std::string backupFile;  // --backup, or the FILE of backup and restore
  std::string shown;       // show
  bool verbose = false;
  bool yes = false;
  bool force = false;
};

// Exit status 0 after help or the version, 2 after a usage error; either has been printed.
using Answered = int;

// Every usage error names what is wrong, with no byte of an argument raw on the terminal:
// - an option of a command given before it ("--backup b swap v") is refused by its name;
// - an explicitly empty value ("--backup=") is refused as --backup "" is, and never takes the
//   next argument as its value;
// - a flag takes no value ("--yes=no" is an error, not a no).
// `versionText` is what --version prints.
std::variant<Arguments, Answered> ParseArguments(int argc, char** argv,
                                                 const std::function<std::string()>& versionText);

}  // namespace cli
