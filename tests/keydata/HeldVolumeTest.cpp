// A volume that another process holds (Linux: by its lock, as another run would; Windows: open
// with share mode 0) is refused, as a volume and as a data file, and left unchanged; once the
// other process lets it go, a run goes through.
#include <gtest/gtest.h>

#include "tests/keydata/ModifierFixture.hpp"
#include "tests/support/HoldingProcess.hpp"

namespace {

using keydata::KeyBlockAction;
using testsupport::Bytes;
using testsupport::ReadAll;

using HeldVolumeTest = testsupport::ModifierTest;

TEST_F(HeldVolumeTest, VolumeHeldByAnotherProcessIsLeftAlone) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const std::string other = MakeFile("other.bxf", keydata::MinimumVolumeSize, 8);
  {
    testsupport::HoldingProcess holder(volume);
    testsupport::ExpectRefusedAsHeld(volume);
    const auto failure = testsupport::Run(other, KeyBlockAction::RandomFromFile, volume);
#if defined(_WIN32)
    // Held with no sharing, it cannot be opened even to be read.
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(testsupport::Message(failure), testsupport::OpenDataFailed(volume));
    EXPECT_EQ(failure->reason, platform::Errc::InUse);
#else
    // A data file is only read, without its lock: another program's lock does not stop the run.
    EXPECT_FALSE(failure.has_value()) << testsupport::Message(failure);
#endif
  }
  EXPECT_EQ(ReadAll(volume), before);
  const Bytes otherAfter = ReadAll(other);
#if defined(_WIN32)
  EXPECT_EQ(otherAfter, testsupport::Pattern(keydata::MinimumVolumeSize, 8));
#else
  EXPECT_EQ(testsupport::SecondBlock(otherAfter), testsupport::FirstBlock(before));
  EXPECT_EQ(testsupport::FirstBlock(otherAfter),
            testsupport::FirstBlock(testsupport::Pattern(keydata::MinimumVolumeSize, 8)));
#endif
  EXPECT_FALSE(testsupport::Run(volume).has_value()) << "not let go";
}

}  // namespace
