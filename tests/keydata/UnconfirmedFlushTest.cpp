// A flush of the volume that fails, on a disk that is sound again for the next run: every
// command, with and without a backup, keeps the journal and the backup, says the state could not
// be confirmed and names both; the next run completes the run from the journal and says so.
#include <gtest/gtest.h>

#include <filesystem>

#include "keydata/Backup.hpp"
#include "tests/keydata/JournalTexts.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/keydata/StepTable.hpp"

namespace {

using keydata::KeyBlockAction;
using testsupport::Bytes;
using testsupport::ReadAll;
using testsupport::Step;

// One command, with or without a backup. When `restore` is set, `action` is not used: the restore
// rows carry SwapKeyBlocks only to fill the field.
struct Case {
  const char* name;
  KeyBlockAction action;
  bool restore;
  bool backup;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class UnconfirmedFlushTest : public testsupport::ModifierTest,
                             public ::testing::WithParamInterface<Case> {};

TEST_P(UnconfirmedFlushTest, FailedFlushKeepsTheWayBackAndTheNextRunCompletes) {
  const Case& c = GetParam();
  const std::string volume = MakeVolume();
  const std::string data = MakeFile("random.dat", 2000, 9);
  const std::string restoreFrom = dir.File("restore.keys");
  Bytes head = testsupport::Slice(ReadAll(volume), 0, keydata::BackupSize);
  head[0] ^= 0xFF;
  head[keydata::SecondKeyBlockOffset] ^= 0xFF;
  testsupport::WriteAll(restoreFrom, head);
  const Bytes before = ReadAll(volume);
  const std::string backup = c.backup ? dir.File("volume.keys") : "";
  const std::string journal = testsupport::JournalBeside(volume);

  keydata::MaybeFailure failure;
  {
    // The backup's flush and the journal's come first; then the volume's, after its writes.
    int seen = 0;
    testsupport::ScopedFaultHook hook(
        testsupport::FailOnce(Step::Flush, c.backup ? 3 : 2, EIO, seen));
    keydata::PreparedRun run;
    failure =
        c.restore
            ? keydata::PreparedRun::Prepare(keydata::Restoration{volume, restoreFrom, false}, run)
            : keydata::PreparedRun::Prepare(keydata::Modification{volume, c.action, data}, run);
    if (!failure && c.backup) failure = run.AddBackup(backup);
    if (!failure) failure = run.Commit();
  }
  using namespace testsupport::texts;
  EXPECT_EQ(testsupport::Message(failure),
            Notified(kWriteVolume, volume) + Unconfirmed(journal, backup));
  EXPECT_TRUE(failure && failure->stateUnknown);
  EXPECT_TRUE(std::filesystem::exists(journal));
  if (c.backup) {
    EXPECT_EQ(ReadAll(backup), testsupport::Slice(before, 0, keydata::BackupSize));
  }

  // The disk is sound again: the next run, whatever it is, completes this one first.
  keydata::RunNotes notes;
  ASSERT_EQ(testsupport::Message(testsupport::Recover(volume, notes)), "(success)");
  EXPECT_EQ(notes.completedJournal, journal);
  const std::string command = c.restore                                        ? "restore"
                              : c.action == KeyBlockAction::SwapKeyBlocks      ? "swap"
                              : c.action == KeyBlockAction::PseudoRandomSecond ? "randomize"
                                                                               : "from-file";
  const std::string opening = Completed(volume, command) + " (started ";
  EXPECT_EQ(keydata::CompletionNotice(volume, notes, false).substr(0, opening.size()), opening);
  EXPECT_FALSE(std::filesystem::exists(journal));
  if (c.backup) {
    EXPECT_TRUE(std::filesystem::exists(backup));
  }
  const Bytes after = ReadAll(volume);
  EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
  const Bytes restored = ReadAll(restoreFrom);
  if (c.restore) {
    EXPECT_EQ(testsupport::FirstBlock(after), testsupport::FirstBlock(restored));
    EXPECT_EQ(testsupport::SecondBlock(after), testsupport::SecondBlock(restored));
  } else if (c.action == KeyBlockAction::SwapKeyBlocks) {
    EXPECT_EQ(testsupport::FirstBlock(after), testsupport::SecondBlock(before));
    EXPECT_EQ(testsupport::SecondBlock(after), testsupport::FirstBlock(before));
  } else {
    EXPECT_EQ(testsupport::FirstBlock(after), testsupport::FirstBlock(before));
    if (c.action == KeyBlockAction::RandomFromFile) {
      EXPECT_EQ(testsupport::SecondBlock(after),
                testsupport::Slice(ReadAll(data), 0, keydata::KeyBlockSize));
    } else {
      EXPECT_NE(testsupport::SecondBlock(after), testsupport::SecondBlock(before));
    }
  }
}

// Four commands, each without and with a backup: eight cases, so both flush numbers, 2 and 3, are
// tried for every command.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, UnconfirmedFlushTest,
    ::testing::Values(Case{"Swap", KeyBlockAction::SwapKeyBlocks, false, false},
                      Case{"SwapWithBackup", KeyBlockAction::SwapKeyBlocks, false, true},
                      Case{"Randomize", KeyBlockAction::PseudoRandomSecond, false, false},
                      Case{"RandomizeWithBackup", KeyBlockAction::PseudoRandomSecond, false, true},
                      Case{"FromFile", KeyBlockAction::RandomFromFile, false, false},
                      Case{"FromFileWithBackup", KeyBlockAction::RandomFromFile, false, true},
                      Case{"Restore", KeyBlockAction::SwapKeyBlocks, true, false},
                      Case{"RestoreWithBackup", KeyBlockAction::SwapKeyBlocks, true, true}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
