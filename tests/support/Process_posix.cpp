/*
 * Runs programs for the tests and collects their exit code and output: with given input, as an
 * unprivileged user, or on a pseudo-terminal. The first two runners send the output to files in a
 * TempDir, wait for the program to end and only then read them, so a large output cannot block on
 * a full pipe. The terminal runner has to read while the program runs, because it answers a
 * prompt.
 */
#include "tests/support/Process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "tests/support/TempDir.hpp"

extern char** environ;

namespace testsupport {
namespace {

// The pointers refer into argv's own strings, so argv must outlive the result and stay unchanged.
// The closing null marks the end for exec and posix_spawn; an empty list gives just that null.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Death by a signal is reported as shells do, as 128 plus the signal number: SIGKILL, 9, gives
// 137. An interrupted wait is tried again.
int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  char buffer[4096];
  for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  if (fd >= 0) ::close(fd);
  return text;
}

}  // namespace

std::string ProgramPath(const std::string& buildPath) { return buildPath; }

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::optional<std::vector<std::string>>& environment) {
  TempDir dir;
  const std::string in = dir.File("in");
  const std::string out = dir.File("out");
  const std::string err = dir.File("err");
  {
    const int fd = ::open(in.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
      throw std::runtime_error("cannot write the input file");
    }
    ::close(fd);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT, 0600);
  pid_t pid = 0;
  std::vector<char*> args = ArgvOf(argv);
  std::vector<char*> variables = environment ? ArgvOf(*environment) : std::vector<char*>{};
  // posix_spawn returns its error code instead of setting errno. Without an environment the
  // program gets the test's own; a given but empty list starts it with no variables at all.
  const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(),
                               environment ? variables.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv.at(0));
  ProcessResult result;
  result.exitCode = Wait(pid);
  result.out = Slurp(out);
  result.err = Slurp(err);
  return result;
}

// Groups and group id go first: once setuid has given up root, the process may no longer change
// them. A process that is not root has nothing to drop and gets true.
bool DropRoot() {
  if (::geteuid() != 0) return true;
  constexpr uid_t kNobody = 65534;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

ProcessResult RunProcessUnprivileged(const std::vector<std::string>& argv) {
  TempDir dir;
  const std::string out = dir.File("out");
  const std::string err = dir.File("err");
  std::vector<char*> args = ArgvOf(argv);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The files are opened before DropRoot, with the rights the child still has; the descriptors
    // keep working afterwards. Exit code 126 means this preparation failed, 127 that the program
    // could not be executed.
    const int in = ::open("/dev/null", O_RDONLY);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT, 0600);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT, 0600);
    if (in < 0 || outFd < 0 || errFd < 0 || ::dup2(in, STDIN_FILENO) < 0 ||
        ::dup2(outFd, STDOUT_FILENO) < 0 || ::dup2(errFd, STDERR_FILENO) < 0 || !DropRoot()) {
      ::_exit(126);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ProcessResult result;
  result.exitCode = Wait(pid);
  result.out = Slurp(out);
  result.err = Slurp(err);
  return result;
}

ProcessResult RunOnTerminal(const std::vector<std::string>& argv, const std::string& prompt,
                            const std::string& answer, const std::function<void()>& meanwhile) {
  std::vector<char*> args = ArgvOf(argv);
  int terminal = -1;
  // The terminal serves as all three standard streams, so error output arrives mixed into out, and
  // err stays empty.
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ProcessResult result;
  bool answered = false;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ended && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{terminal, POLLIN, 0};
    // The 100 ms limit brings the loop back to the deadline check even while the program prints
    // nothing.
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[1024];
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n <= 0) {
      ended = true;  // EIO once the program has closed its side
      break;
    }
    result.out.append(buffer, static_cast<std::size_t>(n));
    // Searches all the output so far, since a prompt may be split over two reads. The answer is
    // sent once, after meanwhile has returned.
    if (!answered && result.out.find(prompt) != std::string::npos) {
      if (meanwhile) meanwhile();
      const std::string line = answer + "\n";
      if (::write(terminal, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
      answered = true;
    }
  }
  ::close(terminal);
  if (!ended) ::kill(pid, SIGKILL);  // a program that hangs must not hang the test
  result.exitCode = Wait(pid);
  return result;
}

}  // namespace testsupport
