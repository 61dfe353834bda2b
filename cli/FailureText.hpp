// A failure as the command-line tool prints it.
#pragma once

#include <string>

#include "Arguments.hpp"
#include "keydata/Failure.hpp"
#include "util/TerminalText.hpp"

namespace cli {

// How the tool shows a name within the core's texts: as the shell would take it back.
inline const keydata::ShowPath kShowName = [](const std::string& path) {
  return util::ShellQuoted(path);
};

// The message with every name in its shell quoting, each line beside what it belongs to: the
// file a too-small message is about (the windows' texts name none: there the user has just
// picked it), then the OS's reason, and only then where a backup made for the run is kept.
std::string FailureText(const keydata::Failure& failure, const Arguments& arguments);

}  // namespace cli
