// The real veilbox-keydata executable as the command-line tests run it.
#pragma once

#include <string>
#include <vector>

#include "tests/support/Process.hpp"

namespace testsupport {

inline const std::string& CliProgram() {
  static const std::string program = ProgramPath(CLI_PROGRAM);
  return program;
}

// What the program asks after the question itself.
inline const std::string kConfirmationPrompt = "? Type YES to continue: ";

inline ProcessResult RunCli(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), CliProgram());
  return RunProcess(args, input);
}

}  // namespace testsupport
