// Every state a crash can leave of a run (CrashModel.hpp), laid down as files: the next run must
// leave the volume exactly as before or exactly as after, and no journal behind. The runs of
// the program before it had a journal, replayed under the same model, are counted beside.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <iostream>

#include "keydata/Backup.hpp"
#include "tests/keydata/CrashModel.hpp"
#include "tests/keydata/JournalTexts.hpp"
#include "tests/keydata/ModifierFixture.hpp"

namespace {

using keydata::KeyBlockAction;
using testsupport::Bytes;
using testsupport::Change;
using testsupport::DiskState;
using testsupport::ReadAll;
using Step = platform::fault::Step;

struct Command {
  const char* name;
  KeyBlockAction action;
  bool restore;
  bool backup;
};

const Command kCommands[] = {
    {"swap", KeyBlockAction::SwapKeyBlocks, false, false},
    {"swap --backup", KeyBlockAction::SwapKeyBlocks, false, true},
    {"randomize", KeyBlockAction::PseudoRandomSecond, false, false},
    {"randomize --backup", KeyBlockAction::PseudoRandomSecond, false, true},
    {"from-file", KeyBlockAction::RandomFromFile, false, false},
    {"from-file --backup", KeyBlockAction::RandomFromFile, false, true},
    {"restore", KeyBlockAction::SwapKeyBlocks, true, false},
    {"restore --backup", KeyBlockAction::SwapKeyBlocks, true, true},
};

void PrintTo(const Command& command, std::ostream* out) { *out << command.name; }

std::string TestName(const ::testing::TestParamInfo<Command>& param) {
  std::string name;
  for (const char* c = param.param.name; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

class CrashStateTest : public testsupport::ModifierTest,
                       public ::testing::WithParamInterface<Command> {
 protected:
  void SetUp() override {
    volume = MakeFile("volume.bxf", 2 * keydata::MinimumVolumeSize, 1);
    data = MakeFile("random.dat", 2000, 7);
    restoreFrom = dir.File("restore.keys");
    Bytes head = testsupport::Slice(ReadAll(volume), 0, keydata::BackupSize);
    for (std::size_t i = 0; i < keydata::KeyBlockSize; ++i) {
      head[i] ^= 0x5A;  // other key blocks, the same bytes between them
      head[keydata::SecondKeyBlockOffset + i] ^= 0xA5;
    }
    testsupport::WriteAll(restoreFrom, head);
    before = ReadAll(volume);
  }

  keydata::MaybeFailure Perform(const Command& command) {
    const std::string backup = command.backup ? dir.File("volume.keys") : "";
    keydata::PreparedRun run;
    keydata::MaybeFailure failure =
        command.restore
            ? keydata::PreparedRun::Prepare(keydata::Restoration{volume, restoreFrom, false}, run)
            : keydata::PreparedRun::Prepare(keydata::Modification{volume, command.action, data},
                                            run);
    if (!failure && !backup.empty()) failure = run.AddBackup(backup);
    return failure ? failure : run.Commit();
  }

  // Lays each state down in a folder of its own, runs the next run there, and counts how the
  // volume ends: as `from`, as `to`, or neither (each such state named in a failure).
  int NeitherAfterTheNextRun(const std::set<DiskState>& states, const Bytes& from,
                             const Bytes& to) {
    int neither = 0;
    for (const DiskState& state : states) {
      testsupport::TempDir place;
      testsupport::LayDown(state, place.Path().string());
      const std::string laid = place.File("volume.bxf");
      keydata::RunNotes notes;
      const keydata::MaybeFailure failure = testsupport::Recover(laid, notes);
      EXPECT_EQ(testsupport::Message(failure), "(success)");
      const Bytes now = ReadAll(laid);
      if (now != from && now != to) ++neither;
      EXPECT_FALSE(std::filesystem::exists(testsupport::JournalBeside(laid)));
    }
    return neither;
  }

  // Runs the command on the volume as it was, recording its changes; `start` is the folder
  // before, `after` the volume after.
  std::vector<Change> Record(const Command& command, testsupport::FolderSnapshot& start,
                             Bytes& after) {
    testsupport::WriteAll(volume, before);
    for (const char* name : {"volume.keys", "next.keys"}) std::filesystem::remove(dir.File(name));
    start = testsupport::Snapshot(dir.Path().string());
    std::vector<Change> changes;
    {
      testsupport::ChangeRecorder recorder;
      EXPECT_EQ(testsupport::Message(Perform(command)), "(success)");
      changes = recorder.Changes();
    }
    after = ReadAll(volume);
    return changes;
  }

  std::string volume;
  std::string data;
  std::string restoreFrom;
  Bytes before;
};

// The old sequence of a command, as the program wrote before it had a journal: a backup named
// first, then both blocks written in place (the first again with its own bytes where it did not
// change), then one flush.
std::vector<Change> OldSequence(const std::vector<Change>& recorded,
                                const platform::FileId& volumeId, const Bytes& after, bool backup,
                                const std::string& folder) {
  std::vector<Change> old;
  if (backup) {
    for (const Change& change : recorded) {
      const bool volumeChange = change.file == volumeId;
      if (!volumeChange && change.path.find(".kdjournal") == std::string::npos &&
          (change.step == Step::Create || change.step == Step::Write ||
           change.step == Step::Flush || change.step == Step::Link)) {
        old.push_back(change);
        if (change.step == Step::Link) old.push_back({Step::SyncFolder, {}, folder, 0, {}});
      }
      if (change.step == Step::Link) break;
    }
  }
  const auto block = [&](std::uint64_t offset) {
    return testsupport::Slice(after, static_cast<std::size_t>(offset), keydata::KeyBlockSize);
  };
  old.push_back({Step::Write, volumeId, {}, 0, block(0)});
  old.push_back({Step::Write,
                 volumeId,
                 {},
                 keydata::SecondKeyBlockOffset,
                 block(keydata::SecondKeyBlockOffset)});
  old.push_back({Step::Flush, volumeId, {}, 0, {}});
  return old;
}

int NeitherAsLaid(const std::set<DiskState>& states, const Bytes& from, const Bytes& to) {
  int neither = 0;
  for (const DiskState& state : states) {
    const Bytes& now = state.at("volume.bxf");
    if (now != from && now != to) ++neither;
  }
  return neither;
}

TEST_P(CrashStateTest, EveryCrashStateEndsAsBeforeOrAsAfter) {
  const Command& command = GetParam();
  testsupport::FolderSnapshot start;
  Bytes after;
  const std::vector<Change> changes = Record(command, start, after);
  const std::set<DiskState> states = testsupport::CrashStates(start, changes);
  const int neither = NeitherAfterTheNextRun(states, before, after);
  EXPECT_EQ(neither, 0);

  const std::vector<Change> old =
      OldSequence(changes, start.ids.at("volume.bxf"), after, command.backup, dir.Path().string());
  const std::set<DiskState> oldStates = testsupport::CrashStates(start, old);
  std::cout << "[ crashes  ] " << command.name << ": " << states.size() << " crash states, "
            << neither
            << " neither before nor after the next run; before the journal: " << oldStates.size()
            << " crash states, " << NeitherAsLaid(oldStates, before, after)
            << " neither before nor after\n";
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, CrashStateTest, ::testing::ValuesIn(kCommands), TestName);

// A crash while the next run completes an interrupted one is completed by the run after it.
using CrashDuringCompletionTest = CrashStateTest;
TEST_P(CrashDuringCompletionTest, IsCompletedByTheRunAfter) {
  const Command& command = GetParam();
  {
    testsupport::FolderSnapshot start;
    Bytes after;
    const std::vector<Change> changes = Record(command, start, after);
    // The run cut short after its first write in place: the journal whole, one block written.
    std::vector<Change> cut;
    int volumeWrites = 0;
    const platform::FileId volumeId = start.ids.at("volume.bxf");
    for (const Change& change : changes) {
      if (change.step == Step::Write && change.file == volumeId && ++volumeWrites == 2) break;
      cut.push_back(change);
    }
    ASSERT_EQ(volumeWrites, 2) << "a command that writes one block has nothing between";
    cut.push_back({Step::Flush, volumeId, {}, 0, {}});  // that block stored, the other not
    const std::set<DiskState> cutStates = testsupport::CrashStates(start, cut);
    DiskState interrupted = *cutStates.rbegin();
    for (const DiskState& state : cutStates) {
      if (state.count("volume.bxf.kdjournal") && state.at("volume.bxf") != before) {
        interrupted = state;
        break;
      }
    }
    ASSERT_TRUE(interrupted.count("volume.bxf.kdjournal"));

    // The completion itself, recorded, and every crash state it can leave.
    testsupport::TempDir place;
    testsupport::LayDown(interrupted, place.Path().string());
    const testsupport::FolderSnapshot laid = testsupport::Snapshot(place.Path().string());
    std::vector<Change> completion;
    {
      testsupport::ChangeRecorder recorder;
      keydata::RunNotes notes;
      ASSERT_EQ(testsupport::Message(testsupport::Recover(place.File("volume.bxf"), notes)),
                "(success)");
      EXPECT_FALSE(notes.completedJournal.empty());
      completion = recorder.Changes();
    }
    const std::set<DiskState> states = testsupport::CrashStates(laid, completion);
    EXPECT_GT(states.size(), 2u);
    EXPECT_EQ(NeitherAfterTheNextRun(states, before, after), 0);
    std::cout << "[ crashes  ] completing an interrupted " << command.name << ": " << states.size()
              << " crash states\n";
  }
}

INSTANTIATE_TEST_SUITE_P(CommandsThatWriteBoth, CrashDuringCompletionTest,
                         ::testing::Values(kCommands[0], kCommands[1], kCommands[6]), TestName);

}  // namespace
