// Backups of the key blocks and their restore, on real files; every step of each failed in turn;
// and runs with a backup killed at every step.
#include "keydata/Backup.hpp"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>

#include "platform/Errors.hpp"
#include "tests/keydata/JournalTexts.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/keydata/StepTable.hpp"
#include "tests/support/Process.hpp"

namespace {

using keydata::BackupSize;
using keydata::KeyBlockAction;
using testsupport::Bytes;
using testsupport::Message;
using testsupport::ReadAll;
using testsupport::Slice;
using testsupport::Step;
using testsupport::texts::Notified;

using BackupTest = testsupport::ModifierTest;

keydata::MaybeFailure BackUp(const std::string& volume, const std::string& backup) {
  keydata::RunNotes notes;
  return keydata::BackUpKeyBlocks(volume, backup, notes);
}

keydata::MaybeFailure Restore(const std::string& volume, const std::string& backup,
                              bool force = false) {
  return testsupport::Commit(keydata::Restoration{volume, backup, force});
}

// The files in the folder, so a test can tell that nothing was left behind.
std::vector<std::string> FolderContents(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(BackupTest, BackupThenRandomizeThenRestoreGivesBackTheVolume) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const std::string backup = dir.File("keys.bak");

  ASSERT_EQ(Message(BackUp(volume, backup)), "(success)");
  EXPECT_EQ(ReadAll(backup), Slice(before, 0, BackupSize));  // as dd would copy them
  ASSERT_FALSE(testsupport::Run(volume, KeyBlockAction::PseudoRandomSecond));
  ASSERT_NE(ReadAll(volume), before);
  ASSERT_EQ(Message(Restore(volume, backup)), "(success)");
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
    ASSERT_EQ(Message(testsupport::Run(volume, action, dataFile, backup)), "(success)");
    EXPECT_EQ(ReadAll(backup), head);
    EXPECT_NE(Slice(ReadAll(volume), 0, BackupSize), head);
  }
  EXPECT_EQ(testsupport::OutsideKeyBlocks(ReadAll(volume)), testsupport::OutsideKeyBlocks(before));
}

// The backup gets its name only when the run commits: a run that is let go leaves nothing, and
// a name taken meanwhile is not replaced.
TEST_F(BackupTest, BackupIsNamedOnlyByTheCommit) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const std::string backup = dir.File("keys.bak");
  const auto contents = FolderContents(dir.Path());
  {
    keydata::PreparedRun run;
    ASSERT_EQ(Message(keydata::PreparedRun::Prepare(
                  keydata::Modification{volume, KeyBlockAction::PseudoRandomSecond, ""}, run)),
              "(success)");
    ASSERT_EQ(Message(run.AddBackup(backup)), "(success)");
    EXPECT_FALSE(std::filesystem::exists(backup));  // written, but under no name yet
  }                                                 // let go
  EXPECT_EQ(FolderContents(dir.Path()), contents);
  EXPECT_EQ(ReadAll(volume), before);

  keydata::PreparedRun run;
  ASSERT_FALSE(keydata::PreparedRun::Prepare(
      keydata::Modification{volume, KeyBlockAction::PseudoRandomSecond, ""}, run));
  ASSERT_FALSE(run.AddBackup(backup));
  testsupport::WriteAll(backup, testsupport::Pattern(10, 8));  // another program takes the name
  const keydata::MaybeFailure failure = run.Commit();
  EXPECT_EQ(Message(failure), Notified(testsupport::texts::kCreateBackup, backup));
  EXPECT_EQ(failure->reason, std::errc::file_exists);
  EXPECT_EQ(ReadAll(backup), testsupport::Pattern(10, 8));
  // The run is over, though the object lives on: the volume is let go (on Windows it could not
  // be read while held).
  EXPECT_EQ(ReadAll(volume), before);
  EXPECT_EQ(Message(testsupport::Run(volume)), "(success)");
}

#if !defined(_WIN32)  // modes and the umask are POSIX's; Windows gets an owner-only DACL instead
// The backup holds key data: only its owner may read it, whatever the umask says.
TEST_F(BackupTest, BackupIsReadableByItsOwnerAlone) {
  const std::string volume = MakeVolume();
  for (const mode_t umask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
    const std::string backup = dir.File("keys-" + std::to_string(umask) + ".bak");
    const mode_t old = ::umask(umask);
    const keydata::MaybeFailure failure = BackUp(volume, backup);
    ::umask(old);
    ASSERT_EQ(Message(failure), "(success)");
    struct stat st {};
    ASSERT_EQ(::stat(backup.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "umask " << umask;
  }
}

// Where the file system has no unnamed files, a temporary name beside the target stands in,
// and goes again.
TEST_F(BackupTest, WithoutUnnamedFilesATemporaryNameServes) {
  const std::string volume = MakeVolume();
  const std::string backup = dir.File("keys.bak");
  const std::string existing = MakeFile("existing.bak", 100, 3);
  int creates = 0;
  testsupport::ScopedFaultHook hook(
      [&](Step step) { return step == Step::Create && ++creates == 1 ? EOPNOTSUPP : 0; });
  ASSERT_EQ(Message(BackUp(volume, backup)), "(success)");
  EXPECT_EQ(ReadAll(backup), Slice(ReadAll(volume), 0, BackupSize));
  creates = 0;
  EXPECT_EQ(Message(BackUp(volume, existing)),
            Notified(testsupport::texts::kCreateBackup, existing));
  EXPECT_EQ(ReadAll(existing), testsupport::Pattern(100, 3));
  EXPECT_EQ(FolderContents(dir.Path()),
            (std::vector<std::string>{"existing.bak", "keys.bak", "volume.bxf"}));
}

// A folder that may be written but not read cannot be opened to flush its entry: the backup is
// whole and named all the same, and the caller is told.
TEST_F(BackupTest, FolderThatCannotBeReadStillGetsAWholeBackup) {
  const std::string volume = MakeVolume();
  const std::filesystem::path folder = dir.Path() / "drop";
  std::filesystem::create_directory(folder);
  std::filesystem::permissions(
      folder, std::filesystem::perms::owner_write | std::filesystem::perms::owner_exec);
  const std::string backup = (folder / "keys.bak").string();
  if (::geteuid() == 0) {  // the child works as "nobody", on files it owns
    for (const std::string& path : {dir.Path().string(), volume, folder.string()}) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
    }
  }
  const int status = testsupport::RunInChild([&] {
    if (!testsupport::DropRoot() && ::geteuid() == 0) return 3;  // root reads every folder
    keydata::RunNotes notes;
    const keydata::MaybeFailure failure = keydata::BackUpKeyBlocks(volume, backup, notes);
    if (failure) return 1;
    return notes.warnings.size() == 1 &&
                   notes.warnings[0].kind == keydata::WarningKind::BackupFolderNotFlushed &&
                   notes.warnings[0].reason == std::errc::permission_denied
               ? 0
               : 2;
  });
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  if (status == 3) GTEST_SKIP() << "needs an account without root's reach";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadAll(backup), Slice(ReadAll(volume), 0, BackupSize));
}
#endif

// Anything already at the path, a dangling link included, is left as it is, and the volume is
// not touched.
TEST_F(BackupTest, BackupIsAlwaysANewFile) {
  const std::string volume = MakeVolume();
  const std::string existing = MakeFile("existing.bak", 100, 3);
  std::vector<std::string> paths = {existing, dir.Path().string()};
#if !defined(_WIN32)
  const std::string link = dir.File("link.bak");
  std::filesystem::create_symlink(dir.File("target"), link);
  paths.push_back(link);
#endif
  for (const std::string& path : paths) {
    const keydata::MaybeFailure failure = BackUp(volume, path);
    EXPECT_EQ(Message(failure), Notified(testsupport::texts::kCreateBackup, path));
    EXPECT_EQ(failure->reason, std::errc::file_exists);
    // The same refusal when a modification is prepared, before anything is asked or written.
    EXPECT_EQ(Message(testsupport::Run(volume, KeyBlockAction::SwapKeyBlocks, "", path)),
              Message(failure));
  }
  EXPECT_EQ(ReadAll(existing), testsupport::Pattern(100, 3));
  EXPECT_FALSE(std::filesystem::exists(dir.File("target")));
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
  ASSERT_EQ(Message(Restore(volume, ddBackup)), "(success)");
  EXPECT_EQ(ReadAll(volume), before);
#endif

  // A whole copy of the volume serves as well: only its two blocks are taken.
  const std::string copy = dir.File("copy.bxf");
  std::filesystem::copy_file(volume, copy);
  ASSERT_FALSE(testsupport::Run(volume, KeyBlockAction::PseudoRandomSecond));
  ASSERT_EQ(Message(Restore(volume, copy)), "(success)");
  EXPECT_EQ(ReadAll(volume), before);
}

// The bytes between the key blocks are never written by this program, so a backup whose bytes
// there differ was taken from another volume; restoring it takes --force.
TEST_F(BackupTest, RestoreRefusesABackupOfAnotherVolume) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const std::string other = MakeFile("other.bxf", keydata::MinimumVolumeSize, 31);
  const std::string backup = dir.File("other.bak");
  ASSERT_FALSE(BackUp(other, backup));

  EXPECT_EQ(Message(Restore(volume, backup)), testsupport::texts::kOtherVolume);
  EXPECT_EQ(ReadAll(volume), before);
  ASSERT_EQ(Message(Restore(volume, backup, true)), "(success)");
  const Bytes after = ReadAll(volume);
  EXPECT_EQ(testsupport::FirstBlock(after), testsupport::FirstBlock(ReadAll(other)));
  EXPECT_EQ(testsupport::SecondBlock(after), testsupport::SecondBlock(ReadAll(other)));
  EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
}

TEST_F(BackupTest, RestoreRefusesWhatCannotBeABackup) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const std::string small = MakeFile("small.bak", BackupSize - 1, 4);
  const std::string missing = dir.File("missing.bak");
  const std::pair<std::string, std::string> cases[] = {
      {small, testsupport::texts::kBackupTooSmall},
      {missing, Notified(testsupport::texts::kOpenBackup, missing)},
      {dir.Path().string(), Notified(testsupport::texts::kOpenBackup, dir.Path().string())},
  };
  for (const auto& [backup, message] : cases) {
    EXPECT_EQ(Message(Restore(volume, backup)), message);
  }
  EXPECT_EQ(ReadAll(volume), before);
}

// --- Every step of a backup, a restore and a modification with a backup, failed in turn ---

enum class Operation { Backup, Restore, SwapWithBackup };

// What a failure of one step must give: the message, with VOLUME, BACKUP (the backup made, or
// the one restored from) and JOURNAL standing for the paths; which files it leaves; and how the
// volume ends once the next run has read what it left.
struct Expect {
  std::string message;  // empty: the run succeeds all the same
  bool backupKept = false;
  bool journalKept = false;
  bool endsDone = false;  // the run's work done; otherwise the volume as it was
};
using StepCase = testsupport::StepCase<Operation, Expect>;
using Phase = testsupport::Phase<Expect>;

std::string Replace(std::string text, const std::string& volume, const std::string& backup,
                    const std::string& journal) {
  for (const auto& [name, value] :
       {std::pair{"VOLUME", volume}, std::pair{"BACKUP", backup}, std::pair{"JOURNAL", journal}}) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
      text.replace(at, std::string(name).size(), value);
      at += value.size();
    }
  }
  return text;
}

namespace texts = testsupport::texts;
const Expect kOpenVolume = {Notified(texts::kOpenVolume, "VOLUME")};
const Expect kReadVolume = {Notified(texts::kReadVolume, "VOLUME")};
const Expect kCreateBackup = {Notified(texts::kCreateBackup, "BACKUP")};
const Expect kWriteBackup = {Notified(texts::kWriteBackup, "BACKUP") +
                             texts::UnconfirmedUnwritten()};
const Expect kOpenBackup = {Notified(texts::kOpenBackup, "BACKUP")};
const Expect kReadBackup = {Notified(texts::kReadBackup, "BACKUP")};
const Expect kReadJournal = {Notified(texts::kReadJournal, "JOURNAL")};
const Expect kCreateJournal = {Notified(texts::kCreateJournal, "JOURNAL")};
const Expect kSucceeds = {{}, true, false, true};
const Expect kJournalLeft = {{}, true, true, true};
// The journal's failures, and the volume's, with a backup made for the run and without.
Expect JournalUnwritten(bool backup) {
  return {Notified(texts::kWriteJournal, "JOURNAL") +
              texts::UnconfirmedUnwritten(backup ? "BACKUP" : ""),
          backup, false, false};
}
Expect JournalKept(bool backup) {
  return {Notified(texts::kWriteJournal, "JOURNAL") +
              texts::Unconfirmed("JOURNAL", backup ? "BACKUP" : ""),
          backup, true, true};
}
Expect VolumeUnconfirmed(bool backup) {
  return {Notified(texts::kWriteVolume, "VOLUME") +
              texts::Unconfirmed("JOURNAL", backup ? "BACKUP" : ""),
          backup, true, true};
}

const Phase kOpenTheVolume = {
    {Step::Open, kOpenVolume}, {Step::Lock, kOpenVolume},  {Step::Size, kReadVolume},
    {Step::Size, kReadVolume},  // what the journal knows it by
    {Step::Read, kReadVolume}, {Step::Open, kReadJournal}, {Step::Open, kReadJournal}};
const Phase kReadKeyBlocks = {{Step::Read, kReadVolume}, {Step::Read, kReadVolume}};
const Phase kWriteUnnamedBackup = {{Step::Read, kReadVolume},
                                   {Step::Create, kCreateBackup},
                                   {Step::Write, kWriteBackup},
                                   {Step::Flush, kWriteBackup}};
// A folder entry that cannot be flushed leaves a whole backup: the run goes on.
const Phase kNameBackup = {
    {Step::Link, kCreateBackup}, {Step::Close, kCreateBackup}, {Step::SyncFolder, kSucceeds}};
// Only read: opened without its lock.
const Phase kReadTheBackup = {{Step::Read, kReadVolume}, {Step::Open, kOpenBackup},
                              {Step::Size, kReadBackup}, {Step::Read, kReadBackup},
                              {Step::Read, kReadBackup}, {Step::Read, kReadBackup},
                              {Step::Close, kReadBackup}};
const Phase kCheckTheVolume = {{Step::Examine, kOpenVolume}, {Step::Size, kOpenVolume}};
Phase WriteTheJournal(bool backup) {
  return {{Step::Create, {kCreateJournal.message}}, {Step::Write, JournalUnwritten(backup)},
          {Step::Flush, JournalUnwritten(backup)},  {Step::Link, {kCreateJournal.message}},
          {Step::Close, {kCreateJournal.message}},  {Step::SyncFolder, JournalKept(backup)}};
}
Phase WriteKeyBlocks(bool backup) {
  return {{Step::Write, VolumeUnconfirmed(backup)},
          {Step::Write, VolumeUnconfirmed(backup)},
          {Step::Flush, VolumeUnconfirmed(backup)}};
}
const Phase kRemoveTheJournal = {
    {Step::Examine, kJournalLeft}, {Step::Remove, kJournalLeft}, {Step::SyncFolder, kSucceeds}};
const Phase kJournal = WriteTheJournal(false);
const Phase kJournalWithBackup = WriteTheJournal(true);
const Phase kWrite = WriteKeyBlocks(false);
const Phase kWriteWithBackup = WriteKeyBlocks(true);

std::vector<StepCase> AllStepCases() {
  return testsupport::NumberSteps<Operation, Expect>({
      {Operation::Backup, {&kOpenTheVolume, &kWriteUnnamedBackup, &kNameBackup}},
      {Operation::Restore,
       {&kOpenTheVolume, &kReadKeyBlocks, &kReadTheBackup, &kCheckTheVolume, &kJournal, &kWrite,
        &kRemoveTheJournal}},
      {Operation::SwapWithBackup,
       {&kOpenTheVolume, &kReadKeyBlocks, &kWriteUnnamedBackup, &kCheckTheVolume, &kNameBackup,
        &kJournalWithBackup, &kWriteWithBackup, &kRemoveTheJournal}},
  });
}

std::string Name(const StepCase& c) {
  static const char* const kOperations[] = {"Backup", "Restore", "SwapWithBackup"};
  return testsupport::CaseName(kOperations, c);
}

void PrintTo(const StepCase& c, std::ostream* out) { *out << Name(c); }

class BackupStepTest : public testsupport::ModifierTest {
 protected:
  void SetUp() override {
    volume = MakeVolume();
    before = ReadAll(volume);
    restoreFrom = dir.File("restore.bak");
    Bytes head = Slice(before, 0, BackupSize);
    head[0] ^= 0xFF;  // a backup of this volume, with other key blocks
    head[BackupSize - 1] ^= 0xFF;
    testsupport::WriteAll(restoreFrom, head);
    backup = dir.File("new.bak");
  }

  keydata::MaybeFailure Perform(Operation operation) {
    switch (operation) {
      case Operation::Backup:
        return BackUp(volume, backup);
      case Operation::Restore:
        return Restore(volume, restoreFrom);
      case Operation::SwapWithBackup:
        return testsupport::Run(volume, KeyBlockAction::SwapKeyBlocks, "", backup);
    }
    return std::nullopt;
  }

  // The volume once the operation's work is done.
  Bytes Done(Operation operation) const {
    Bytes done = before;
    const Bytes restored = ReadAll(restoreFrom);
    for (std::size_t i = 0; i < keydata::KeyBlockSize; ++i) {
      const std::size_t second = keydata::SecondKeyBlockOffset + i;
      if (operation == Operation::SwapWithBackup) std::swap(done[i], done[second]);
      if (operation == Operation::Restore) {
        done[i] = restored[i];
        done[second] = restored[second];
      }
    }
    return done;
  }

  std::string volume;
  Bytes before;
  std::string restoreFrom;
  std::string backup;
};

class BackupFaultTest : public BackupStepTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(BackupFaultTest, FailedStepKeepsEveryWayBackAndTheNextRunEndsIt) {
  const StepCase& c = GetParam();
  const std::size_t descriptors = testsupport::OpenDescriptorCount();
  const std::string journal = testsupport::JournalBeside(volume);
  keydata::MaybeFailure failure;
  {
    int seen = 0;
    testsupport::ScopedFaultHook hook(testsupport::FailOnce(c.step, c.occurrence, EIO, seen));
    failure = Perform(c.operation);
  }
  EXPECT_EQ(testsupport::OpenDescriptorCount(), descriptors);
  const std::string path = c.operation == Operation::Restore ? restoreFrom : backup;
  // Which journal the failure names: the set-aside one for its own lookup (the third Open).
  const std::string named =
      c.step == Step::Open && c.occurrence == 3 ? journal + "-damaged" : journal;
  if (c.expect.message.empty()) {
    EXPECT_EQ(Message(failure), "(success)");
  } else {
    EXPECT_EQ(Message(failure), Replace(c.expect.message, volume, path, named));
    EXPECT_EQ(failure->reason, std::errc::io_error);
  }
  const bool backupMade = c.operation != Operation::Restore;
  EXPECT_EQ(std::filesystem::exists(backup), backupMade && c.expect.backupKept);
  EXPECT_EQ(std::filesystem::exists(journal), c.expect.journalKept);
  if (std::filesystem::exists(backup)) {
    EXPECT_EQ(ReadAll(backup), Slice(before, 0, BackupSize));
  }

  // The next run completes what the journal holds, or finds nothing to complete.
  keydata::RunNotes notes;
  ASSERT_EQ(Message(testsupport::Recover(volume, notes)), "(success)");
  EXPECT_FALSE(std::filesystem::exists(journal));
  EXPECT_EQ(ReadAll(volume), c.expect.endsDone ? Done(c.operation) : before);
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
    const auto taken =
        testsupport::StepsTaken([&] { ASSERT_EQ(Message(Perform(operation)), "(success)"); });
    EXPECT_EQ(taken, testsupport::Listed(cases, operation))
        << "operation " << static_cast<int>(operation);
  }
}

#if !defined(_WIN32)  // forked children killed by signals
// Every command, killed before each of its steps in turn, by SIGKILL or by SIGTERM: the backup's
// name holds the whole backup or nothing; the next run leaves the volume exactly as before or
// exactly as after, and no journal behind.
TEST_F(BackupStepTest, KillAtAnyStepIsEndedByTheNextRun) {
  const std::string data = MakeFile("random.dat", 2000, 42);
  const Bytes fromData = Slice(ReadAll(data), 0, keydata::KeyBlockSize);
  struct Command {
    const char* name;
    std::function<keydata::MaybeFailure()> run;
    std::function<bool(const Bytes&)> done;
    int steps;  // at least this many steps
  };
  const auto swapped = [&](const Bytes& now) { return now == Done(Operation::SwapWithBackup); };
  const auto randomized = [&](const Bytes& now) {
    return testsupport::FirstBlock(now) == testsupport::FirstBlock(before) &&
           testsupport::SecondBlock(now) != testsupport::SecondBlock(before) &&
           testsupport::OutsideKeyBlocks(now) == testsupport::OutsideKeyBlocks(before);
  };
  const auto fromFile = [&](const Bytes& now) {
    return testsupport::FirstBlock(now) == testsupport::FirstBlock(before) &&
           testsupport::SecondBlock(now) == fromData &&
           testsupport::OutsideKeyBlocks(now) == testsupport::OutsideKeyBlocks(before);
  };
  const auto restored = [&](const Bytes& now) { return now == Done(Operation::Restore); };
  const auto never = [](const Bytes&) { return false; };
  const auto modify = [&](KeyBlockAction action, const std::string& file, bool withBackup) {
    return [&, action, file, withBackup] {
      return testsupport::Run(volume, action, file, withBackup ? backup : "");
    };
  };
  const auto restore = [&](bool withBackup) {
    return [&, withBackup]() -> keydata::MaybeFailure {
      keydata::PreparedRun run;
      keydata::MaybeFailure failure =
          keydata::PreparedRun::Prepare(keydata::Restoration{volume, restoreFrom, false}, run);
      if (!failure && withBackup) failure = run.AddBackup(backup);
      return failure ? failure : run.Commit();
    };
  };
  const Command commands[] = {
      {"backup", [&] { return BackUp(volume, backup); }, never, 12},
      {"swap", modify(KeyBlockAction::SwapKeyBlocks, "", false), swapped, 21},
      {"swap --backup", modify(KeyBlockAction::SwapKeyBlocks, "", true), swapped, 28},
      {"randomize", modify(KeyBlockAction::PseudoRandomSecond, "", false), randomized, 21},
      {"randomize --backup", modify(KeyBlockAction::PseudoRandomSecond, "", true), randomized, 28},
      {"from-file", modify(KeyBlockAction::RandomFromFile, data, false), fromFile, 24},
      {"from-file --backup", modify(KeyBlockAction::RandomFromFile, data, true), fromFile, 31},
      {"restore", restore(false), restored, 28},
      {"restore --backup", restore(true), restored, 35},
  };
  for (const Command& command : commands) {
    for (const int signal : {SIGKILL, SIGTERM}) {
      int steps = 0;
      for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE(std::string(command.name) + ", signal " + std::to_string(signal) +
                     " before step " + std::to_string(killAt));
        testsupport::WriteAll(volume, before);
        std::filesystem::remove(backup);
        const int status = testsupport::RunInChild([&] {
          int step = 0;
          testsupport::ScopedFaultHook hook([&](Step) {
            if (++step == killAt) ::raise(signal);
            return 0;
          });
          return command.run() ? 1 : 0;
        });
        if (status == 0) break;  // the run got past its last step
        ASSERT_EQ(status, 128 + signal);
        steps = killAt;
        if (std::filesystem::exists(backup)) {
          ASSERT_EQ(ReadAll(backup), Slice(before, 0, BackupSize)) << "a partial backup";
        }
        keydata::RunNotes notes;
        ASSERT_EQ(Message(testsupport::Recover(volume, notes)), "(success)");
        const Bytes after = ReadAll(volume);
        EXPECT_TRUE(after == before || command.done(after)) << "neither before nor after";
        EXPECT_FALSE(std::filesystem::exists(testsupport::JournalBeside(volume)));
        EXPECT_FALSE(std::filesystem::exists(testsupport::JournalInStateFolder(volume)));
      }
      EXPECT_GE(steps, command.steps) << "fewer steps than the table";
    }
  }
}
#endif

}  // namespace
