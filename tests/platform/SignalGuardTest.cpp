#include "platform/SignalGuard.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/Files.hpp"
#include "tests/support/TempDir.hpp"

namespace {

// In the child about to be signalled: no core file (SIGQUIT and the faults would leave one), and
// a second, idle thread where asked, so the guard takes its other way.
void PrepareChild(bool secondThread) {
  const rlimit noCore{0, 0};
  static_cast<void>(::setrlimit(RLIMIT_CORE, &noCore));
  if (secondThread) {
    std::thread([] {
      for (;;) ::pause();
    }).detach();
  }
}

// Whether signal 32 or 33 has a handler, asked of the kernel: glibc's own sigaction answers
// nothing for them. glibc installs its handler for 33 with the second thread, and drops a 33
// that another process sends.
bool HasHandler(int signal) {
  void* action[4] = {};  // the kernel's struct sigaction; its handler comes first
  if (::syscall(SYS_rt_sigaction, signal, nullptr, action, NSIG / 8) != 0) return false;
  return action[0] != reinterpret_cast<void*>(SIG_DFL) &&
         action[0] != reinterpret_cast<void*>(SIG_IGN);
}

// Each signal that would end the process is held while a guard lives, also through a nested
// guard's end, and ends the process as soon as the outermost guard goes: in a process of one
// thread, which blocks them, and in one of two, which catches them. A 32 or 33 that glibc's own
// handler takes does what it does without a guard, only later: nothing.
TEST(SignalGuardTest, HoldsEachEndingSignalUntilTheOutermostGuardEnds) {
  for (const bool secondThread : {false, true})
    for (const int signal :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGIO,
          SIGPWR, SIGVTALRM, SIGPROF, SIGSTKFLT, SIGRTMIN, SIGRTMAX, 32,
          33}) {  // glibc's own, which its sigprocmask and sigaction leave out
      SCOPED_TRACE(std::to_string(signal) + (secondThread ? " with a second thread" : ""));
      int progress[2];
      ASSERT_EQ(::pipe(progress), 0);
      const int status = testsupport::RunInChild([&] {
        PrepareChild(secondThread);
        if (HasHandler(signal)) static_cast<void>(::write(progress[1], "G", 1));
        {
          const platform::SignalGuard outer;
          {
            const platform::SignalGuard inner;
            ::kill(::getpid(), signal);  // glibc's raise() refuses 32 and 33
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
      const std::string progressed(seen, n > 0 ? static_cast<std::size_t>(n) : 0);
      if (progressed.front() == 'G') {
        EXPECT_TRUE(signal == 33 && secondThread) << "only 33 has glibc's handler here";
        EXPECT_EQ(progressed, "GHL");
        EXPECT_EQ(status, 0);
        continue;
      }
      EXPECT_EQ(progressed, "H");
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

// A fault of the program's own takes its course at once, guard or not; a SIGXFSZ that its own
// write caused is dropped, since that write fails with EFBIG and says so.
TEST(SignalGuardTest, OwnFaultsAreNotHeldAndOwnFileSizeLimitIsTheWritesError) {
  testsupport::TempDir dir;
  const std::string file = dir.File("limited");
  const struct {
    const char* what;
    void (*fault)(const std::string& file);
    int status;  // 0: the guard ended and the process went on
  } cases[] = {
      {"abort", [](const std::string&) { std::abort(); }, 128 + SIGABRT},
      {"trap instruction", [](const std::string&) { __builtin_trap(); }, 128 + SIGILL},
      {"write past the file size limit",
       [](const std::string& path) {
         const rlimit limit{1024, RLIM_INFINITY};
         static_cast<void>(::setrlimit(RLIMIT_FSIZE, &limit));
         const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
         const char bytes[16] = {};
         if (::pwrite(fd, bytes, sizeof bytes, 2048) != -1 || errno != EFBIG) ::_exit(20);
       },
       0},
  };
  for (const bool secondThread : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (secondThread ? " with a second thread" : ""));
      const int status = testsupport::RunInChild([&] {
        PrepareChild(secondThread);
        {
          const platform::SignalGuard guard;
          c.fault(file);
        }
        return 0;
      });
      EXPECT_EQ(status, c.status);
    }
}

// Runs `body` in a child and gives its status, or -1 when it had not ended after ten seconds.
int RunInChildWithin10Seconds(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) return -2;
  if (pid == 0) ::_exit(body());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// glibc's own uses of 32 and 33 are never held: a set*id() call, which signals every thread
// and waits for each, and a thread's cancellation complete while a guard lives in a process of
// several threads.
TEST(SignalGuardTest, GlibcsOwnUseOfItsSignalsGoesOnUnderAGuard) {
  const int status = RunInChildWithin10Seconds([] {
    PrepareChild(true);
    pthread_t sleeper;
    if (::pthread_create(
            &sleeper, nullptr,
            [](void*) -> void* {
              for (;;) ::pause();
            },
            nullptr) != 0) {
      return 10;
    }
    const platform::SignalGuard guard;
    // The same ids again: glibc still signals every other thread and waits for them.
    if (::setresgid(::getgid(), ::getegid(), ::getegid()) != 0) return 11;
    if (::pthread_cancel(sleeper) != 0) return 12;
    void* result = nullptr;
    if (::pthread_join(sleeper, &result) != 0 || result != PTHREAD_CANCELED) return 13;
    return 0;
  });
  EXPECT_EQ(status, 0) << "-1: it hung";
}

}  // namespace
