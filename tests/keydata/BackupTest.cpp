// Backups of the key blocks and their restore, on real files; every step of each failed in turn;
// and a run with a backup killed at every step.
#include "keydata/Backup.hpp"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <map>

#include "platform/Errors.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/support/Process.hpp"

namespace {

using keydata::BackupSize;
using keydata::KeyBlockAction;
using platform::fault::Step;
using testsupport::Bytes;
using testsupport::ReadAll;
using testsupport::Slice;

using BackupTest = testsupport::ModifierTest;

std::string Message(const keydata::Outcome& failure) {
  return failure ? failure->message : std::string("(success)");
}

keydata::Outcome RunWithBackup(const std::string& volume, KeyBlockAction action,
                               const std::string& backup, const std::string& data = "") {
  keydata::Modification modification;
  modification.volumePath = volume;
  modification.action = action;
  modification.dataFilePath = data;
  modification.backupPath = backup;
  return keydata::RunModification(modification);
}

TEST_F(BackupTest, BackupThenRandomizeThenRestoreGivesBackTheVolume) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const std::string backup = dir.File("keys.bak");

  ASSERT_EQ(Message(keydata::BackUpKeyBlocks(volume, backup)), "(success)");
  EXPECT_EQ(ReadAll(backup), Slice(before, 0, BackupSize));  // as dd would copy them
  ASSERT_FALSE(testsupport::Run(volume, KeyBlockAction::PseudoRandomSecond));
  ASSERT_NE(ReadAll(volume), before);
  ASSERT_EQ(Message(keydata::CheckRestore(volume, backup)), "(success)");
  ASSERT_EQ(Message(keydata::RestoreKeyBlocks(volume, backup)), "(success)");
  EXPECT_EQ(ReadAll(volume), before);
}

// A modification's backup is of the volume as it was before the run.
TEST_F(BackupTest, ModificationMakesItsBackupFirst) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const std::string data = MakeFile("random.dat", 2000, 6);
  const std::pair<KeyBlockAction, std::string> runs[] = {
      {KeyBlockAction::SwapKeyBlocks, ""},
      {KeyBlockAction::PseudoRandomSecond, ""},
      {KeyBlockAction::RandomFromFile, data},
  };
  int index = 0;
  for (const auto& [action, dataFile] : runs) {
    const Bytes head = Slice(ReadAll(volume), 0, BackupSize);
    const std::string backup = dir.File("run" + std::to_string(index++) + ".bak");
    ASSERT_EQ(Message(RunWithBackup(volume, action, backup, dataFile)), "(success)");
    EXPECT_EQ(ReadAll(backup), head);
    EXPECT_NE(Slice(ReadAll(volume), 0, BackupSize), head);
  }
  EXPECT_EQ(testsupport::OutsideKeyBlocks(ReadAll(volume)), testsupport::OutsideKeyBlocks(before));
}

#if !defined(_WIN32)  // modes and the umask are POSIX's; Windows gets an owner-only DACL instead
// The backup holds key data: only its owner may read it, whatever the umask says.
TEST_F(BackupTest, BackupIsNewAndReadableByItsOwnerAlone) {
  const std::string volume = MakeVolume();
  for (const mode_t umask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
    const std::string backup = dir.File("keys-" + std::to_string(umask) + ".bak");
    const mode_t old = ::umask(umask);
    const keydata::Outcome failure = keydata::BackUpKeyBlocks(volume, backup);
    ::umask(old);
    ASSERT_EQ(Message(failure), "(success)");
    struct stat st {};
    ASSERT_EQ(::stat(backup.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "umask " << umask;
  }

  // Anything already at the path, a dangling link included, is left as it is.
  const std::string existing = MakeFile("existing.bak", 100, 3);
  const std::string link = dir.File("link.bak");
  std::filesystem::create_symlink(dir.File("target"), link);
  for (const std::string& path : {existing, link, dir.Path().string()}) {
    const keydata::Outcome failure = keydata::BackUpKeyBlocks(volume, path);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message, "Unable to create backup file:\r\n" + path);
    EXPECT_EQ(failure->reason, std::errc::file_exists);
    // The same refusal before a modification, and the volume is not touched.
    EXPECT_EQ(Message(RunWithBackup(volume, KeyBlockAction::SwapKeyBlocks, path)),
              failure->message);
  }
  EXPECT_EQ(ReadAll(existing), testsupport::Pattern(100, 3));
  EXPECT_FALSE(std::filesystem::exists(dir.File("target")));
  EXPECT_EQ(ReadAll(volume), testsupport::Pattern(3 * keydata::MinimumVolumeSize, 1));
}
#endif

// Anything already at the path is left as it is, and the volume is not touched.
TEST_F(BackupTest, BackupIsAlwaysANewFile) {
  const std::string volume = MakeVolume();
  const std::string existing = MakeFile("existing.bak", 100, 3);
  for (const std::string& path : {existing, dir.Path().string()}) {
    const keydata::Outcome failure = keydata::BackUpKeyBlocks(volume, path);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message, "Unable to create backup file:\r\n" + path);
    EXPECT_EQ(Message(RunWithBackup(volume, KeyBlockAction::SwapKeyBlocks, path)),
              failure->message);
  }
  EXPECT_EQ(ReadAll(existing), testsupport::Pattern(100, 3));
  EXPECT_EQ(ReadAll(volume), testsupport::Pattern(3 * keydata::MinimumVolumeSize, 1));
}

TEST_F(BackupTest, RestoreTakesBothBlocksFromABackupOfEitherKind) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
#if !defined(_WIN32)
  const std::string ddBackup = dir.File("dd.bak");
  const auto dd = testsupport::RunProcess(
      {"/usr/bin/dd", "if=" + volume, "of=" + ddBackup, "bs=7200", "count=1", "status=none"});
  ASSERT_EQ(dd.exitCode, 0) << dd.err;
  ASSERT_FALSE(testsupport::Run(volume));
  ASSERT_EQ(Message(keydata::RestoreKeyBlocks(volume, ddBackup)), "(success)");
  EXPECT_EQ(ReadAll(volume), before);
#endif

  // A whole copy of the volume serves as well: only its two blocks are taken.
  const std::string copy = MakeFile("copy.bxf", 5 * keydata::MinimumVolumeSize, 21);
  ASSERT_EQ(Message(keydata::RestoreKeyBlocks(volume, copy)), "(success)");
  const Bytes after = ReadAll(volume);
  EXPECT_EQ(testsupport::FirstBlock(after), testsupport::FirstBlock(ReadAll(copy)));
  EXPECT_EQ(testsupport::SecondBlock(after), testsupport::SecondBlock(ReadAll(copy)));
  EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
}

TEST_F(BackupTest, RestoreRefusesWhatCannotBeABackup) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const std::string small = MakeFile("small.bak", BackupSize - 1, 4);
  const std::string missing = dir.File("missing.bak");
  const std::string tooSmall = "Backup file too small. Must be at least 7200 bytes";
  const std::pair<std::string, std::string> cases[] = {
      {small, tooSmall},
      {missing, "Unable to open backup file:\r\n" + missing},
      {dir.Path().string(), "Unable to open backup file:\r\n" + dir.Path().string()},
  };
  for (const auto& [backup, message] : cases) {
    EXPECT_EQ(Message(keydata::CheckRestore(volume, backup)), message);
    EXPECT_EQ(Message(keydata::RestoreKeyBlocks(volume, backup)), message);
  }
  EXPECT_EQ(ReadAll(volume), before);
}

// --- Every step of a backup, a restore and a modification with a backup, failed in turn ---

enum class Operation { Backup, Restore, SwapWithBackup };

struct StepCase {
  Operation operation;
  Step step;
  int occurrence;
  std::string message;  // with VOLUME and BACKUP standing for the paths
};

std::string Replace(std::string text, const std::string& volume, const std::string& backup) {
  for (const auto& [name, value] : {std::pair{"VOLUME", volume}, std::pair{"BACKUP", backup}}) {
    const std::size_t at = text.find(name);
    if (at != std::string::npos) text.replace(at, std::string(name).size(), value);
  }
  return text;
}

const std::string kOpenVolume = "Unable to open volume file:\r\nVOLUME";
const std::string kReadVolume = "Unable to read volume file:\r\nVOLUME";
const std::string kWriteVolume = "Unable to write volume file:\r\nVOLUME";
const std::string kCreateBackup = "Unable to create backup file:\r\nBACKUP";
const std::string kWriteBackup = "Unable to write backup file:\r\nBACKUP";
const std::string kOpenBackup = "Unable to open backup file:\r\nBACKUP";
const std::string kReadBackup = "Unable to read backup file:\r\nBACKUP";

using Phase = std::vector<std::pair<Step, std::string>>;
const Phase kOpenTheVolume = {
    {Step::Open, kOpenVolume}, {Step::Lock, kOpenVolume}, {Step::Size, kReadVolume}};
const Phase kReadKeyBlocks = {{Step::Read, kReadVolume}, {Step::Read, kReadVolume}};
const Phase kMakeBackup = {{Step::Read, kReadVolume},   {Step::Create, kCreateBackup},
                           {Step::Write, kWriteBackup}, {Step::Flush, kWriteBackup},
                           {Step::Close, kWriteBackup}, {Step::SyncFolder, kWriteBackup}};
const Phase kReadTheBackup = {{Step::Open, kOpenBackup}, {Step::Lock, kOpenBackup},
                              {Step::Size, kReadBackup}, {Step::Read, kReadBackup},
                              {Step::Read, kReadBackup}, {Step::Close, kReadBackup}};
const Phase kWriteKeyBlocks = {{Step::Examine, kOpenVolume}, {Step::Size, kOpenVolume},
                               {Step::Write, kWriteVolume},  {Step::Write, kWriteVolume},
                               {Step::Flush, kWriteVolume},  {Step::Close, kWriteVolume}};

std::vector<StepCase> AllStepCases() {
  const std::pair<Operation, std::vector<const Phase*>> operations[] = {
      {Operation::Backup, {&kOpenTheVolume, &kMakeBackup}},
      {Operation::Restore, {&kOpenTheVolume, &kReadKeyBlocks, &kReadTheBackup, &kWriteKeyBlocks}},
      {Operation::SwapWithBackup,
       {&kOpenTheVolume, &kReadKeyBlocks, &kMakeBackup, &kWriteKeyBlocks}},
  };
  std::vector<StepCase> cases;
  for (const auto& [operation, phases] : operations) {
    std::map<Step, int> counts;
    for (const Phase* phase : phases) {
      for (const auto& [step, message] : *phase) {
        cases.push_back({operation, step, ++counts[step], message});
      }
    }
  }
  return cases;
}

std::string Name(const StepCase& c) {
  static const char* const kOperations[] = {"Backup", "Restore", "SwapWithBackup"};
  static const char* const kSteps[] = {"Open",    "Lock",   "Size",       "Read",
                                       "Write",   "Flush",  "Close",      "Random",
                                       "Examine", "Create", "SyncFolder", "Remove"};
  return std::string(kOperations[static_cast<int>(c.operation)]) + "_" +
         kSteps[static_cast<int>(c.step)] + std::to_string(c.occurrence);
}

void PrintTo(const StepCase& c, std::ostream* out) { *out << Name(c); }

class BackupStepTest : public testsupport::ModifierTest {
 protected:
  void SetUp() override {
    volume = MakeVolume();
    before = ReadAll(volume);
    restoreFrom = MakeFile("restore.bak", BackupSize, 17);
    backup = dir.File("new.bak");
  }

  keydata::Outcome Perform(Operation operation) {
    switch (operation) {
      case Operation::Backup:
        return keydata::BackUpKeyBlocks(volume, backup);
      case Operation::Restore:
        return keydata::RestoreKeyBlocks(volume, restoreFrom);
      case Operation::SwapWithBackup:
        return RunWithBackup(volume, KeyBlockAction::SwapKeyBlocks, backup);
    }
    return std::nullopt;
  }

  std::string volume;
  Bytes before;
  std::string restoreFrom;
  std::string backup;
};

class BackupFaultTest : public BackupStepTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(BackupFaultTest, FailedStepLeavesTheVolumeAndNoPartialBackup) {
  const StepCase& c = GetParam();
  const std::size_t descriptors = testsupport::OpenDescriptorCount();
  keydata::Outcome failure;
  {
    int seen = 0;
    testsupport::ScopedFaultHook hook(
        [&](Step step) { return step == c.step && ++seen == c.occurrence ? EIO : 0; });
    failure = Perform(c.operation);
  }
  ASSERT_TRUE(failure.has_value());
  const std::string path = c.operation == Operation::Restore ? restoreFrom : backup;
  EXPECT_EQ(failure->message, Replace(c.message, volume, path));
  EXPECT_EQ(failure->reason, std::errc::io_error);
  EXPECT_EQ(ReadAll(volume), before);
  // A backup is there only whole: once made, it stays for a volume write that then fails.
  if (std::filesystem::exists(backup)) {
    EXPECT_EQ(ReadAll(backup), Slice(before, 0, BackupSize)) << "a partial backup was left behind";
  }
  EXPECT_EQ(testsupport::OpenDescriptorCount(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, BackupFaultTest, ::testing::ValuesIn(AllStepCases()),
                         [](const ::testing::TestParamInfo<StepCase>& param) {
                           return Name(param.param);
                         });

// A clean run takes exactly the steps the table lists, so none can go untested.
TEST_F(BackupStepTest, TableListsEveryStepOfACleanRun) {
  const std::vector<StepCase> cases = AllStepCases();
  for (const Operation operation :
       {Operation::Backup, Operation::Restore, Operation::SwapWithBackup}) {
    std::filesystem::remove(backup);
    std::vector<std::pair<Step, int>> taken;
    std::map<Step, int> counts;
    {
      testsupport::ScopedFaultHook hook([&](Step step) {
        taken.emplace_back(step, ++counts[step]);
        return 0;
      });
      ASSERT_EQ(Message(Perform(operation)), "(success)");
    }
    std::vector<std::pair<Step, int>> listed;
    for (const StepCase& c : cases) {
      if (c.operation == operation) listed.emplace_back(c.step, c.occurrence);
    }
    EXPECT_EQ(taken, listed) << "operation " << static_cast<int>(operation);
  }
}

#if !defined(_WIN32)  // forked children killed by SIGKILL
// A swap with a backup, killed before each of its steps in turn: afterwards either the volume is
// as it was, or the backup is complete, and restoring it gives the volume back exactly.
TEST_F(BackupStepTest, KillAtAnyStepLeavesAWayBack) {
  int killedAt = 0;
  for (int killAt = 1;; ++killAt) {
    SCOPED_TRACE("killed before step " + std::to_string(killAt));
    testsupport::WriteAll(volume, before);
    std::filesystem::remove(backup);
    const int status = testsupport::RunInChild([&] {
      int steps = 0;
      testsupport::ScopedFaultHook hook([&](Step) {
        if (++steps == killAt) ::raise(SIGKILL);
        return 0;
      });
      return Perform(Operation::SwapWithBackup) ? 1 : 0;
    });
    if (status == 0) break;  // the run got past its last step
    ASSERT_EQ(status, 128 + SIGKILL);
    killedAt = killAt;
    const Bytes after = ReadAll(volume);
    if (after == before) continue;
    ASSERT_TRUE(std::filesystem::exists(backup)) << "volume changed without a backup";
    ASSERT_EQ(ReadAll(backup), Slice(before, 0, BackupSize));
    ASSERT_EQ(Message(keydata::RestoreKeyBlocks(volume, backup)), "(success)");
    EXPECT_EQ(ReadAll(volume), before);
  }
  EXPECT_GE(killedAt, 14) << "fewer steps than the table lists";
}
#endif

}  // namespace
