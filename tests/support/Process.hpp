// Runs a real program, the way a user or a script would, and captures what it says.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int exitCode = -1;  // 128 + signal when killed
  std::string out;
  std::string err;
};

// Runs `argv` with standard input from `input` (no terminal), and waits for it.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = "");

// Runs `argv` on a new pseudo-terminal; once its output contains `prompt`, types `answer`
// and a newline. `out` holds everything it wrote to the terminal.
ProcessResult RunOnTerminal(const std::vector<std::string>& argv, const std::string& prompt,
                            const std::string& answer);

}  // namespace testsupport
