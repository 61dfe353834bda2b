// The real veilbox-keydata executable as the command-line tests run it, and the names every
// one of those tests uses (`using namespace testsupport::cli;`).
#pragma once

#include <string>
#include <vector>

#include "tests/keydata/ModifierFixture.hpp"
#include "tests/support/ExpectedTexts.hpp"
#include "tests/support/Files.hpp"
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

namespace cli {

namespace texts = testsupport::texts;

using testsupport::Bytes;
using testsupport::FirstBlock;
using testsupport::OutsideKeyBlocks;
using testsupport::ProcessResult;
using testsupport::ReadAll;
using testsupport::RunCli;
using testsupport::SecondBlock;

inline const std::string& kProgram = CliProgram();
inline const std::string& kPrompt = kConfirmationPrompt;

// A folder of volumes whose every byte is known.
using CliTest = testsupport::ModifierTest;

}  // namespace cli

}  // namespace testsupport
