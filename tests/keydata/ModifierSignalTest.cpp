// Real signals, sent by another process to a real run paused at a chosen write: the run ends with
// the volume wholly new, and only then does the signal end it; the same for the completion of an
// interrupted run from its journal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/keydata/JournalTexts.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/support/Rendezvous.hpp"

namespace {

using platform::fault::Step;
using testsupport::Bytes;
using testsupport::ReadAll;

struct SignalCase {
  int signal;
  bool recovering;  // a run killed between its writes left a journal, which this run completes
  bool secondThread = true;  // an idle second thread, as a toolkit's, may receive the signal
};

// The writes of a swap: its journal, then the first and the second block in place. A run that
// completes a journal first writes the two blocks of that journal.
constexpr int kBetweenTheBlocks = 3;
constexpr int kRecoveryWrite = 1;

std::string SignalName(int signal) {
  if (signal < SIGRTMIN && signal >= 32) return "RT" + std::to_string(signal);  // glibc's own
  if (signal == SIGRTMIN) return "RTMIN";
  if (signal == SIGRTMAX) return "RTMAX";
  if (signal > SIGRTMIN && signal < SIGRTMAX) return "RTMIN" + std::to_string(signal - SIGRTMIN);
  return sigabbrev_np(signal);
}

std::string Name(const SignalCase& c) {
  return SignalName(c.signal) + (c.recovering ? "_DuringRecovery" : "_BetweenWrites");
}

// Every signal whose default action ends the process and that may be caught, each sent by
// another process between the two writes in place; a few more while an interrupted run is
// completed.
std::vector<SignalCase> AllCases() {
  std::vector<SignalCase> cases;
  for (const int signal :
       {SIGHUP,  SIGINT, SIGQUIT, SIGTERM,   SIGPIPE,  SIGALRM,      SIGUSR1, SIGUSR2, SIGXFSZ,
        SIGXCPU, SIGIO,  SIGPWR,  SIGVTALRM, SIGPROF,  SIGSTKFLT,    SIGSYS,  SIGABRT, SIGSEGV,
        SIGBUS,  SIGFPE, SIGILL,  SIGTRAP,   SIGRTMIN, SIGRTMIN + 5, SIGRTMAX}) {
    cases.push_back({signal, false});
  }
  for (const int signal : {SIGTERM, SIGHUP, SIGXFSZ, SIGRTMIN}) cases.push_back({signal, true});
  // glibc's own 32 and 33, which its sigprocmask leaves out, in a process of one thread as the
  // command-line tool is: glibc's handler for 33, made with a second thread, would drop it.
  for (const int signal : {32, 33}) cases.push_back({signal, false, false});
  return cases;
}

void PrintTo(const SignalCase& c, std::ostream* out) { *out << Name(c); }

class ModifierSignalTest : public testsupport::ModifierTest,
                           public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ModifierSignalTest, SignalTakesEffectOnlyOnceTheVolumeIsWhole) {
  const SignalCase& c = GetParam();
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  if (c.recovering) {  // swapped once, but killed between the blocks
    const int status = testsupport::RunInChild([&] {
      int writes = 0;
      testsupport::ScopedFaultHook hook([&](Step step) {
        if (step == Step::Write && ++writes == kBetweenTheBlocks) ::raise(SIGKILL);
        return 0;
      });
      return testsupport::Run(volume) ? 1 : 0;
    });
    ASSERT_EQ(status, 128 + SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(testsupport::JournalBeside(volume)));
  }
  const testsupport::Rendezvous rendezvous;

  const pid_t child = testsupport::ForkPausedAtWrite(
      rendezvous, c.recovering ? kRecoveryWrite : kBetweenTheBlocks,
      [&] {
        static_cast<void>(testsupport::Run(volume));
        return 0;  // reached only if the signal was lost
      },
      0,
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
  // Swapped once: by this run, or by the interrupted one this run completed before the signal
  // ended it.
  const Bytes after = ReadAll(volume);
  EXPECT_EQ(testsupport::FirstBlock(after), testsupport::SecondBlock(before));
  EXPECT_EQ(testsupport::SecondBlock(after), testsupport::FirstBlock(before));
  EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
  EXPECT_FALSE(std::filesystem::exists(testsupport::JournalBeside(volume)));
}

INSTANTIATE_TEST_SUITE_P(Signals, ModifierSignalTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<SignalCase>& param) {
                           return Name(param.param);
                         });

}  // namespace
