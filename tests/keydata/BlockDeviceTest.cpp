// Volumes on real block devices (loop devices, made as root): modified in place like a file,
// and refused while the device is mounted or held open exclusively by another process.
#include <gtest/gtest.h>
#include <unistd.h>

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

// A device's journal goes to the state folder, named after the device's identity, never
// beside it in /dev; the next run completes the run from there.
TEST_F(BlockDeviceTest, JournalOfADeviceIsKeptInTheStateFolder) {
  const Bytes before = ReadAll(Device());
  const std::string journal = testsupport::JournalInStateFolder(Device());
  {
    int seen = 0;
    testsupport::ScopedFaultHook hook(testsupport::FailOnce(Step::Flush, 2, EIO, seen));
    EXPECT_EQ(testsupport::Message(testsupport::Run(Device())),
              testsupport::texts::Notified(testsupport::texts::kWriteVolume, Device()) +
                  testsupport::texts::Unconfirmed(journal));
  }
  EXPECT_TRUE(std::filesystem::exists(journal));
  EXPECT_FALSE(std::filesystem::exists(testsupport::JournalBeside(Device())));
  ASSERT_FALSE(testsupport::Run(Device()));  // completes the first swap, then swaps back
  EXPECT_FALSE(std::filesystem::exists(journal));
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
