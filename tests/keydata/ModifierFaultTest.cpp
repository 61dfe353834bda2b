// Fails each I/O step of a run in turn, for real, through the platform layer's fault hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "keydata/Backup.hpp"
#include "tests/keydata/JournalTexts.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/keydata/StepTable.hpp"

namespace {

using keydata::KeyBlockAction;
using testsupport::Bytes;
using testsupport::Step;

enum class Says {
  OpenVolume,
  ReadVolume,
  OpenData,
  ReadData,
  NoRandom,
  ReadJournalBeside,
  ReadSetAsideJournal,
  CreateJournal,
  JournalUnwritten,  // the journal's write or flush failed before it had a name
  JournalKept,       // its folder's flush failed: whole and named, but not confirmed
  VolumeUnconfirmed,
  JournalLeft,  // the blocks are stored; only the journal's removal failed
  Succeeds,     // the blocks are stored and the journal gone; only its folder was not flushed
};

using FaultCase = testsupport::StepCase<KeyBlockAction, Says>;
using Phase = testsupport::Phase<Says>;

std::string Text(Says says, const std::string& volume, const std::string& data) {
  using namespace testsupport::texts;
  const std::string journal = testsupport::JournalBeside(volume);
  switch (says) {
    case Says::OpenVolume:
      return Notified(kOpenVolume, volume);
    case Says::ReadVolume:
      return Notified(kReadVolume, volume);
    case Says::OpenData:
      return Notified(kOpenData, data);
    case Says::ReadData:
      return Notified(kReadData, data);
    case Says::NoRandom:
      return kNoRandom;
    case Says::ReadJournalBeside:
      return Notified(kReadJournal, journal);
    case Says::ReadSetAsideJournal:
      return Notified(kReadJournal, journal + "-damaged");
    case Says::CreateJournal:
      return Notified(kCreateJournal, journal);
    case Says::JournalUnwritten:
      return Notified(kWriteJournal, journal) + UnconfirmedUnwritten();
    case Says::JournalKept:
      return Notified(kWriteJournal, journal) + Unconfirmed(journal);
    case Says::VolumeUnconfirmed:
      return Notified(kWriteVolume, volume) + Unconfirmed(journal);
    case Says::JournalLeft:
    case Says::Succeeds:
      return "(success)";
  }
  return {};
}

// Whether the volume ends as it was, once the next run has read what this one left.
bool EndsAsBefore(Says says) {
  return says != Says::JournalKept && says != Says::VolumeUnconfirmed &&
         says != Says::JournalLeft && says != Says::Succeeds;
}

// The steps of a run, phase by phase, with the message a failure of each must give. The volume
// is opened once and held until its last write; the journal of an interrupted run is looked for
// beside it, under its own name and set aside as damaged.
const Phase kReadVolume = {{Step::Open, Says::OpenVolume},
                           {Step::Lock, Says::OpenVolume},
                           {Step::Size, Says::ReadVolume},
                           {Step::Size, Says::ReadVolume},  // what the journal knows it by
                           {Step::Read, Says::ReadVolume},
                           {Step::Open, Says::ReadJournalBeside},
                           {Step::Open, Says::ReadSetAsideJournal},
                           {Step::Read, Says::ReadVolume},
                           {Step::Read, Says::ReadVolume}};
const Phase kDrawRandom = {{Step::Random, Says::NoRandom}};
const Phase kReadData = {{Step::Open, Says::OpenData},
                         {Step::Size, Says::ReadData},
                         {Step::Read, Says::ReadData},
                         {Step::Close, Says::ReadData}};
// Before writing: the path still names the volume held, and the volume is still long enough.
// Then the journal, whole and named before the first write in place.
const Phase kWriteJournal = {
    {Step::Examine, Says::OpenVolume},     {Step::Size, Says::OpenVolume},
    {Step::Create, Says::CreateJournal},   {Step::Write, Says::JournalUnwritten},
    {Step::Flush, Says::JournalUnwritten}, {Step::Link, Says::CreateJournal},
    {Step::Close, Says::CreateJournal},    {Step::SyncFolder, Says::JournalKept}};
const Phase kWriteBoth = {{Step::Write, Says::VolumeUnconfirmed},
                          {Step::Write, Says::VolumeUnconfirmed},
                          {Step::Flush, Says::VolumeUnconfirmed}};
// Randomize and from-file write the second block alone.
const Phase kWriteSecond = {{Step::Write, Says::VolumeUnconfirmed},
                            {Step::Flush, Says::VolumeUnconfirmed}};
// The blocks are stored: a journal left behind only makes the next run write them once more.
const Phase kRemoveJournal = {{Step::Examine, Says::JournalLeft},
                              {Step::Remove, Says::JournalLeft},
                              {Step::SyncFolder, Says::Succeeds}};

std::vector<FaultCase> AllCases() {
  return testsupport::NumberSteps<KeyBlockAction, Says>({
      {KeyBlockAction::SwapKeyBlocks, {&kReadVolume, &kWriteJournal, &kWriteBoth, &kRemoveJournal}},
      {KeyBlockAction::PseudoRandomSecond,
       {&kReadVolume, &kDrawRandom, &kWriteJournal, &kWriteSecond, &kRemoveJournal}},
      {KeyBlockAction::RandomFromFile,
       {&kReadVolume, &kReadData, &kWriteJournal, &kWriteSecond, &kRemoveJournal}},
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

// The volume as the action leaves it, from `before`; a random second block is only known to
// differ.
void ExpectActionDone(KeyBlockAction action, const Bytes& before, const Bytes& after,
                      const Bytes& data) {
  EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
  switch (action) {
    case KeyBlockAction::SwapKeyBlocks:
      EXPECT_EQ(testsupport::FirstBlock(after), testsupport::SecondBlock(before));
      EXPECT_EQ(testsupport::SecondBlock(after), testsupport::FirstBlock(before));
      break;
    case KeyBlockAction::PseudoRandomSecond:
      EXPECT_EQ(testsupport::FirstBlock(after), testsupport::FirstBlock(before));
      EXPECT_NE(testsupport::SecondBlock(after), testsupport::SecondBlock(before));
      break;
    case KeyBlockAction::RandomFromFile:
      EXPECT_EQ(testsupport::FirstBlock(after), testsupport::FirstBlock(before));
      EXPECT_EQ(testsupport::SecondBlock(after),
                testsupport::Slice(data, 0, keydata::KeyBlockSize));
      break;
  }
}

// The failure's one message; then the next run leaves the volume as it was, or, where the
// failed run's journal was whole, completes it; no journal is left after that.
TEST_P(ModifierFaultTest, FailedStepGivesOneMessageAndTheNextRunEndsIt) {
  const FaultCase& c = GetParam();
  const std::string volume = MakeVolume();
  const std::string data = MakeFile("random.dat", 2000, 42);
  const Bytes before = testsupport::ReadAll(volume);
  const std::size_t descriptors = testsupport::OpenDescriptorCount();

  keydata::MaybeFailure failure;
  int seen = 0;
  // Once a write or flush has failed, what the disk holds is unknown: nothing is written or
  // flushed after it, neither the old blocks back nor the new ones again.
  bool failed = false;
  std::vector<Step> after;
  {
    const FailOnce fail(c.step, c.occurrence, EIO, seen);
    testsupport::ScopedFaultHook hook([&](Step step) {
      if (failed) after.push_back(step);
      const int error = fail(step);
      failed = failed || (error != 0 && (step == Step::Write || step == Step::Flush));
      return error;
    });
    failure = testsupport::Run(volume, c.operation, data);
  }
  for (const Step step : after) {
    EXPECT_TRUE(step != Step::Write && step != Step::Flush)
        << "a write or flush after the failed one: " << testsupport::StepName(step);
  }
  EXPECT_EQ(testsupport::Message(failure), Text(c.expect, volume, data));
  if (failure) {
    EXPECT_EQ(failure->reason, std::errc::io_error);  // the OS's reason reaches the caller
  }
  EXPECT_EQ(testsupport::OpenDescriptorCount(), descriptors);
  const bool journalKept = c.expect == Says::JournalKept || c.expect == Says::VolumeUnconfirmed ||
                           c.expect == Says::JournalLeft;
  EXPECT_EQ(std::filesystem::exists(testsupport::JournalBeside(volume)), journalKept);

  keydata::RunNotes notes;
  ASSERT_EQ(testsupport::Message(testsupport::Recover(volume, notes)), "(success)");
  EXPECT_EQ(notes.completedJournal.empty(), !journalKept);
  EXPECT_FALSE(std::filesystem::exists(testsupport::JournalBeside(volume)));
  if (EndsAsBefore(c.expect)) {
    EXPECT_EQ(testsupport::ReadAll(volume), before);
  } else {
    ExpectActionDone(c.operation, before, testsupport::ReadAll(volume), testsupport::ReadAll(data));
  }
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
  keydata::MaybeFailure failure;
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
