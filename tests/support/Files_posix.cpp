/*
 * Counts this process's descriptors through /proc and runs test bodies in forked children.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "tests/support/Files.hpp"

namespace testsupport {

std::size_t OpenDescriptorCount() {
  std::size_t count = 0;
  // The iterator's own descriptor is listed too, so compare one count with another.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

int RunInChild(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // _exit skips exit handlers and stdio flushing, so output buffered before the fork is not
  // written twice.
  if (pid == 0) ::_exit(body());
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace testsupport
