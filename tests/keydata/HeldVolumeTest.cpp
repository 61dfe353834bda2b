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
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(testsupport::Message(failure), testsupport::OpenDataFailed(volume));
    EXPECT_EQ(failure->reason, platform::Errc::InUse);
  }
  EXPECT_EQ(ReadAll(volume), before);
  EXPECT_EQ(ReadAll(other), testsupport::Pattern(keydata::MinimumVolumeSize, 8));
  EXPECT_FALSE(testsupport::Run(volume).has_value()) << "not let go";
}

}  // namespace
