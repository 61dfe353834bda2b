// Real signals, sent by another process to a real run paused at a chosen write: the run ends with
// the volume wholly new (or wholly old after a rollback), and only then does the signal end it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "tests/keydata/ModifierFixture.hpp"
#include "tests/support/Rendezvous.hpp"

namespace {

using testsupport::Bytes;
using testsupport::ReadAll;

struct SignalCase {
  int signal;
  int failWrite;   // the write that fails with EIO, or 0
  int pauseWrite;  // the write before which the run waits for the signal
  bool ends_new;   // the volume ends swapped; otherwise as it was
  bool secondThread = true;
};

std::string SignalName(int signal) {
  if (signal < SIGRTMIN && signal >= 32) return "RT" + std::to_string(signal);  // glibc's own
  if (signal == SIGRTMIN) return "RTMIN";
  if (signal == SIGRTMAX) return "RTMAX";
  if (signal > SIGRTMIN && signal < SIGRTMAX) return "RTMIN" + std::to_string(signal - SIGRTMIN);
  return sigabbrev_np(signal);
}

std::string Name(const SignalCase& c) {
  return SignalName(c.signal) + (c.failWrite ? "_DuringRollback" : "_BetweenWrites");
}

// Every signal whose default action ends the process and that may be caught, each sent by
// another process between the two writes; a few more during a rollback.
std::vector<SignalCase> AllCases() {
  std::vector<SignalCase> cases;
  for (const int signal :
       {SIGHUP,  SIGINT, SIGQUIT, SIGTERM,   SIGPIPE,  SIGALRM,      SIGUSR1, SIGUSR2, SIGXFSZ,
        SIGXCPU, SIGIO,  SIGPWR,  SIGVTALRM, SIGPROF,  SIGSTKFLT,    SIGSYS,  SIGABRT, SIGSEGV,
        SIGBUS,  SIGFPE, SIGILL,  SIGTRAP,   SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
    cases.push_back({signal, 0, 2, true});
  }
  // The first block is written, the second write fails, and the signal comes as the original
  // first block goes back.
  for (const int signal : {SIGTERM, SIGHUP, SIGXFSZ, SIGRTMIN})
    cases.push_back({signal, 2, 3, false});
  // glibc's own 32 and 33, which its sigprocmask leaves out, in a process of one thread as the
  // command-line tool is: glibc's handler for 33, made with a second thread, would drop it.
  for (const int signal : {32, 33}) {
    cases.push_back({signal, 0, 2, true, false});
    cases.push_back({signal, 2, 3, false, false});
  }
  return cases;
}

void PrintTo(const SignalCase& c, std::ostream* out) { *out << Name(c); }

class ModifierSignalTest : public testsupport::ModifierTest,
                           public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ModifierSignalTest, SignalTakesEffectOnlyOnceTheVolumeIsWhole) {
  const SignalCase& c = GetParam();
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const testsupport::Rendezvous rendezvous;

  const pid_t child = testsupport::ForkPausedAtWrite(
      rendezvous, c.pauseWrite,
      [&] {
        static_cast<void>(testsupport::Run(volume));
        return 0;  // reached only if the signal was lost
      },
      c.failWrite,
      [&] {
        const rlimit noCore{0, 0};  // the signals that dump core would leave one behind
        static_cast<void>(::setrlimit(RLIMIT_CORE, &noCore));
        // Its default action, as the program has it: a sanitizer's handler would report it.
        static_cast<void>(::signal(c.signal, SIG_DFL));
        // A second thread, idle as a toolkit's are: the signal may be delivered to it instead.
        if (c.secondThread) {
          std::thread([] {
            for (;;) ::pause();
          }).detach();
        }
      });
  ASSERT_GE(child, 0);
  ASSERT_TRUE(rendezvous.WaitUntilPaused());
  ASSERT_EQ(::kill(child, c.signal), 0);
  rendezvous.Resume();
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  ASSERT_TRUE(WIFSIGNALED(status)) << "the signal did not end the run, status " << status;
  EXPECT_EQ(WTERMSIG(status), c.signal);
  const Bytes after = ReadAll(volume);
  if (c.ends_new) {
    EXPECT_EQ(testsupport::FirstBlock(after), testsupport::SecondBlock(before));
    EXPECT_EQ(testsupport::SecondBlock(after), testsupport::FirstBlock(before));
    EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
  } else {
    EXPECT_EQ(after, before);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, ModifierSignalTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<SignalCase>& param) {
                           return Name(param.param);
                         });

}  // namespace
