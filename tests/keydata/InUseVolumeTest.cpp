// A volume file in use outside the run is refused before anything is written, with a reason that
// says what holds it and how to let it go: another process that has it open (Linux: for writing
// or only for reading; Windows refuses both at the open, by its share mode) or, as root allows,
// a loop device over it. Runs that only read it are not refused; the run's own descriptors do not
// count; once the holder lets go, a run goes through.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "keydata/Backup.hpp"
#include "keydata/KeyBlockSummary.hpp"
#include "tests/keydata/JournalTexts.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/support/HoldingProcess.hpp"
#if !defined(_WIN32)
#include <unistd.h>

#include "tests/support/LoopDevice.hpp"
#include "tests/support/Process.hpp"
#endif

namespace {

using keydata::KeyBlockAction;
using testsupport::Bytes;
using testsupport::HoldingProcess;
using testsupport::ReadAll;

#if defined(_WIN32)
// The volume's open (share mode 0) fails while another handle is open.
const std::string kOpenElsewhere = "in use by another program";
#else
const std::string kOpenElsewhere = "another program has it open: close it first";
#endif

class InUseVolumeTest : public testsupport::ModifierTest {
 protected:
  void SetUp() override {
    volume_ = MakeVolume();
    before_ = ReadAll(volume_);
    data_ = MakeFile("data.bin", keydata::KeyBlockSize, 5);
    backup_ = dir.File("volume.bak");
    keydata::RunNotes notes;
    ASSERT_FALSE(keydata::BackUpKeyBlocks(volume_, backup_, notes));
  }

  // Every command that writes the volume is refused with `reason` as it is prepared, before a
  // front end asks its question, and leaves the volume as it was with no journal behind.
  void ExpectEveryWriteRefused(const std::string& reason) {
    const keydata::Modification modifications[] = {
        {volume_, KeyBlockAction::SwapKeyBlocks, ""},
        {volume_, KeyBlockAction::PseudoRandomSecond, ""},
        {volume_, KeyBlockAction::RandomFromFile, data_},
    };
    for (const keydata::Modification& modification : modifications) {
      SCOPED_TRACE(static_cast<int>(modification.action));
      keydata::PreparedRun run;
      ExpectRefused(keydata::PreparedRun::Prepare(modification, run), reason);
    }
    SCOPED_TRACE("restore");
    keydata::PreparedRun run;
    ExpectRefused(keydata::PreparedRun::Prepare(keydata::Restoration{volume_, backup_, false}, run),
                  reason);
  }

  // Runs that only read the volume go through while it is in use.
  void ExpectReadingAllowed() {
    keydata::KeyBlockSummary summary;
    const auto shown = keydata::SummarizeKeyBlocks(volume_, summary);
    EXPECT_FALSE(shown) << testsupport::Message(shown);
    const std::string second = dir.File("second.bak");
    keydata::RunNotes notes;
    const auto backedUp = keydata::BackUpKeyBlocks(volume_, second, notes);
    EXPECT_FALSE(backedUp) << testsupport::Message(backedUp);
    std::filesystem::remove(second);
  }

  // Once let go, a swap goes through.
  void ExpectSwapAfterwards() {
    const auto failure = testsupport::Run(volume_);
    ASSERT_FALSE(failure) << testsupport::Message(failure) << "\n" << failure->reason.message();
    const Bytes after = ReadAll(volume_);
    EXPECT_EQ(testsupport::FirstBlock(after), testsupport::SecondBlock(before_));
    EXPECT_EQ(testsupport::SecondBlock(after), testsupport::FirstBlock(before_));
  }

  std::string volume_;
  Bytes before_;
  std::string data_;
  std::string backup_;

  void ExpectRefused(const keydata::MaybeFailure& failure, const std::string& reason) {
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(testsupport::Message(failure), testsupport::OpenVolumeFailed(volume_));
    EXPECT_EQ(failure->reason.message(), reason);
    EXPECT_EQ(ReadAll(volume_), before_);
    EXPECT_FALSE(std::filesystem::exists(testsupport::JournalBeside(volume_)));
    EXPECT_FALSE(std::filesystem::exists(testsupport::JournalInStateFolder(volume_)));
  }
};

TEST_F(InUseVolumeTest, VolumeOpenInAnotherProcessIsRefusedUntilItIsClosed) {
  for (const HoldingProcess::By by :
       {HoldingProcess::By::OpenForWriting, HoldingProcess::By::OpenForReading}) {
    SCOPED_TRACE(by == HoldingProcess::By::OpenForWriting ? "for writing" : "for reading");
    {
      HoldingProcess holder(volume_, by);
      ExpectEveryWriteRefused(kOpenElsewhere);
#if !defined(_WIN32)
      // On Windows, whatever the other handle shares, even a run that only reads is refused.
      ExpectReadingAllowed();
#endif
    }
    ExpectSwapAfterwards();
    testsupport::WriteAll(volume_, before_);
  }
}

// The run's second descriptor of the volume, as its own data file, is closed before the check.
TEST_F(InUseVolumeTest, VolumeAsItsOwnDataFileIsNotRefused) {
  const auto failure = testsupport::Run(volume_, KeyBlockAction::RandomFromFile, volume_);
  ASSERT_FALSE(failure) << testsupport::Message(failure) << "\n" << failure->reason.message();
  EXPECT_EQ(testsupport::SecondBlock(ReadAll(volume_)), testsupport::FirstBlock(before_));
}

#if !defined(_WIN32)
// A program that opens the volume while the run waits between its preparation and its writes
// (a question's time) is seen as the writes begin. (On Windows it cannot open it meanwhile.)
TEST_F(InUseVolumeTest, VolumeOpenedAfterThePreparationIsRefusedAtTheWrite) {
  keydata::PreparedRun run;
  ASSERT_FALSE(keydata::PreparedRun::Prepare(
      keydata::Modification{volume_, KeyBlockAction::SwapKeyBlocks, ""}, run));
  HoldingProcess holder(volume_, HoldingProcess::By::OpenForWriting);
  ExpectRefused(run.Commit(), kOpenElsewhere);
}

TEST_F(InUseVolumeTest, BackingFileOfALoopDeviceIsRefusedUntilItIsDetached) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a loop device needs root";
  testsupport::LoopDevice loop(volume_);
  if (loop.Path().empty()) GTEST_SKIP() << "no loop device could be made: " << loop.Error();
  ExpectEveryWriteRefused("it is the backing file of loop device " + loop.Path() +
                          ": unmount what is mounted from it, then detach it (losetup -d " +
                          loop.Path() + ")");
  ExpectReadingAllowed();
  loop.Detach();
  ExpectSwapAfterwards();
}

// A lease is had only by the file's owner (or with CAP_LEASE): for a volume that another
// account owns and this one may write, as a shared one, another program's open cannot be seen,
// and the run goes on as it would without the check; a loop device over it is still found.
TEST_F(InUseVolumeTest, VolumeOfAnotherAccountIsCheckedForLoopDevicesAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "a volume of another account is made as root";
  // The child works as "nobody": the folder is its own, the volume root's, writable by all.
  ASSERT_EQ(::chown(dir.Path().c_str(), 65534, 65534), 0);
  using std::filesystem::perms;
  std::filesystem::permissions(volume_, perms::owner_read | perms::owner_write | perms::group_read |
                                            perms::group_write | perms::others_read |
                                            perms::others_write);
  const auto swapAsNobody = [&](const std::string& reason) {
    return testsupport::RunInChild([&] {
      if (!testsupport::DropRoot()) return 3;
      const keydata::MaybeFailure failure = testsupport::Run(volume_);
      if (!failure) return reason.empty() ? 0 : 1;
      return failure->reason.message() == reason ? 0 : 2;
    });
  };
  {
    HoldingProcess holder(volume_, HoldingProcess::By::OpenForWriting);
    const int status = swapAsNobody("");
    if (status == 3) GTEST_SKIP() << "needs an account without root's reach";
    EXPECT_EQ(status, 0);
  }
  testsupport::LoopDevice loop(volume_);
  if (loop.Path().empty()) GTEST_SKIP() << "no loop device could be made: " << loop.Error();
  const Bytes before = ReadAll(volume_);
  EXPECT_EQ(swapAsNobody("it is the backing file of loop device " + loop.Path() +
                         ": unmount what is mounted from it, then detach it (losetup -d " +
                         loop.Path() + ")"),
            0);
  EXPECT_EQ(ReadAll(volume_), before);
}
#endif

}  // namespace
