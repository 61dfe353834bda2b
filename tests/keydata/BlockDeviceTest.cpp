// Volumes on real block devices (loop devices, made as root): modified in place like a file,
// and refused while the device is mounted or held open exclusively by another process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <optional>

#include "platform/Errors.hpp"
#include "tests/keydata/JournalTexts.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/keydata/StepTable.hpp"
#include "tests/support/HoldingProcess.hpp"
#include "tests/support/LoopDevice.hpp"
#include "tests/support/Process.hpp"

namespace {

using testsupport::Bytes;
using testsupport::LoopDevice;
using testsupport::ReadAll;
using testsupport::RunProcess;
using testsupport::Step;

constexpr std::size_t kDeviceSize = 4 << 20;  // room for a small ext4 file system

class BlockDeviceTest : public testsupport::ModifierTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "making a loop device needs root";
    backing_ = MakeFile("device.img", kDeviceSize, 11);
    device_.emplace(backing_);
    if (device_->Path().empty())
      GTEST_SKIP() << "no loop device could be made: " << device_->Error();
  }

  const std::string& Device() const { return device_->Path(); }

  std::string backing_;
  std::optional<LoopDevice> device_;
};

TEST_F(BlockDeviceTest, SwapRewritesOnlyTheKeyBlocksOfTheDevice) {
  const Bytes before = ReadAll(Device());
  ASSERT_EQ(before.size(), kDeviceSize);
  const auto failure = testsupport::Run(Device());
  ASSERT_FALSE(failure.has_value())
      << testsupport::Message(failure) << ": " << failure->reason.message();
  const Bytes after = ReadAll(Device());
  EXPECT_EQ(testsupport::FirstBlock(after), testsupport::SecondBlock(before));
  EXPECT_EQ(testsupport::SecondBlock(after), testsupport::FirstBlock(before));
  EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
}

// A device's journal goes to the state folder, named after what outlasts a restart (the bytes
// between its key blocks), never beside it in /dev; the next run completes the run from there,
// also through another node of the same device, as after a restart, and does nothing else.
TEST_F(BlockDeviceTest, JournalOfADeviceIsKeptInTheStateFolderAndFoundThroughAnotherNode) {
  const Bytes before = ReadAll(Device());
  const char* state = std::getenv("XDG_STATE_HOME");
  ASSERT_NE(state, nullptr) << "the tests' own state folder";
  const std::filesystem::path folder = std::filesystem::path(state) / "veilbox-keydata";
  std::string journal;
  {
    int seen = 0;
    testsupport::ScopedFaultHook hook(testsupport::FailOnce(Step::Flush, 2, EIO, seen));
    const std::string message = testsupport::Message(testsupport::Run(Device()));
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename().string().starts_with("disk-")) journal = entry.path().string();
    }
    EXPECT_EQ(message, testsupport::texts::Notified(testsupport::texts::kWriteVolume, Device()) +
                           testsupport::texts::Unconfirmed(journal));
  }
  ASSERT_TRUE(std::filesystem::exists(journal));
  EXPECT_FALSE(std::filesystem::exists(testsupport::JournalBeside(Device())));
  struct stat device {};
  ASSERT_EQ(::stat(Device().c_str(), &device), 0);
  const std::string node = dir.File("other-node");
  ASSERT_EQ(::mknod(node.c_str(), S_IFBLK | 0600, device.st_rdev), 0);
  keydata::RunNotes notes;
  ASSERT_EQ(testsupport::Message(testsupport::Recover(node, notes)), "(success)");
  EXPECT_EQ(notes.completedJournal, journal);
  EXPECT_FALSE(std::filesystem::exists(journal));
  Bytes swapped = before;
  for (std::size_t i = 0; i < keydata::KeyBlockSize; ++i) {
    std::swap(swapped[i], swapped[keydata::SecondKeyBlockOffset + i]);
  }
  EXPECT_EQ(ReadAll(Device()), swapped);
}

// A disk's journal has nowhere to go without a state folder: said so, and nothing written.
TEST_F(BlockDeviceTest, NoStateFolderIsSaidAndNothingWritten) {
  const Bytes before = ReadAll(Device());
  const int status = testsupport::RunInChild([&] {
    ::unsetenv("XDG_STATE_HOME");
    ::unsetenv("HOME");
    const keydata::MaybeFailure failure = testsupport::Run(Device());
    if (testsupport::Message(failure) !=
        "There is no place for this run's journal: a disk's journal goes in your state folder, "
        "and there is none. Nothing was written") {
      return 1;
    }
    return failure->reason == platform::Errc::NoStateFolder ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadAll(Device()), before);
}

TEST_F(BlockDeviceTest, DeviceInUseIsRefusedAndLeftAlone) {
  // Held open exclusively by another process.
  {
    const Bytes before = ReadAll(Device());
    testsupport::HoldingProcess holder(Device(), testsupport::HoldingProcess::By::ExclusiveOpen);
    const auto failure = testsupport::Run(Device());
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(testsupport::Message(failure), testsupport::OpenVolumeFailed(Device()));
    EXPECT_EQ(failure->reason, std::errc::device_or_resource_busy);
    EXPECT_EQ(ReadAll(Device()), before);
  }

  // Mounted. The file system is made with its tables written at once, so it writes nothing of
  // its own while mounted, and is compared before it is unmounted (which writes its superblock).
  ASSERT_EQ(RunProcess({"/usr/sbin/mkfs.ext4", "-q", "-F", "-E",
                        "lazy_itable_init=0,lazy_journal_init=0", Device()})
                .exitCode,
            0);
  const std::string mountPoint = dir.File("mnt");
  std::filesystem::create_directory(mountPoint);
  const auto mounted = RunProcess({"/usr/bin/mount", Device(), mountPoint});
  ASSERT_EQ(mounted.exitCode, 0) << mounted.err;
  const Bytes before = ReadAll(Device());
  const auto failure = testsupport::Run(Device());
  const Bytes after = ReadAll(Device());
  EXPECT_EQ(RunProcess({"/usr/bin/umount", mountPoint}).exitCode, 0);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(testsupport::Message(failure), testsupport::OpenVolumeFailed(Device()));
  EXPECT_EQ(failure->reason, std::errc::device_or_resource_busy);
  EXPECT_EQ(testsupport::FirstBlock(after), testsupport::FirstBlock(before));
  EXPECT_EQ(testsupport::SecondBlock(after), testsupport::SecondBlock(before));
}

}  // namespace
