// The random second key block, drawn by separate processes: a generator seeded alike in every
// process would give each the same block, and a run within one process would not show it.
#include <gtest/gtest.h>

#include <set>

#include "tests/cli/CliProgram.hpp"

namespace {

using namespace testsupport::cli;

using RandomBlocksTest = CliTest;

TEST_F(RandomBlocksTest, EveryProcessDrawsADifferentBlock) {
  constexpr int kProcesses = 4;
  const Bytes before = testsupport::Pattern(keydata::MinimumVolumeSize, 9);
  std::set<Bytes> drawn;
  for (int i = 0; i < kProcesses; ++i) {
    const std::string volume = dir.File("volume" + std::to_string(i) + ".bxf");
    testsupport::WriteAll(volume, before);
    const ProcessResult result = RunCli({"randomize", "--yes", volume});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Bytes after = ReadAll(volume);
    EXPECT_EQ(FirstBlock(after), FirstBlock(before));
    drawn.insert(SecondBlock(after));
  }
  EXPECT_EQ(drawn.size(), std::size_t{kProcesses}) << "two processes drew the same block";
}

}  // namespace
