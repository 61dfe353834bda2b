#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include "platform/Errors.hpp"

#include "keydata/Reason.hpp"
#include "tests/keydata/ModifierFixture.hpp"

namespace {

using keydata::KeyBlockAction;
using keydata::KeyBlockSize;
using keydata::MinimumVolumeSize;
using keydata::SecondKeyBlockOffset;
using testsupport::Bytes;
using testsupport::FirstBlock;
using testsupport::Modify;
using testsupport::OpenDataFailed;
using testsupport::OpenVolumeFailed;
using testsupport::OutsideKeyBlocks;
using testsupport::ReadAll;
using testsupport::SecondBlock;

using KeyBlockModifierTest = testsupport::ModifierTest;

// References with static lifetime: the SizeCase rows below keep only c_str() pointers, so the
// strings must outlive every parameterized test.
const std::string& kTooSmall = testsupport::texts::kVolumeTooSmall;
const std::string& kDataTooSmall = testsupport::texts::kDataTooSmall;

TEST_F(KeyBlockModifierTest, SwapExchangesTheBlocksAndTwiceGivesBackTheFile) {
  // The default volume is three times the minimum size, so there are bytes beyond the second block
  // for OutsideKeyBlocks to compare.
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);

  const auto first = Modify(volume, KeyBlockAction::SwapKeyBlocks);
  ASSERT_TRUE(first.ok);
  EXPECT_TRUE(first.messages.empty());
  const Bytes swapped = ReadAll(volume);
  EXPECT_EQ(FirstBlock(swapped), SecondBlock(before));
  EXPECT_EQ(SecondBlock(swapped), FirstBlock(before));
  EXPECT_EQ(OutsideKeyBlocks(swapped), OutsideKeyBlocks(before));

  // A swap is its own inverse, so the second run must restore the whole file, length included.
  ASSERT_TRUE(Modify(volume, KeyBlockAction::SwapKeyBlocks).ok);
  EXPECT_EQ(ReadAll(volume), before);
}

TEST_F(KeyBlockModifierTest, PseudoRandomSecondReplacesOnlyTheSecondBlockWithFullRangeBytes) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  std::bitset<256> seen;
  // Starts as the original block, so the first run must change it too. Later runs are compared
  // with the run before, which catches a generator that starts from the same state each time.
  Bytes previous = SecondBlock(before);
  for (int run = 0; run < 16; ++run) {
    const auto result = Modify(volume, KeyBlockAction::PseudoRandomSecond);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.messages.empty());
    const Bytes after = ReadAll(volume);
    EXPECT_EQ(FirstBlock(after), FirstBlock(before));
    EXPECT_EQ(OutsideKeyBlocks(after), OutsideKeyBlocks(before));
    EXPECT_NE(SecondBlock(after), previous);
    previous = SecondBlock(after);
    for (const std::uint8_t byte : previous) seen.set(byte);
  }
  // 16 * 1056 uniform bytes miss a given value with a chance of about e^-66; bytes limited to
  // 0..254 would never show 0xFF.
  EXPECT_TRUE(seen.all()) << seen.count() << " of 256 byte values seen";
}

// The data file's first block as it was before the run, also when the data file is the volume
// itself (read before the volume is written).
TEST_F(KeyBlockModifierTest, RandomFromFileCopiesExactlyTheFirstBlockOfTheDataFile) {
  for (const bool itself : {false, true}) {
    SCOPED_TRACE(itself ? "the volume itself" : "another file");
    const std::string volume = MakeVolume();
    const Bytes before = ReadAll(volume);
    // The separate file is longer than a block and has its own seed, so taking bytes from the
    // wrong offset or from the volume would show.
    const std::string data = itself ? volume : MakeFile("random.dat", 3000, 99);
    const Bytes dataBefore = ReadAll(data);

    const auto result = Modify(volume, KeyBlockAction::RandomFromFile, data);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.messages.empty());
    const Bytes after = ReadAll(volume);
    EXPECT_EQ(FirstBlock(after), FirstBlock(before));
    // Compared with the bytes read before the run. When the volume is its own data file, the
    // second block thus becomes a copy of the volume's first.
    EXPECT_EQ(SecondBlock(after), testsupport::Slice(dataBefore, 0, KeyBlockSize));
    EXPECT_EQ(OutsideKeyBlocks(after), OutsideKeyBlocks(before));
    if (!itself) {
      EXPECT_EQ(ReadAll(data), dataBefore);
    }
  }
}

// One row of the limit table. dataSize also picks the action: zero runs a swap, anything else runs
// RandomFromFile with a file of that length.
struct SizeCase {
  std::size_t volumeSize;
  std::size_t dataSize;  // 0: swap, no data file
  const char* message;   // nullptr: the run succeeds
};

class SizeBoundaryTest : public testsupport::ModifierTest,
                         public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeBoundaryTest, ModifiesOrRefusesAtTheLimit) {
  const SizeCase& c = GetParam();
  // A size of 0 gives an existing empty file, so that row tests the size check and not a failed
  // open.
  const std::string volume = MakeVolume(c.volumeSize);
  const Bytes before = ReadAll(volume);
  const std::string data = c.dataSize ? MakeFile("random.dat", c.dataSize, 5) : "";
  const auto result = Modify(
      volume, c.dataSize ? KeyBlockAction::RandomFromFile : KeyBlockAction::SwapKeyBlocks, data);
  const Bytes after = ReadAll(volume);
  if (c.message == nullptr) {
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_NE(after, before);
    EXPECT_EQ(OutsideKeyBlocks(after), OutsideKeyBlocks(before));
  } else {
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(after, before);
  }
}

// Both limits are tried from each side: 7200 bytes of volume pass and 7199 are refused; 1056 bytes
// of data fill one block exactly and 1055 are one short. The data rows use a volume of just
// sufficient size, so only the data file can cause their refusal.
INSTANTIATE_TEST_SUITE_P(Limits, SizeBoundaryTest,
                         ::testing::Values(SizeCase{7200, 0, nullptr},
                                           SizeCase{7199, 0, kTooSmall.c_str()},
                                           SizeCase{0, 0, kTooSmall.c_str()},
                                           SizeCase{7200, 1056, nullptr},
                                           SizeCase{7200, 1055, kDataTooSmall.c_str()},
                                           SizeCase{7200, 1, kDataTooSmall.c_str()}));

TEST_F(KeyBlockModifierTest, VolumeOfFourGibibytesAndMorePassesTheSizeTest) {
  const std::uint64_t size = (std::uint64_t{1} << 32) + MinimumVolumeSize;
  // Made small and read before it grows, so the expected blocks come from a short buffer.
  const std::string volume = MakeVolume(MinimumVolumeSize);
  const Bytes before = ReadAll(volume);
  std::filesystem::resize_file(volume, size);  // sparse where the file system can: little disk
  // The grown part reads as zeros. These 16 bytes at the very end make it visible if the run cuts
  // or overwrites the far end.
  const Bytes marker = testsupport::Pattern(16, 3);
  {
    // Opening for both input and output keeps the contents; output alone would empty the file. The
    // inner scope closes the stream, so the marker is written out before the run opens the volume.
    std::fstream file(volume, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(size - marker.size()));
    file.write(reinterpret_cast<const char*>(marker.data()),
               static_cast<std::streamsize>(marker.size()));
  }

  ASSERT_TRUE(Modify(volume, KeyBlockAction::SwapKeyBlocks).ok);
  EXPECT_EQ(std::filesystem::file_size(volume), size);
  // Only the head and the last 16 bytes are read back, since ReadAll would load more than four
  // gibibytes.
  std::ifstream in(volume, std::ios::binary);
  Bytes head(MinimumVolumeSize);
  Bytes tail(marker.size());
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  in.seekg(static_cast<std::streamoff>(size - marker.size()));
  in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
  EXPECT_EQ(FirstBlock(head), SecondBlock(before));
  EXPECT_EQ(SecondBlock(head), FirstBlock(before));
  EXPECT_EQ(OutsideKeyBlocks(head), OutsideKeyBlocks(before));
  EXPECT_EQ(tail, marker);
}

TEST_F(KeyBlockModifierTest, PathsAreTakenAsTheyStand) {
#if defined(_WIN32)
  // Windows drops a name's trailing blanks itself: only the leading ones tell there.
  const std::string volume = MakeFile(" my volume \xc3\xa9.bxf", MinimumVolumeSize);
#else
  const std::string volume = MakeFile(" my volume \xc3\xa9.bxf ", MinimumVolumeSize);
#endif
  const Bytes before = ReadAll(volume);
  ASSERT_TRUE(Modify(volume, KeyBlockAction::SwapKeyBlocks).ok);
  EXPECT_EQ(FirstBlock(ReadAll(volume)), SecondBlock(before));

  // Trimmed, or cut at a NUL byte, the path would name another file: neither is opened.
  MakeFile("vol", MinimumVolumeSize);
  const std::string trimmed = dir.File("my volume \xc3\xa9.bxf");
  // The NUL is added as a counted string because a "\0" literal would append nothing. Cut there,
  // the path would name "vol", which exists and is large enough for a swap to succeed.
  const std::string withNul = dir.File("vol") + std::string(1, '\0') + ".bxf";
  for (const std::string& path : {trimmed, withNul}) {
    const auto result = Modify(path, KeyBlockAction::SwapKeyBlocks);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.messages, std::vector<std::string>{OpenVolumeFailed(path)});
  }
  // MakeFile used its default seed 1, so this pattern is what "vol" held when it was made.
  EXPECT_EQ(ReadAll(dir.File("vol")), testsupport::Pattern(MinimumVolumeSize, 1));
}

// Paths that cannot be opened as volumes or data files; each gets its one message, at once.
TEST_F(KeyBlockModifierTest, BadPathsAreRefusedWithTheirMessage) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const std::string folder = dir.Path().string();
  const std::string missing = dir.File("missing.bxf");
#if defined(_WIN32)
  const std::string fifo = "NUL";  // a device stands for what is not a file there
#else
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
#endif

  for (const std::string& path : {missing, folder, fifo}) {
    const auto result = Modify(path, KeyBlockAction::SwapKeyBlocks);
    EXPECT_FALSE(result.ok) << path;
    EXPECT_EQ(result.messages, std::vector<std::string>{OpenVolumeFailed(path)});
  }
  for (const std::string& path : {std::string(), missing, folder, fifo}) {
    const auto result = Modify(volume, KeyBlockAction::RandomFromFile, path);
    EXPECT_FALSE(result.ok) << path;
    EXPECT_EQ(result.messages, std::vector<std::string>{OpenDataFailed(path)});
  }
  EXPECT_EQ(OpenDataFailed(""), "Unable to open file containing random data:\r\n");
  EXPECT_EQ(ReadAll(volume), before);
#if !defined(_WIN32)
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  const auto device = Modify("/dev/null", KeyBlockAction::SwapKeyBlocks);
  EXPECT_EQ(device.messages, std::vector<std::string>{OpenVolumeFailed("/dev/null")});
#endif
}

#if !defined(_WIN32)  // share mode 0 keeps every other program from moving or cutting it there
// The lock keeps out other runs of this program, not every program. If meanwhile another file
// takes the volume's place, or the volume is cut short, the blocks read are not written: not into
// a file the path no longer names, and not past the end.
TEST_F(KeyBlockModifierTest, VolumeChangedBetweenReadAndWriteIsNotWritten) {
  const std::string volume = MakeVolume();
  const std::string other = MakeFile("other.bxf", 3 * MinimumVolumeSize, 9);
  const Bytes otherBefore = ReadAll(other);
  const std::tuple<const char*, std::function<void()>, std::error_code> changes[] = {
      {"replaced", [&] { std::filesystem::rename(other, volume); },
       make_error_code(platform::Errc::FileReplaced)},
      {"truncated", [&] { std::filesystem::resize_file(volume, MinimumVolumeSize - 1); },
       make_error_code(keydata::Reason::FileShortened)},
  };
  for (const auto& [what, change, reason] : changes) {
    SCOPED_TRACE(what);
    testsupport::ScopedFaultHook hook([&, change = change](platform::fault::Step step) {
      if (step == platform::fault::Step::Examine) change();  // just before writing
      return 0;
    });
    const keydata::MaybeFailure failure = testsupport::Run(volume);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(testsupport::Message(failure), OpenVolumeFailed(volume));
    EXPECT_EQ(failure->reason, reason);
  }
  // The replacement is untouched, and then kept its cut length.
  EXPECT_EQ(ReadAll(volume), testsupport::Slice(otherBefore, 0, MinimumVolumeSize - 1));
}

#endif

TEST_F(KeyBlockModifierTest, RunsWithoutANotifier) {
  // The volume is missing so that there is a failure to report: with an empty notifier the run
  // must still return false.
  EXPECT_FALSE(
      keydata::ModifyKeyBlocks(dir.File("missing"), KeyBlockAction::SwapKeyBlocks, "", {}));
}

}  // namespace
