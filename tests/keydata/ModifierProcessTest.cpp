// The modifier against other processes: one that holds the volume, one without write permission,
// and several that modify the same volume at once.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>

#include "tests/keydata/ModifierFixture.hpp"

namespace {

using keydata::KeyBlockAction;
using testsupport::Bytes;
using testsupport::OpenVolumeFailed;
using testsupport::ReadAll;

using ModifierProcessTest = testsupport::ModifierTest;

constexpr int kChildFailed = 70;

// Root ignores mode bits, so the write open is made to fail for real by a child process that has
// given up root for the "nobody" account.
TEST_F(ModifierProcessTest, ReadOnlyVolumeIsReadButNotWritten) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  ASSERT_EQ(::chmod(volume.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);

  const int status = testsupport::RunInChild([&] {
    if (::geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        return kChildFailed;
      }
    }
    const auto result = testsupport::Modify(volume, KeyBlockAction::SwapKeyBlocks);
    const bool asExpected =
        !result.ok && result.messages == std::vector<std::string>{OpenVolumeFailed(volume)};
    return asExpected ? 0 : 1;
  });
  EXPECT_NE(status, kChildFailed) << "could not drop root in the child";
  EXPECT_EQ(status, 0) << "the run did not fail with the open message";
  EXPECT_EQ(ReadAll(volume), before);
}

TEST_F(ModifierProcessTest, VolumeHeldByAnotherProcessIsLeftAlone) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);

  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = ::open(volume.c_str(), O_RDONLY);
    const char state = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? 'L' : 'X';
    static_cast<void>(::write(ready[1], &state, 1));
    char ignored;
    static_cast<void>(::read(release[0], &ignored, 1));
    ::_exit(0);
  }
  char state = 0;
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  ASSERT_EQ(state, 'L');

  for (const KeyBlockAction action :
       {KeyBlockAction::SwapKeyBlocks, KeyBlockAction::PseudoRandomSecond}) {
    const auto result = testsupport::Modify(volume, action);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.messages, std::vector<std::string>{OpenVolumeFailed(volume)});
  }
  // As a data file it is held too.
  const std::string other = MakeFile("other.bxf", keydata::MinimumVolumeSize, 8);
  const auto result = testsupport::Modify(other, KeyBlockAction::RandomFromFile, volume);
  EXPECT_EQ(result.messages, std::vector<std::string>{testsupport::OpenDataFailed(volume)});

  ASSERT_EQ(::write(release[1], "x", 1), 1);
  for (const int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
  int status = 0;
  ASSERT_EQ(::waitpid(holder, &status, 0), holder);
  EXPECT_EQ(ReadAll(volume), before);
  EXPECT_EQ(ReadAll(other), testsupport::Pattern(keydata::MinimumVolumeSize, 8));
}

// Several processes swap one volume at once. Every run either swaps or finds the volume held;
// afterwards the blocks are the two original blocks in some order, never a mix of both.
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
      ::_exit(swapped > 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  int failures = 0;
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), kChildFailed) << "a run ended with an unexpected result";
    failures += WEXITSTATUS(status) != 0;
  }
  EXPECT_LT(failures, kProcesses) << "no process ever swapped";

  const Bytes after = ReadAll(volume);
  const Bytes first = testsupport::FirstBlock(before);
  const Bytes second = testsupport::SecondBlock(before);
  const bool same =
      testsupport::FirstBlock(after) == first && testsupport::SecondBlock(after) == second;
  const bool swapped =
      testsupport::FirstBlock(after) == second && testsupport::SecondBlock(after) == first;
  EXPECT_TRUE(same || swapped);
  EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
}

}  // namespace
