// Fails each I/O step of a run in turn, for real, through the platform layer's fault hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "tests/keydata/ModifierFixture.hpp"
#include "tests/keydata/StepTable.hpp"

namespace {

using keydata::KeyBlockAction;
using testsupport::Bytes;
using testsupport::Step;

enum class Says { OpenVolume, ReadVolume, WriteVolume, OpenData, ReadData, NoRandom };

using FaultCase = testsupport::StepCase<KeyBlockAction, Says>;
using Phase = testsupport::Phase<Says>;

std::string Text(Says says, const std::string& volume, const std::string& data) {
  using namespace testsupport::texts;
  switch (says) {
    case Says::OpenVolume:
      return Notified(kOpenVolume, volume);
    case Says::ReadVolume:
      return Notified(kReadVolume, volume);
    case Says::WriteVolume:
      return Notified(kWriteVolume, volume);
    case Says::OpenData:
      return Notified(kOpenData, data);
    case Says::ReadData:
      return Notified(kReadData, data);
    case Says::NoRandom:
      return kNoRandom;
  }
  return {};
}

// The steps of a run, phase by phase, with the message a failure of each must give. The volume
// is opened once and held until its last write.
const Phase kReadVolume = {{Step::Open, Says::OpenVolume},
                           {Step::Lock, Says::OpenVolume},
                           {Step::Size, Says::ReadVolume},
                           {Step::Read, Says::ReadVolume},
                           {Step::Read, Says::ReadVolume}};
const Phase kDrawRandom = {{Step::Random, Says::NoRandom}};
const Phase kReadData = {{Step::Open, Says::OpenData},
                         {Step::Lock, Says::OpenData},
                         {Step::Size, Says::ReadData},
                         {Step::Read, Says::ReadData},
                         {Step::Close, Says::ReadData}};
// Before writing: the path still names the volume held, and the volume is still long enough.
// A failed write, flush or close is undone before the message.
const Phase kWriteVolume = {{Step::Examine, Says::OpenVolume}, {Step::Size, Says::OpenVolume},
                            {Step::Write, Says::WriteVolume},  {Step::Write, Says::WriteVolume},
                            {Step::Flush, Says::WriteVolume},  {Step::Close, Says::WriteVolume}};

std::vector<FaultCase> AllCases() {
  return testsupport::NumberSteps<KeyBlockAction, Says>({
      {KeyBlockAction::SwapKeyBlocks, {&kReadVolume, &kWriteVolume}},
      {KeyBlockAction::PseudoRandomSecond, {&kReadVolume, &kDrawRandom, &kWriteVolume}},
      {KeyBlockAction::RandomFromFile, {&kReadVolume, &kReadData, &kWriteVolume}},
  });
}

std::string Name(const FaultCase& c) {
  static const char* const kActions[] = {"Swap", "PseudoRandom", "FromFile"};
  return testsupport::CaseName(kActions, c);
}

void PrintTo(const FaultCase& c, std::ostream* out) { *out << Name(c); }

using testsupport::FailOnce;

class ModifierFaultTest : public testsupport::ModifierTest,
                          public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ModifierFaultTest, FailedStepGivesOneMessageAndLeavesTheVolumeAsItWas) {
  const FaultCase& c = GetParam();
  const std::string volume = MakeVolume();
  const std::string data = MakeFile("random.dat", 2000, 42);
  const Bytes before = testsupport::ReadAll(volume);
  const std::size_t descriptors = testsupport::OpenDescriptorCount();

  keydata::Outcome failure;
  int seen = 0;
  {
    testsupport::ScopedFaultHook hook(FailOnce(c.step, c.occurrence, EIO, seen));
    failure = testsupport::Run(volume, c.operation, data);
  }
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(testsupport::Message(failure), Text(c.expect, volume, data));
  EXPECT_EQ(failure->reason, std::errc::io_error);  // the OS's reason reaches the caller
  EXPECT_EQ(testsupport::ReadAll(volume), before);
  EXPECT_EQ(testsupport::OpenDescriptorCount(), descriptors);
}

#if !defined(_WIN32)  // Windows has no EINTR: its calls are not interrupted by signals
// An interrupted call is made again, and the run goes on as if nothing had happened; only a close
// is never repeated (the descriptor is gone whatever it returns).
TEST_P(ModifierFaultTest, InterruptedStepIsRetried) {
  const FaultCase& c = GetParam();
  const std::string volume = MakeVolume();
  const std::string data = MakeFile("random.dat", 2000, 42);
  const Bytes before = testsupport::ReadAll(volume);
  const std::size_t descriptors = testsupport::OpenDescriptorCount();

  int seen = 0;
  keydata::Outcome failure;
  {
    testsupport::ScopedFaultHook hook(FailOnce(c.step, c.occurrence, EINTR, seen));
    failure = testsupport::Run(volume, c.operation, data);
  }
  EXPECT_FALSE(failure.has_value()) << testsupport::Message(failure);
  const std::vector<FaultCase> cases = AllCases();
  const auto listed = std::count_if(cases.begin(), cases.end(), [&](const FaultCase& o) {
    return o.operation == c.operation && o.step == c.step;
  });
  EXPECT_EQ(seen, listed + (c.step == Step::Close ? 0 : 1));
  const Bytes after = testsupport::ReadAll(volume);
  EXPECT_NE(testsupport::SecondBlock(after), testsupport::SecondBlock(before));
  EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
  EXPECT_EQ(testsupport::OpenDescriptorCount(), descriptors);
}

#endif

INSTANTIATE_TEST_SUITE_P(EveryStep, ModifierFaultTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& param) {
                           return Name(param.param);
                         });

// A clean run of each action takes exactly the steps the table lists, in that order, so a step
// added to the modifier cannot go untested.
TEST(ModifierFaultTable, ListsEveryStepOfACleanRun) {
  testsupport::TempDir dir;
  const std::string volume = dir.File("volume.bxf");
  const std::string data = dir.File("random.dat");
  testsupport::WriteAll(volume, testsupport::Pattern(keydata::MinimumVolumeSize, 1));
  testsupport::WriteAll(data, testsupport::Pattern(keydata::KeyBlockSize, 2));
  const std::vector<FaultCase> cases = AllCases();

  for (const KeyBlockAction action :
       {KeyBlockAction::SwapKeyBlocks, KeyBlockAction::PseudoRandomSecond,
        KeyBlockAction::RandomFromFile}) {
    const auto taken =
        testsupport::StepsTaken([&] { ASSERT_TRUE(testsupport::Modify(volume, action, data).ok); });
    EXPECT_EQ(taken, testsupport::Listed(cases, action)) << "action " << static_cast<int>(action);
  }
}

}  // namespace
