#include "platform/SignalGuard.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/support/Files.hpp"

namespace {

// Each signal that would end the process is held while a guard lives, also through a nested
// guard's end, and ends the process as soon as the outermost guard goes.
TEST(SignalGuardTest, HoldsEachEndingSignalUntilTheOutermostGuardEnds) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    const int status = testsupport::RunInChild([&] {
      const rlimit noCore{0, 0};  // SIGQUIT would leave a core file behind
      static_cast<void>(::setrlimit(RLIMIT_CORE, &noCore));
      {
        const platform::SignalGuard outer;
        {
          const platform::SignalGuard inner;
          ::raise(signal);
        }
        static_cast<void>(::write(progress[1], "H", 1));  // held past the inner guard
      }
      static_cast<void>(::write(progress[1], "L", 1));  // lost: the guard ended without it
      return 0;
    });
    ::close(progress[1]);
    char seen[4] = {};
    const ssize_t n = ::read(progress[0], seen, sizeof seen);
    ::close(progress[0]);
    EXPECT_EQ(std::string(seen, n > 0 ? static_cast<std::size_t>(n) : 0), "H");
    EXPECT_EQ(status, 128 + signal);
  }
}

int handled = 0;
extern "C" void CountSignal(int) { ++handled; }

// The program's own handler runs once the guard ends, and an ignored signal stays ignored; the
// dispositions are as they were before the guard.
TEST(SignalGuardTest, OwnHandlersRunAfterwardsAndIgnoredSignalsStayIgnored) {
  const int status = testsupport::RunInChild([] {
    struct sigaction counting {};
    counting.sa_handler = CountSignal;
    sigemptyset(&counting.sa_mask);
    if (::sigaction(SIGUSR1, &counting, nullptr) != 0) return 10;
    if (::signal(SIGTERM, SIG_IGN) == SIG_ERR) return 11;
    {
      const platform::SignalGuard guard;
      ::raise(SIGUSR1);
      ::raise(SIGUSR1);
      ::raise(SIGTERM);
      if (handled != 0) return 12;  // ran too early
    }
    if (handled != 1) return 13;
    struct sigaction now {};
    if (::sigaction(SIGUSR1, nullptr, &now) != 0 || now.sa_handler != CountSignal) return 14;
    if (::sigaction(SIGTERM, nullptr, &now) != 0 || now.sa_handler != SIG_IGN) return 15;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
