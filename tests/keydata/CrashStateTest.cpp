// Every state a crash can leave of a run (CrashModel.hpp), laid down as files: the next run must
// leave the volume exactly as before or exactly as after, and no journal behind. The runs of
// the program before it had a journal, replayed under the same model, are counted beside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>

#include "keydata/Backup.hpp"
#include "tests/keydata/CrashModel.hpp"
#include "tests/keydata/JournalTexts.hpp"
#include "tests/keydata/ModifierFixture.hpp"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/LoopDevice.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/ScopedVariable.hpp"
#endif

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

#if !defined(_WIN32)
// A run whose journal goes to a state folder it makes: the program's folder in XDG_STATE_HOME,
// and XDG_STATE_HOME too where it is not made yet, each a name that lasts only once the folder
// above is flushed. Every crash state of the volume and of both folders is laid down, and
// the next run, told the laid state folder, must leave the volume as before or as after.
struct Place {
  const char* name;
  // A block device, whose journal always goes there; else a file in a folder the run may not
  // write.
  bool device;
  // XDG_STATE_HOME made by the run too, not only the program's folder in it.
  bool homeMade;
};

const Place kPlaces[] = {
    {"a block device", true, false},
    {"a block device, XDG_STATE_HOME made too", true, true},
    {"a file in a folder it may not write", false, false},
    {"a file in a folder it may not write, XDG_STATE_HOME made too", false, true},
};

void PrintTo(const Place& place, std::ostream* out) { *out << place.name; }

std::string PlaceName(const ::testing::TestParamInfo<Place>& param) {
  return std::string(param.param.device ? "BlockDevice" : "FileInAFolderItMayNotWrite") +
         (param.param.homeMade ? "StateHomeMade" : "");
}

constexpr uid_t kNobody = 65534;  // as DropRoot gives up root for
constexpr std::size_t kDeviceSize = 16384;

using testsupport::ScopedVariable;

class StateFolderCrashTest : public ::testing::TestWithParam<Place> {
 protected:
  void SetUp() override {
    if (GetParam().device) {
      if (::geteuid() != 0) GTEST_SKIP() << "making a loop device needs root";
      const std::string backing = backingDir_.File("device.img");
      testsupport::WriteAll(backing, testsupport::Pattern(kDeviceSize, 11));
      device_.emplace(backing);
      if (device_->Path().empty()) {
        GTEST_SKIP() << "no loop device could be made: " << device_->Error();
      }
      volume_ = device_->Path();
    } else {
      std::filesystem::create_directory(dir_.Path() / "volume");
      volume_ = (dir_.Path() / "volume" / "volume.bxf").string();
      testsupport::WriteAll(volume_, testsupport::Pattern(2 * keydata::MinimumVolumeSize, 1));
    }
    if (!GetParam().homeMade) {
      const std::string home = StateHome(dir_.Path());
      ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
      // The user's own, as a file's run is made by an ordinary user.
      if (::geteuid() == 0 && !GetParam().device) {
        ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
      }
    }
    before_ = ReadAll(volume_);
  }

  // Swaps, with the state folder under the test's own folder, recording the run's changes. A
  // file's run is made as an ordinary user (DropRoot, in a child), for whom the folder's mode
  // holds; root would write there all the same.
  std::vector<Change> Record() {
    const ScopedVariable state("XDG_STATE_HOME", StateHome(dir_.Path()));
    if (GetParam().device) {
      testsupport::ChangeRecorder recorder;
      EXPECT_EQ(testsupport::Message(testsupport::Run(volume_)), "(success)");
      return recorder.Changes();
    }
    const std::string folder = dir_.File("volume");
    testsupport::TempDir exchange;
    if (::geteuid() == 0) {
      for (const std::string& path :
           {dir_.Path().string(), folder, volume_, exchange.Path().string()}) {
        EXPECT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
      }
    }
    EXPECT_EQ(::chmod(folder.c_str(), 0555), 0);
    const std::string out = exchange.File("changes");
    const int status = testsupport::RunInChild([&] {
      if (!testsupport::DropRoot()) return 125;
      std::vector<Change> changes;
      keydata::MaybeFailure failure;
      {
        testsupport::ChangeRecorder recorder;
        failure = testsupport::Run(volume_);
        changes = recorder.Changes();
      }
      if (failure) {
        std::cerr << testsupport::Message(failure) << "\n";
        return 1;
      }
      testsupport::WriteAll(out, testsupport::EncodeChanges(changes));
      return 0;
    });
    EXPECT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(status, 0);
    return std::filesystem::exists(out) ? testsupport::DecodeChanges(ReadAll(out))
                                        : std::vector<Change>{};
  }

  static std::string StateHome(const std::filesystem::path& root) {
    return (root / "state").string();
  }

  testsupport::TempDir dir_;  // the state home's folder, and a file's volume folder
  testsupport::TempDir backingDir_;
  std::optional<testsupport::LoopDevice> device_;
  std::string volume_;
  Bytes before_;
};

TEST_P(StateFolderCrashTest, EveryCrashStateEndsAsBeforeOrAsAfter) {
  const std::string root = dir_.Path().string();
  testsupport::FolderSnapshot start = testsupport::Snapshot(root);
  if (GetParam().device) testsupport::Track(start, volume_);
  const std::vector<Change> changes = Record();
  const Bytes after = ReadAll(volume_);
  ASSERT_NE(after, before_);
  const std::filesystem::path stateFolder =
      std::filesystem::path(StateHome(dir_.Path())) / "veilbox-keydata";
  ASSERT_TRUE(std::any_of(changes.begin(), changes.end(), [&](const Change& change) {
    return change.step == Step::Link &&
           std::filesystem::path(change.path).parent_path() == stateFolder;
  })) << "the journal went to the state folder the run made";

  const std::set<DiskState> states = testsupport::CrashStates(start, changes);
  int neither = 0;
  std::string first;  // the names of the first state that ends as neither
  for (const DiskState& state : states) {
    testsupport::TempDir place;
    testsupport::LayDown(state, place.Path().string(), root);
    const std::string laid =
        GetParam().device ? volume_ : (place.Path() / "volume" / "volume.bxf").string();
    {
      const ScopedVariable laidState("XDG_STATE_HOME", StateHome(place.Path()));
      keydata::RunNotes notes;
      EXPECT_EQ(testsupport::Message(testsupport::Recover(laid, notes)), "(success)");
    }
    const Bytes now = ReadAll(laid);
    if (now != before_ && now != after && neither++ == 0) {
      for (const auto& [name, bytes] : state) first += " " + name;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(place.Path())) {
      EXPECT_FALSE(entry.path().string().ends_with(".kdjournal")) << entry.path();
    }
  }
  EXPECT_EQ(neither, 0) << "the first such state holds:" << first;
  std::cout << "[ crashes  ] swap on " << GetParam().name
            << ", its journal in a state folder the run makes: " << states.size()
            << " crash states, " << neither << " neither before nor after the next run\n";
}

INSTANTIATE_TEST_SUITE_P(JournalInAStateFolderMade, StateFolderCrashTest,
                         ::testing::ValuesIn(kPlaces), PlaceName);
#endif

}  // namespace
