// The journal a run leaves when it is cut short, as the next run and `show` find it: completed,
// removed when it never became whole, refused when the volume was changed since; and where it
// goes when the volume's folder cannot take it.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>

#include "keydata/Backup.hpp"
#include "keydata/KeyBlockSummary.hpp"
#include "tests/keydata/JournalTexts.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/keydata/StepTable.hpp"
#include "tests/support/Process.hpp"

namespace {

using testsupport::Bytes;
using testsupport::Message;
using testsupport::ReadAll;
using testsupport::Step;
using testsupport::texts::Notified;

class JournalTest : public testsupport::ModifierTest {
 protected:
  void SetUp() override {
    volume = MakeVolume();
    before = ReadAll(volume);
    journal = testsupport::JournalBeside(volume);
  }

  // A swap whose flush of the volume failed: its journal kept, the volume written but not
  // confirmed.
  void LeaveAJournal() {
    int seen = 0;
    testsupport::ScopedFaultHook hook(testsupport::FailOnce(Step::Flush, 2, EIO, seen));
    ASSERT_TRUE(testsupport::Run(volume).has_value());
    ASSERT_TRUE(std::filesystem::exists(journal));
  }

  Bytes Swapped() const {
    Bytes swapped = before;
    for (std::size_t i = 0; i < keydata::KeyBlockSize; ++i) {
      std::swap(swapped[i], swapped[keydata::SecondKeyBlockOffset + i]);
    }
    return swapped;
  }

  keydata::KeyBlockSummary Show() {
    keydata::KeyBlockSummary summary;
    EXPECT_EQ(Message(keydata::SummarizeKeyBlocks(volume, summary)), "(success)");
    return summary;
  }

  std::string volume;
  Bytes before;
  std::string journal;
};

using Pending = keydata::PendingRun;

TEST_F(JournalTest, ShowReportsAPendingJournalAndWritesNothing) {
  EXPECT_EQ(Show().pending, Pending::None);
  LeaveAJournal();
  const Bytes left = ReadAll(volume);
  const keydata::KeyBlockSummary summary = Show();
  EXPECT_EQ(summary.pending, Pending::Complete);
  EXPECT_EQ(summary.journalPath, journal);
  EXPECT_EQ(keydata::PendingJournalText(summary, "\n"),
            "A journal of an interrupted run is pending:\n" + journal +
                "\nThe next run that writes to this volume first completes that run from it; the "
                "fingerprints above are of the blocks as they are now.");
  EXPECT_EQ(ReadAll(volume), left);
  EXPECT_TRUE(std::filesystem::exists(journal));
}

// The next run of any kind completes the interrupted one before its own work: here a swap, so
// the volume is swapped twice.
TEST_F(JournalTest, NextRunCompletesTheInterruptedOneFirst) {
  LeaveAJournal();
  testsupport::WriteAll(volume, before);  // as if no write had reached the disk
  keydata::PreparedRun run;
  ASSERT_EQ(Message(keydata::PreparedRun::Prepare(
                keydata::Modification{volume, keydata::KeyBlockAction::SwapKeyBlocks, ""}, run)),
            "(success)");
  EXPECT_EQ(run.Notes().completedJournal, journal);
#if !defined(_WIN32)  // Windows keeps every other opener out while the run holds the volume
  EXPECT_EQ(ReadAll(volume), Swapped());  // completed already, before the question
#endif
  ASSERT_EQ(Message(run.Commit()), "(success)");
  EXPECT_EQ(ReadAll(volume), before);
  EXPECT_FALSE(std::filesystem::exists(journal));
}

// A journal that does not parse never became whole, so nothing was written from it.
TEST_F(JournalTest, JournalThatIsNotWholeIsRemoved) {
  LeaveAJournal();
  const Bytes whole = ReadAll(journal);
  const Bytes cases[] = {
      testsupport::Slice(whole, 0, whole.size() - 1),  // cut short
      testsupport::Slice(whole, 0, 100), Bytes{},
      testsupport::Pattern(whole.size(), 3),  // no magic
  };
  for (const Bytes& damaged : cases) {
    testsupport::WriteAll(volume, before);
    testsupport::WriteAll(journal, damaged);
    EXPECT_EQ(Show().pending, Pending::Remove);
    keydata::RunNotes notes;
    std::filesystem::remove(dir.File("next.keys"));
    ASSERT_EQ(Message(keydata::BackUpKeyBlocks(volume, dir.File("next.keys"), notes)), "(success)");
    EXPECT_TRUE(notes.completedJournal.empty());
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(ReadAll(volume), before);
  }
  // One changed bit of the payload fails its checksum as well.
  Bytes flipped = whole;
  flipped[whole.size() - 100] ^= 1;
  testsupport::WriteAll(journal, flipped);
  EXPECT_EQ(Show().pending, Pending::Remove);
}

// The volume holds neither image in some sector: it was changed since, and the journal would
// overwrite that change. Nothing is written; the journal stays; the message says what to do.
TEST_F(JournalTest, VolumeChangedSinceIsRefusedAndTheJournalKept) {
  LeaveAJournal();
  Bytes changed = before;
  changed[keydata::SecondKeyBlockOffset + 600] ^= 0x40;  // the second block's second sector
  testsupport::WriteAll(volume, changed);
  EXPECT_EQ(Show().pending, Pending::Refuse);
  const keydata::Outcome failure = testsupport::Run(volume);
  EXPECT_EQ(Message(failure),
            Notified("The volume may be damaged: its key blocks match neither the state before "
                     "nor the state after the interrupted run that this journal records, so it "
                     "was not applied:",
                     journal) +
                "\r\nSome other program has changed them since. Check the volume: if it is as it "
                "should be, remove the journal; if not, restore its key blocks from a backup, "
                "then remove the journal.");
  EXPECT_EQ(ReadAll(volume), changed);
  EXPECT_TRUE(std::filesystem::exists(journal));
  // Once the user has removed it, runs go on.
  std::filesystem::remove(journal);
  EXPECT_EQ(Message(testsupport::Run(volume)), "(success)");
}

#if !defined(_WIN32)  // a folder its account may not write, tried without root's reach
// Where the volume's folder cannot be written, the journal goes to the state folder (made 0700),
// named after the volume's identity, and is completed from there.
TEST_F(JournalTest, FolderThatCannotBeWrittenSendsTheJournalToTheStateFolder) {
  const std::filesystem::path state = dir.Path() / "state";
  std::filesystem::create_directory(state);
  if (::geteuid() == 0) {
    for (const std::string& path : {volume, state.string()}) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
    }
  }
  // Read-only for its owner too, who is the child where the test is not run as root.
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
  const int status = testsupport::RunInChild([&] {
    if (!testsupport::DropRoot() && ::geteuid() == 0) return 3;
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    const std::string inState = testsupport::JournalInStateFolder(volume);
    {
      int seen = 0;
      testsupport::ScopedFaultHook hook(testsupport::FailOnce(Step::Flush, 2, EIO, seen));
      const keydata::Outcome failure = testsupport::Run(volume);
      if (Message(failure) != Notified(testsupport::texts::kWriteVolume, volume) +
                                  testsupport::texts::Unconfirmed(inState)) {
        return 4;
      }
    }
    struct stat folder {};
    struct stat file {};
    if (::stat((state / "veilbox-keydata").c_str(), &folder) != 0 ||
        (folder.st_mode & 07777) != 0700 || ::stat(inState.c_str(), &file) != 0 ||
        (file.st_mode & 07777) != 0600) {
      return 5;
    }
    if (std::filesystem::exists(testsupport::JournalBeside(volume))) return 6;
    keydata::KeyBlockSummary summary;
    if (keydata::SummarizeKeyBlocks(volume, summary) || summary.journalPath != inState) return 7;
    if (testsupport::Run(volume)) return 8;  // completes the first swap, then swaps back
    return std::filesystem::exists(inState) ? 9 : 0;
  });
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);  // for the folder's removal
  if (status == 3) GTEST_SKIP() << "needs an account without root's reach";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadAll(volume), before);
}
#endif

}  // namespace
