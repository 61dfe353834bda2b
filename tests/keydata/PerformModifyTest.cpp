// The windows' Modify flow without a window: prompts that answer from a script, and record what
// they were asked and what was reported. Each case's expectations are written out.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "keydata/ModifyFlow.hpp"
#include "tests/keydata/ModifierFixture.hpp"

namespace {

using keydata::FailureKind;
using keydata::KeyBlockAction;
using keydata::OverwriteChoice;
using Ending = keydata::ModifyReport::Ending;
using testsupport::Bytes;
using testsupport::ReadAll;

// What the fake prompts answer, and what they saw.
struct Script {
  // The test overwrites this and `backupName` from its case; the fields below them are filled by
  // the prompts.
  OverwriteChoice answer = OverwriteChoice::Cancel;
  std::optional<std::string> backupName;  // in the test's folder; nothing: the dialog cancelled

  int asked = 0;
  // Holds the last volume asked about, and means something only when `asked` is above 0.
  std::string askedAbout;
  int dialogs = 0;
  keydata::BackupSuggestion suggestion;
  // A list, not a single report, so that a second report, or none, shows in its size.
  std::vector<keydata::ModifyReport> reports;
};

// The callbacks refer to `script` and `dir`, which must both outlive the prompts. `notify` is left
// unset: each case starts on a newly made volume, with no interrupted run to announce.
keydata::ModifyPrompts Prompts(Script& script, const testsupport::TempDir& dir) {
  keydata::ModifyPrompts prompts;
  prompts.askOverwrite = [&script](const std::string& volume) {
    ++script.asked;
    script.askedAbout = volume;
    return script.answer;
  };
  // The return type is written out because the two returns differ in type, and a lambda cannot
  // deduce one from both.
  prompts.chooseBackupPath =
      [&script, &dir](const keydata::BackupSuggestion& suggestion) -> std::optional<std::string> {
    ++script.dialogs;
    script.suggestion = suggestion;
    if (!script.backupName) return std::nullopt;
    return dir.File(*script.backupName);
  };
  prompts.report = [&script](const keydata::ModifyReport& report) {
    script.reports.push_back(report);
  };
  return prompts;
}

// How the volume must compare with its bytes before the run; the switch at the end of the test
// turns each value into its checks.
enum class Volume { Unchanged, SecondReplaced, Swapped };

// One row of the table: the scripted answers first, then what must come of them.
struct Case {
  const char* name;
  KeyBlockAction action;
  OverwriteChoice answer;
  // A bare name, as `failurePath` is: the test's folder does not exist yet when the table is
  // built, so the test adds it.
  std::optional<std::string> backupName;
  int asked;
  int dialogs;
  Ending ending;
  std::optional<FailureKind> failure;  // with the path it names, in the test's folder
  std::string failurePath;
  Volume volume;
  bool backupMade;  // "new.keys" holds the first 7200 bytes of the volume as it was
};

// Read a row as a story: "BackUpThenCancelTheDialog" answers with a backup but has no name for it,
// so it expects 1 question, 1 dialog, the ending Cancelled, no failure, an unchanged volume and no
// backup.
const Case kCases[] = {
    {"Cancel", KeyBlockAction::PseudoRandomSecond, OverwriteChoice::Cancel, std::nullopt, 1, 0,
     Ending::Cancelled, std::nullopt, "", Volume::Unchanged, false},
    {"Overwrite", KeyBlockAction::PseudoRandomSecond, OverwriteChoice::Overwrite, std::nullopt, 1,
     0, Ending::Finished, std::nullopt, "", Volume::SecondReplaced, false},
    {"BackUpThenCancelTheDialog", KeyBlockAction::PseudoRandomSecond,
     OverwriteChoice::BackUpAndOverwrite, std::nullopt, 1, 1, Ending::Cancelled, std::nullopt, "",
     Volume::Unchanged, false},
    {"BackUpToANameThatExists", KeyBlockAction::PseudoRandomSecond,
     OverwriteChoice::BackUpAndOverwrite, "taken.keys", 1, 1, Ending::Failed,
     FailureKind::UnableToCreateBackup, "taken.keys", Volume::Unchanged, false},
    {"BackUpAndOverwrite", KeyBlockAction::PseudoRandomSecond, OverwriteChoice::BackUpAndOverwrite,
     "new.keys", 1, 1, Ending::Finished, std::nullopt, "", Volume::SecondReplaced, true},
    // Swapping undoes itself: it is never asked about.
    {"SwapIsNotAsked", KeyBlockAction::SwapKeyBlocks, OverwriteChoice::Cancel, std::nullopt, 0, 0,
     Ending::Finished, std::nullopt, "", Volume::Swapped, false},
    // A run that cannot succeed is refused before the question.
    {"MissingDataFileIsNotAsked", KeyBlockAction::RandomFromFile, OverwriteChoice::Overwrite,
     std::nullopt, 0, 0, Ending::Failed, FailureKind::UnableToOpenDataFile, "missing.dat",
     Volume::Unchanged, false},
};

// GoogleTest finds this by the argument's type and prints the name; otherwise it would dump the
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class PerformModifyTest : public testsupport::ModifierTest,
                          public ::testing::WithParamInterface<Case> {};

TEST_P(PerformModifyTest, AsksReportsAndWritesAsAnswered) {
  const Case& c = GetParam();
  const std::string volume = MakeVolume();
  const Bytes before = ReadAll(volume);
  // Made in every case, so the check near the end covers them all, though only
  // "BackUpToANameThatExists" picks it.
  const std::string taken = MakeFile("taken.keys", 100, 7);
  Script script;
  script.answer = c.answer;
  script.backupName = c.backupName;

  keydata::PerformModify(volume, c.action, dir.File("missing.dat"), Prompts(script, dir));

  EXPECT_EQ(script.asked, c.asked);
  // Without a question `askedAbout` is still empty, so it is compared only when one was expected.
  if (c.asked > 0) {
    EXPECT_EQ(script.askedAbout, volume);
  }
  EXPECT_EQ(script.dialogs, c.dialogs);
  if (c.dialogs > 0) {
    EXPECT_EQ(script.suggestion.folder, dir.File(""));  // the folder and its separator
    EXPECT_EQ(script.suggestion.fileName, "volume.bxf.keys");
  }
  // This stops the test on a mismatch, because front() on an empty list is undefined.
  ASSERT_EQ(script.reports.size(), 1u) << "one report at the end, and only one";
  const keydata::ModifyReport& report = script.reports.front();
  EXPECT_EQ(report.ending, c.ending);
  // Also an assertion that stops: once both sides agree, a failure in the case means one in the
  // report, and the lines below may read it.
  ASSERT_EQ(report.failure.has_value(), c.failure.has_value());
  if (c.failure) {
    EXPECT_EQ(report.failure->kind, *c.failure);
    EXPECT_EQ(report.failure->path, dir.File(c.failurePath));
  }

  const Bytes after = ReadAll(volume);
  // The pseudo-random bytes cannot be foretold, so SecondReplaced asks only that the second block
  // differs, while the first block and the rest stay equal. Swapped can name both blocks exactly.
  switch (c.volume) {
    case Volume::Unchanged:
      EXPECT_EQ(after, before);
      break;
    case Volume::SecondReplaced:
      EXPECT_EQ(testsupport::FirstBlock(after), testsupport::FirstBlock(before));
      EXPECT_NE(testsupport::SecondBlock(after), testsupport::SecondBlock(before));
      EXPECT_EQ(testsupport::OutsideKeyBlocks(after), testsupport::OutsideKeyBlocks(before));
      break;
    case Volume::Swapped:
      EXPECT_EQ(testsupport::FirstBlock(after), testsupport::SecondBlock(before));
      EXPECT_EQ(testsupport::SecondBlock(after), testsupport::FirstBlock(before));
      break;
  }
  EXPECT_EQ(ReadAll(taken), testsupport::Pattern(100, 7)) << "a file that existed was replaced";
  if (c.backupMade) {
    // Compared with `before`, not `after`: the backup must hold the blocks as they were, although
    // the second has been replaced by now.
    EXPECT_EQ(ReadAll(dir.File("new.keys")), testsupport::Slice(before, 0, 7200));
  } else {
    // A run that was cancelled, refused or done without a backup must not leave this file either.
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.keys")));
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, PerformModifyTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           // This becomes the end of the test's name, so the names in the table
                           // must be unique and made of letters, digits or underscores.
                           return std::string(param.param.name);
                         });

}  // namespace
