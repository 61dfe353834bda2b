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
  const std::string taken = MakeFile("taken.keys", 10, 5);
  const std::string missingData = dir.File("missing.dat");
  const struct {
    const char* what;
    KeyBlockAction action;
    OverwriteChoice answer;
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
    const bool backedUp = c.ending == Ending::Finished && c.backup.has_value();
    EXPECT_EQ(recorded.report.backupPath, backedUp ? *c.backup : "");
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

}  // namespace
