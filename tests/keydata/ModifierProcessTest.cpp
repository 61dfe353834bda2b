// The modifier against other processes: one that holds the volume, one without write permission,
// and several that modify the same volume at once.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>

#include "platform/Errors.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/support/HoldingProcess.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/Rendezvous.hpp"

namespace {

using keydata::KeyBlockAction;
using testsupport::Bytes;
using testsupport::OpenVolumeFailed;
using testsupport::ReadAll;

using ModifierProcessTest = testsupport::ModifierTest;

constexpr int kChildFailed = 70;

// Root ignores mode bits, so a volume the user may only read is tried by a child process that
// has given up root for the "nobody" account. It is read, and each failure is the one it would be
// for a writable volume, up to the write, which is refused.
TEST_F(ModifierProcessTest, ReadOnlyVolumeIsReadButNotWritten) {
  const std::string volume = MakeVolume();
  const std::string small = MakeFile("small.bxf", keydata::MinimumVolumeSize - 1, 2);
  const std::string missing = dir.File("missing.dat");
  const Bytes before = ReadAll(volume);
  for (const std::string& path : {volume, small}) ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);

  struct Case {
    std::string volume;
    KeyBlockAction action;
    std::string data;
    std::string message;
    std::error_code reason;
  };
  const Case cases[] = {
      {volume, KeyBlockAction::SwapKeyBlocks, "", OpenVolumeFailed(volume),
       std::make_error_code(std::errc::permission_denied)},
      {small,
       KeyBlockAction::SwapKeyBlocks,
       "",
       "This is not a Veilbox volume - it's WAY too small!",
       {}},
      {volume, KeyBlockAction::RandomFromFile, missing, testsupport::OpenDataFailed(missing),
       std::make_error_code(std::errc::no_such_file_or_directory)},
  };
  const int status = testsupport::RunInChild([&] {
    if (!testsupport::DropRoot()) return kChildFailed;
    int unexpected = 0;
    for (const Case& c : cases) {
      const auto failure = testsupport::Run(c.volume, c.action, c.data);
      unexpected +=
          !failure || testsupport::Message(failure) != c.message || failure->reason != c.reason;
    }
    return unexpected;
  });
  EXPECT_NE(status, kChildFailed) << "could not drop root in the child";
  EXPECT_EQ(status, 0) << status << " runs did not fail as expected";
  EXPECT_EQ(ReadAll(volume), before);
  EXPECT_EQ(ReadAll(small), testsupport::Pattern(keydata::MinimumVolumeSize - 1, 2));
}

// A run holds the volume from its first read to its last write: a second run that comes while the
// first has read but not yet written is refused, so no change is lost.
TEST_F(ModifierProcessTest, SecondRunIsRefusedWhileTheFirstHoldsTheVolume) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const testsupport::Rendezvous rendezvous;
  const pid_t first = testsupport::ForkPausedAtWrite(
      rendezvous, 1, [&] { return testsupport::Run(volume).has_value() ? 1 : 0; });
  ASSERT_GE(first, 0);
  ASSERT_TRUE(rendezvous.WaitUntilPaused());
  testsupport::ExpectRefusedAsHeld(volume);
  rendezvous.Resume();
  int status = 0;
  ASSERT_EQ(::waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first run failed";

  const Bytes after = ReadAll(volume);
  EXPECT_EQ(testsupport::FirstBlock(after), testsupport::SecondBlock(before));
  EXPECT_EQ(testsupport::SecondBlock(after), testsupport::FirstBlock(before));
}

// Several processes swap one volume at once. Every run either swaps or finds the volume held, and
// no swap that reported success is lost: an even number of them gives back the original blocks,
// an odd number the swapped ones, never a mix of both.
TEST_F(ModifierProcessTest, ConcurrentSwapsNeverTearTheBlocks) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  constexpr int kProcesses = 6;
  constexpr int kRunsEach = 40;

  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int swapped = 0;
      for (int run = 0; run < kRunsEach; ++run) {
        const auto result = testsupport::Modify(volume, KeyBlockAction::SwapKeyBlocks);
        if (result.ok && result.messages.empty()) {
          ++swapped;
        } else if (result.ok ||
                   result.messages != std::vector<std::string>{OpenVolumeFailed(volume)}) {
          ::_exit(kChildFailed);
        }
      }
      ::_exit(swapped);  // at most kRunsEach, below kChildFailed
    }
    children.push_back(pid);
  }
  int swaps = 0;
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), kChildFailed) << "a run ended with an unexpected result";
    swaps += WEXITSTATUS(status);
  }
  EXPECT_GT(swaps, 0) << "no process ever swapped";

  const Bytes after = ReadAll(volume);
  const Bytes first = testsupport::FirstBlock(before);
  const Bytes second = testsupport::SecondBlock(before);
  EXPECT_EQ(testsupport::FirstBlock(after), swaps % 2 == 0 ? first : second) << swaps << " swaps";
  EXPECT_EQ(testsupport::SecondBlock(after), swaps % 2 == 0 ? second : first);
  EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
}

}  // namespace
