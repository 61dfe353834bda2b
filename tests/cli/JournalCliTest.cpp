// The real veilbox-keydata on a volume whose last run left its journal: `show` reports it and
// writes nothing; the next writing run says on one line of standard error that it completed the
// interrupted run; a journal the volume no longer matches is refused with status 1.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/CliProgram.hpp"
#include "tests/keydata/JournalTexts.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/keydata/StepTable.hpp"

namespace {

using testsupport::Bytes;
using testsupport::ReadAll;
using testsupport::RunCli;

class JournalCliTest : public testsupport::ModifierTest {
 protected:
  void SetUp() override {
    volume = MakeVolume();
    before = ReadAll(volume);
    journal = testsupport::JournalBeside(volume);
    // A swap whose flush of the volume failed keeps its journal.
    int seen = 0;
    testsupport::ScopedFaultHook hook(
        testsupport::FailOnce(testsupport::Step::Flush, 2, EIO, seen));
    ASSERT_TRUE(testsupport::Run(volume).has_value());
    ASSERT_TRUE(std::filesystem::exists(journal));
  }

  std::string volume;
  Bytes before;
  std::string journal;
};

TEST_F(JournalCliTest, ShowReportsItAndTheNextRunSaysItCompletedIt) {
  const Bytes left = ReadAll(volume);
  const auto shown = RunCli({"show", volume});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_NE(shown.out.find("A journal of an interrupted run is pending:\n" + journal + "\n"),
            std::string::npos)
      << shown.out;
  EXPECT_EQ(ReadAll(volume), left);

  const auto swapped = RunCli({"swap", volume});
  EXPECT_EQ(swapped.exitCode, 0);
  // The name as the tool shows names: bare, quoted only where the terminal needs it.
  EXPECT_EQ(swapped.err,
            "An interrupted run on " + volume + " has now been completed from its journal.\n");
  EXPECT_EQ(ReadAll(volume), before);  // the interrupted swap completed, then this one
  EXPECT_FALSE(std::filesystem::exists(journal));
}

TEST_F(JournalCliTest, JournalTheVolumeNoLongerMatchesIsRefused) {
  Bytes changed = before;
  changed[10] ^= 1;
  testsupport::WriteAll(volume, changed);
  const auto result = RunCli({"randomize", "--yes", volume});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err.find("The volume may be damaged"), 0u) << result.err;
  EXPECT_NE(result.err.find(journal), std::string::npos) << result.err;
  EXPECT_EQ(ReadAll(volume), changed);
  EXPECT_TRUE(std::filesystem::exists(journal));
}

}  // namespace
