// The real veilbox-keydata on a volume whose last run left its journal: `show` reports it and
// writes nothing, `backup` is refused, the next run completes it alone (status 4), `recover`
// does that and nothing more, and a journal the volume no longer matches is refused (status 1)
// until `recover --force`.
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

Bytes Swapped(const Bytes& volume) {
  Bytes swapped = volume;
  for (std::size_t i = 0; i < keydata::KeyBlockSize; ++i) {
    std::swap(swapped[i], swapped[keydata::SecondKeyBlockOffset + i]);
  }
  return swapped;
}

// The notice's fixed parts around the time the journal records.
void ExpectCompletionNotice(const std::string& err, const std::string& volume, bool instead) {
  const std::string opening = "An interrupted run of swap on " + volume + " (started ";
  EXPECT_EQ(err.substr(0, opening.size()), opening) << err;
  const std::string ending =
      std::string(" UTC) has now been completed from its journal.") +
      (instead ? " Nothing else was done: run your command again if you still want it." : "") +
      "\n";
  ASSERT_GE(err.size(), ending.size()) << err;
  EXPECT_EQ(err.substr(err.size() - ending.size()), ending) << err;
}

// Any command but show and backup completes the interrupted run and stops there, with status 4,
// so that a swap run again by someone who does not know whether the first one happened does not
// swap back. The next run does its own work.
TEST_F(JournalCliTest, ARunCompletesTheInterruptedOneAndDoesNothingElse) {
  const Bytes left = ReadAll(volume);
  const auto shown = RunCli({"show", volume});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_NE(shown.out.find("A journal of an interrupted run is pending, owned by "),
            std::string::npos)
      << shown.out;
  EXPECT_NE(shown.out.find(journal), std::string::npos) << shown.out;
  EXPECT_EQ(ReadAll(volume), left);

  const std::string backup = dir.File("refused.keys");
  const auto backedUp = RunCli({"backup", volume, backup});
  EXPECT_EQ(backedUp.exitCode, 1);
  EXPECT_EQ(backedUp.err,
            "An interrupted run on this volume is still to be completed from its journal:\n" +
                journal + "\nComplete it first, with: veilbox-keydata recover \"" + volume +
                "\"\nA backup now would keep the volume as the interrupted run left it, half "
                "done.\n");
  EXPECT_FALSE(std::filesystem::exists(backup));
  EXPECT_EQ(ReadAll(volume), left);

  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"swap", volume},
        std::vector<std::string>{"randomize", volume}}) {  // no terminal: never asked
    testsupport::WriteAll(volume, before);
    if (!std::filesystem::exists(journal)) {
      int seen = 0;
      testsupport::ScopedFaultHook hook(
          testsupport::FailOnce(testsupport::Step::Flush, 2, EIO, seen));
      ASSERT_TRUE(testsupport::Run(volume).has_value());
    }
    const auto result = RunCli(command);
    EXPECT_EQ(result.exitCode, 4) << command[0];
    ExpectCompletionNotice(result.err, volume, true);
    EXPECT_EQ(ReadAll(volume), Swapped(before)) << command[0];
    EXPECT_FALSE(std::filesystem::exists(journal));
  }
  const auto again = RunCli({"swap", volume});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(ReadAll(volume), before);
}

TEST_F(JournalCliTest, RecoverCompletesItOrSaysThereIsNone) {
  testsupport::WriteAll(volume, before);  // as if no write had reached the disk
  const auto recovered = RunCli({"recover", volume});
  EXPECT_EQ(recovered.exitCode, 0) << recovered.err;
  ExpectCompletionNotice(recovered.err, volume, false);
  EXPECT_EQ(ReadAll(volume), Swapped(before));
  const auto none = RunCli({"recover", volume});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.err, "No interrupted run is pending on " + volume + ".\n");
  EXPECT_EQ(ReadAll(volume), Swapped(before));
}

// A sector that matches neither image: said as what is known, kept until recover --force (after
// YES) or restore.
TEST_F(JournalCliTest, TornSectorIsRefusedUntilRecoverForceAfterAsking) {
  Bytes changed = before;
  changed[10] ^= 1;
  testsupport::WriteAll(volume, changed);
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"randomize", "--yes", volume},
        std::vector<std::string>{"recover", volume},
        std::vector<std::string>{"recover", "--force", volume}}) {  // no terminal to ask on
    const auto result = RunCli(command);
    EXPECT_EQ(result.exitCode, 1) << command[1];
    EXPECT_EQ(ReadAll(volume), changed);
    EXPECT_TRUE(std::filesystem::exists(journal));
    if (command.size() == 3 && command[1] == "--yes") {
      EXPECT_EQ(result.err,
                "The volume's key blocks differ from both states that the journal of an "
                "interrupted run records, so it was not applied:\n" +
                    journal +
                    "\nA write cut short, or another program, may have done it. Either restore "
                    "the key blocks from a backup, or complete the run from the journal, "
                    "overwriting what they hold now: veilbox-keydata recover --force \"" +
                    volume + "\"\nThe journal is kept until one of them runs.\n");
    }
  }
  const auto forced = RunCli({"recover", "--force", "--yes", volume});
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_EQ(ReadAll(volume), Swapped(before));
  EXPECT_FALSE(std::filesystem::exists(journal));
}

}  // namespace
