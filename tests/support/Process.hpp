// Runs a real program, the way a user or a script would, and captures what it says.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int exitCode = -1;  // 128 + signal when killed
  std::string out;
  std::string err;
};

// The program the build names by `buildPath`, as this OS's process functions take it: under wine
// a Linux path is reached through drive Z:.
std::string ProgramPath(const std::string& buildPath);

// Runs `argv` with standard input from `input` (no terminal), and waits for it. With
// `environment` ("NAME=value" each), the program gets that environment instead of this one's.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = "",
                         const std::optional<std::vector<std::string>>& environment = {});

#if !defined(_WIN32)
// The same, as the unprivileged "nobody" account when run as root, so that permissions apply
// as they do to a user. The program and its files must be reachable by that account.
ProcessResult RunProcessUnprivileged(const std::vector<std::string>& argv);

// In a child process about to do what a user would: gives up root for "nobody". False when it
// could not.
bool DropRoot();

// Runs `argv` on a new pseudo-terminal; once its output contains `prompt`, calls `meanwhile`
// (if any) and then types `answer` and a newline. `out` holds everything it wrote to the
// terminal.
ProcessResult RunOnTerminal(const std::vector<std::string>& argv, const std::string& prompt,
                            const std::string& answer, const std::function<void()>& meanwhile = {});
#endif

}  // namespace testsupport
