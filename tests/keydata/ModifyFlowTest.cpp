// The windows' flow on the engine, with fake prompts that record what was asked and shown: the
// question only before an irreversible write, the backup dialog only after its answer, the
// notice of a completed interrupted run before anything else, and one report at the end.
#include "keydata/ModifyFlow.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/keydata/JournalTexts.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/keydata/StepTable.hpp"

namespace {

using keydata::KeyBlockAction;
using keydata::OverwriteChoice;
using Ending = keydata::ModifyReport::Ending;
using testsupport::Bytes;
using testsupport::ReadAll;

// What one call of PerformModify did with its prompts. The loop below makes a new one for each
// case, so the calls of one case never count towards the next.
struct Recorded {
  std::vector<std::string> calls;  // in order: "notify", "ask", "choose", "report"
  std::vector<std::string> notices;
  keydata::ModifyReport report;
};

keydata::ModifyPrompts FakePrompts(Recorded& recorded, OverwriteChoice answer,
                                   std::optional<std::string> backup) {
  keydata::ModifyPrompts prompts;
  prompts.notify = [&recorded](const std::string& text) {
    recorded.calls.push_back("notify");
    recorded.notices.push_back(text);
  };
  prompts.askOverwrite = [&recorded, answer](const keydata::OverwriteAsked&) {
    recorded.calls.push_back("ask");
    return answer;
  };
  prompts.chooseBackupPath = [&recorded, backup](const keydata::BackupSuggestion&) {
    recorded.calls.push_back("choose");
    return backup;
  };
  prompts.report = [&recorded](const keydata::ModifyReport& report) {
    recorded.calls.push_back("report");
    recorded.report = report;
  };
  return prompts;
}

using ModifyFlowTest = testsupport::ModifierTest;

TEST_F(ModifyFlowTest, EachAnswerAsksAndWritesWhatItSays) {
  // Made once, before any case, with 10 bytes that are compared again after the last one: no case
  // may alter this file, not even the one that names it as its backup.
  const std::string taken = MakeFile("taken.keys", 10, 5);
  // Nothing creates this file. Every case passes its path, so the swap and the pseudo-random cases
  // also show that they finish without a data file.
  const std::string missingData = dir.File("missing.dat");
  const struct {
    const char* what;
    KeyBlockAction action;
    OverwriteChoice answer;
    // An empty value is a cancelled dialog. In the cases whose calls lack "choose" the value is
    // never used.
    std::optional<std::string> backup;  // the save dialog's answer, with the folder's path
    std::vector<std::string> calls;
    Ending ending;
    bool written;
  } cases[] = {
      {"a swap asks nothing",
       KeyBlockAction::SwapKeyBlocks,
       OverwriteChoice::Cancel,
       {},
       {"report"},
       Ending::Finished,
       true},
      {"cancel",
       KeyBlockAction::PseudoRandomSecond,
       OverwriteChoice::Cancel,
       {},
       {"ask", "report"},
       Ending::Cancelled,
       false},
      {"overwrite",
       KeyBlockAction::PseudoRandomSecond,
       OverwriteChoice::Overwrite,
       {},
       {"ask", "report"},
       Ending::Finished,
       true},
      {"back up, then cancel the dialog",
       KeyBlockAction::PseudoRandomSecond,
       OverwriteChoice::BackUpAndOverwrite,
       std::nullopt,
       {"ask", "choose", "report"},
       Ending::Cancelled,
       false},
      {"back up to a new name",
       KeyBlockAction::PseudoRandomSecond,
       OverwriteChoice::BackUpAndOverwrite,
       dir.File("new.keys"),
       {"ask", "choose", "report"},
       Ending::Finished,
       true},
      {"back up to a name that exists",
       KeyBlockAction::PseudoRandomSecond,
       OverwriteChoice::BackUpAndOverwrite,
       taken,
       {"ask", "choose", "report"},
       Ending::Failed,
       false},
      // A run that cannot succeed is refused before the question.
      {"a missing data file is not asked about",
       KeyBlockAction::RandomFromFile,
       OverwriteChoice::Overwrite,
       {},
       {"report"},
       Ending::Failed,
       false},
  };
  // The volume is read afresh in each pass, so `written` is judged against its bytes just before
  // this run.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string volume = MakeVolume();
    const Bytes before = ReadAll(volume);
    Recorded recorded;
    keydata::PerformModify(volume, c.action, missingData,
                           FakePrompts(recorded, c.answer, c.backup));
    EXPECT_EQ(recorded.calls, c.calls);
    EXPECT_EQ(recorded.report.ending, c.ending);
    EXPECT_EQ(ReadAll(volume) != before, c.written);
    // A chosen path alone is not enough: "back up to a name that exists" has one but ends as
    // Failed, so its report must carry an empty path, while "back up to a new name" ends as
    // Finished and must carry its own.
    const bool backedUp = c.ending == Ending::Finished && c.backup.has_value();
    EXPECT_EQ(recorded.report.backupPath, backedUp ? *c.backup : "");
    // Two cases fail, and the action tells them apart: RandomFromFile must name the missing data
    // file, the other the backup that already exists.
    if (c.ending == Ending::Failed) {
      EXPECT_EQ(testsupport::Message(recorded.report.failure),
                c.action == KeyBlockAction::RandomFromFile
                    ? testsupport::texts::Notified(testsupport::texts::kOpenData, missingData)
                    : testsupport::texts::Notified(testsupport::texts::kCreateBackup, taken));
    }
  }
  EXPECT_EQ(ReadAll(taken), testsupport::Pattern(10, 5));
}

// A journal left by an interrupted run: the window completes it, says so in a box, and does
// nothing else: no question, no write of its own; the next Modify runs as usual.
TEST_F(ModifyFlowTest, CompletedInterruptedRunIsShownAndNothingElseDone) {
  const std::string volume = MakeVolume();
  {
    int seen = 0;
    testsupport::ScopedFaultHook hook(
        testsupport::FailOnce(testsupport::Step::Flush, 2, EIO, seen));
    ASSERT_TRUE(testsupport::Run(volume).has_value());
  }
  Recorded recorded;
  keydata::PerformModify(volume, KeyBlockAction::PseudoRandomSecond, "",
                         FakePrompts(recorded, OverwriteChoice::Cancel, {}));
  EXPECT_EQ(recorded.calls, (std::vector<std::string>{"notify", "report"}));
  EXPECT_EQ(recorded.report.ending, Ending::CompletedInstead);
  ASSERT_EQ(recorded.notices.size(), 1u);
  const std::string& notice = recorded.notices[0];
  const std::string opening = testsupport::texts::Completed(volume, "swap") + " (started ";
  EXPECT_EQ(notice.substr(0, opening.size()), opening);
  const std::string ending =
      " UTC) has now been completed from its journal. Nothing else was done: run your command "
      "again if you still want it.";
  ASSERT_GE(notice.size(), ending.size());
  EXPECT_EQ(notice.substr(notice.size() - ending.size()), ending);
  EXPECT_FALSE(std::filesystem::exists(testsupport::JournalBeside(volume)));
  const testsupport::Bytes swapped = ReadAll(volume);
  Recorded again;
  keydata::PerformModify(volume, KeyBlockAction::SwapKeyBlocks, "",
                         FakePrompts(again, OverwriteChoice::Cancel, {}));
  EXPECT_EQ(again.calls, (std::vector<std::string>{"report"}));
  EXPECT_NE(ReadAll(volume), swapped);
}

// The words both windows show at the end: the backup named beneath "Finished.", each in its own
// line break and path form.
TEST(FinishedTextTest, NamesTheBackupBeneathFinished) {
  const keydata::ShowPath bracketed = [](const std::string& path) { return "[" + path + "]"; };
  const struct {
    std::string backup;
    std::string lineBreak;
    keydata::ShowPath showPath;
    std::string text;
  } cases[] = {
      {"", "\n", {}, "Finished."},
      {"", "\r\n", bracketed, "Finished."},
      {"/v/a.keys", "\n", {}, "Finished.\nThe key blocks as they were are saved in:\n/v/a.keys"},
      {"C:\\v\\a.keys", "\r\n", bracketed,
       "Finished.\r\nThe key blocks as they were are saved in:\r\n[C:\\v\\a.keys]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keydata::FinishedText(c.backup, c.lineBreak, c.showPath), c.text) << c.backup;
  }
}

// The command-line tool's runs on the same flow: a backup named in advance is made before the
// question, so one that cannot be made is said before anything is asked, and one made for a run
// the user then declines is not left behind; a restoration is asked about as one; a recovery with
// nothing to complete reports done without a commit.
TEST_F(ModifyFlowTest, RunsOfEveryKindAskAndReportAsTheyShould) {
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  const std::string taken = MakeFile("taken.keys", 10, 5);
  const std::string fresh = dir.File("fresh.keys");
  {
    Recorded recorded;
    keydata::PerformRun(keydata::Modification{volume, KeyBlockAction::PseudoRandomSecond, ""},
                        FakePrompts(recorded, OverwriteChoice::Overwrite, {}), taken);
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"report"}));
    EXPECT_EQ(recorded.report.ending, Ending::Failed);
    EXPECT_EQ(testsupport::Message(recorded.report.failure),
              testsupport::texts::Notified(testsupport::texts::kCreateBackup, taken));
  }
  {
    Recorded recorded;
    keydata::PerformRun(keydata::Modification{volume, KeyBlockAction::PseudoRandomSecond, ""},
                        FakePrompts(recorded, OverwriteChoice::Cancel, {}), fresh);
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"ask", "report"}));
    EXPECT_EQ(recorded.report.ending, Ending::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(fresh)) << "the backup of a run declined";
  }
  {
    Recorded recorded;
    keydata::PerformRun(keydata::Modification{volume, KeyBlockAction::SwapKeyBlocks, ""},
                        FakePrompts(recorded, OverwriteChoice::Cancel, {}), fresh);
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"report"}));
    EXPECT_EQ(recorded.report.ending, Ending::Finished);
    EXPECT_EQ(recorded.report.backupPath, fresh);
    EXPECT_TRUE(recorded.report.committed);
    EXPECT_EQ(ReadAll(fresh), testsupport::Slice(before, 0, keydata::BackupSize));
  }
  {
    keydata::OverwriteAsked asked;
    Recorded recorded;
    keydata::ModifyPrompts prompts = FakePrompts(recorded, OverwriteChoice::Cancel, {});
    prompts.askOverwrite = [&asked](const keydata::OverwriteAsked& question) {
      asked = question;
      return OverwriteChoice::Cancel;
    };
    keydata::PerformRun(keydata::Restoration{volume, fresh, false}, prompts);
    EXPECT_EQ(recorded.report.ending, Ending::Cancelled);
    EXPECT_EQ(asked.run, keydata::OverwriteAsked::Run::Restoration);
    EXPECT_EQ(asked.volumePath, volume);
    EXPECT_EQ(asked.backupPath, fresh);
    EXPECT_TRUE(asked.writesFirst);
  }
  {
    Recorded recorded;
    keydata::PerformRun(keydata::Recovery{volume, false},
                        FakePrompts(recorded, OverwriteChoice::Overwrite, {}));
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"report"}));
    EXPECT_EQ(recorded.report.ending, Ending::Finished);
    EXPECT_FALSE(recorded.report.committed);
    EXPECT_TRUE(recorded.report.notes.completedJournal.empty());
  }
}

}  // namespace
