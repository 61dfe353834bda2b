#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "ByteLine.hpp"
#include "RetryAfterSignal.hpp"
#include "platform/Console.hpp"
#include "platform/Errors.hpp"

namespace platform {

// A program started with descriptor 0, 1 or 2 closed (`2>&-`) would hand that number to the
// next file it opens, a volume or a backup, and then write its messages into it.
bool OpenMissingStandardStreams() noexcept {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // open() takes the lowest free number, which is this one: the lower ones are open.
    const int opened = RetryAfterSignal(-1, [] { return ::open("/dev/null", O_RDWR | O_NOCTTY); });
    if (opened != fd) {
      if (opened >= 0) static_cast<void>(::close(opened));
      return false;
    }
  }
  return true;
}

void ReportClosedPipeAsWriteError() noexcept {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  static_cast<void>(::sigaction(SIGPIPE, &ignore, nullptr));
}

std::error_code WriteStandard(StandardStream stream, std::string_view text) noexcept {
  const int fd = stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO;
  while (!text.empty()) {
    const ssize_t n =
        RetryAfterSignal(ssize_t{-1}, [&] { return ::write(fd, text.data(), text.size()); });
    if (n < 0) return LastOsError();
    if (n == 0) return Errc::IncompleteTransfer;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

bool InputIsTerminal() noexcept { return ::isatty(STDIN_FILENO) != 0; }

const char* TerminalWord() noexcept { return "terminal"; }

std::error_code ReadInputLine(std::string& line, bool& ended) noexcept {
  line.clear();
  ended = false;
  return ReadByteLine(
      [](char& byte, bool& got) -> std::error_code {
        const ssize_t n =
            RetryAfterSignal(ssize_t{-1}, [&] { return ::read(STDIN_FILENO, &byte, 1); });
        if (n < 0) return LastOsError();
        got = n == 1;
        return {};
      },
      line, ended);
}

}  // namespace platform
