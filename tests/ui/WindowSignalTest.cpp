// Real signals sent to the window's own process while its Modify is paused between the two
// writes, with other threads of its running: the volume ends wholly swapped, and only then does
// the signal end the process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/keydata/ModifierFixture.hpp"
#include "ui/Main_U.hpp"

namespace {

using platform::fault::Step;
using testsupport::Bytes;
using testsupport::ReadAll;

constexpr char kVolumeVariable[] = "VEILBOX_SIGNAL_TEST_VOLUME";
constexpr char kPipesVariable[] = "VEILBOX_SIGNAL_TEST_PIPES";

// The window's process, as the test below starts it: Modify, paused before its second write
// until the test has sent its signal. Not run on its own.
TEST(WindowSignalChild, DISABLED_ModifyPausedBetweenWrites) {
  const char* volume = std::getenv(kVolumeVariable);
  const char* pipes = std::getenv(kPipesVariable);
  ASSERT_TRUE(volume != nullptr && pipes != nullptr);
  int paused = -1;
  int resume = -1;
  ASSERT_EQ(std::sscanf(pipes, "%d,%d", &paused, &resume), 2);

  // Threads a desktop program has besides its own: one with an event loop, one idle.
  QThread worker;
  worker.start();
  std::thread([] {
    for (;;) ::pause();
  }).detach();

  TMain_F window;
  window.show();
  window.findChild<QLineEdit*>(QStringLiteral("edVolFilename"))
      ->setText(QString::fromLocal8Bit(volume));
  int writes = 0;
  testsupport::ScopedFaultHook hook([&](Step step) {
    if (step == Step::Write && ++writes == 2) {
      char byte = 'P';
      static_cast<void>(::write(paused, &byte, 1));
      static_cast<void>(::read(resume, &byte, 1));
    }
    return 0;
  });
  window.findChild<QPushButton*>(QStringLiteral("pbModify"))->click();
  std::_Exit(0);  // reached only if the signal was lost: "Finished." would have been shown
}

class WindowSignalTest : public testsupport::ModifierTest,
                         public ::testing::WithParamInterface<int> {};

TEST_P(WindowSignalTest, SignalEndsTheWindowOnlyOnceTheVolumeIsWhole) {
  const int signal = GetParam();
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  int paused[2];
  int resume[2];
  ASSERT_EQ(::pipe(paused), 0);
  ASSERT_EQ(::pipe(resume), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit noCore{0, 0};
    static_cast<void>(::setrlimit(RLIMIT_CORE, &noCore));
    ::setenv(kVolumeVariable, volume.c_str(), 1);
    ::setenv(kPipesVariable, (std::to_string(paused[1]) + "," + std::to_string(resume[0])).c_str(),
             1);
    // A fresh process of this program, so the window starts as it does for a user.
    ::execl("/proc/self/exe", "ui_tests", "--gtest_also_run_disabled_tests",
            "--gtest_filter=WindowSignalChild.DISABLED_ModifyPausedBetweenWrites",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(paused[1]);
  ::close(resume[0]);
  char byte = 0;
  const bool arrived = ::read(paused[0], &byte, 1) == 1;
  if (arrived) {
    EXPECT_EQ(::kill(child, signal), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // delivered before it goes on
    static_cast<void>(::write(resume[1], "G", 1));
  }
  ::close(paused[0]);
  ::close(resume[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(arrived) << "the window did not reach its second write, status " << status;
  ASSERT_TRUE(WIFSIGNALED(status)) << "the signal did not end the window, status " << status;
  EXPECT_EQ(WTERMSIG(status), signal);
  const Bytes after = ReadAll(volume);
  EXPECT_EQ(testsupport::FirstBlock(after), testsupport::SecondBlock(before));
  EXPECT_EQ(testsupport::SecondBlock(after), testsupport::FirstBlock(before));
  EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowSignalTest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGXFSZ, SIGPWR, SIGRTMIN + 2),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return "Signal" + std::to_string(param.param);
                         });

}  // namespace
