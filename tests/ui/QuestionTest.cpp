// The question before an irreversible write, and the backup it offers, through the real window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "keydata/PreparedRun.hpp"
#include "tests/keydata/ModifierFixture.hpp"
#include "tests/ui/ModalWatcher.hpp"
#include "ui/Application.hpp"
#include "ui/Main_U.hpp"

namespace {

using testsupport::Bytes;
using testsupport::ShownMessage;

// Indices into the question's buttons, left to right, as a handler returns them to ModalWatcher,
// which clicks the button at that place. The first test pins the captions in this order, so a
// button added or moved there means changing these too.
constexpr int kBackUp = 0;
constexpr int kOverwrite = 1;
constexpr int kCancel = 2;

// What the backup's save dialog was set to when it opened.
struct SaveDialogSeen {
  bool opened = false;
  QString folder;
  QString name;
  bool saves = false;
  // The defaults of this and `saves` are the opposite of what the backup test expects, so a dialog
  // that was never read cannot pass for a correct one.
  bool asksToReplace = true;
};

// Gives each test its own volume and a real window already pointed at it. A test calls Modify once
// per run, then compares the volume on disk with `before` and reads what the dialogs showed from
// the returned list and `seen`.
class QuestionTest : public testsupport::ModifierTest {
 protected:
  // Runs before the first fixture object is built, so the application is set up before the
  // `window` member is constructed.
  static void SetUpTestSuite() { ui::SetUpApplication(*qobject_cast<QApplication*>(qApp)); }

  void SetUp() override {
    volume = MakeVolume();
    // Taken before any run, since the tests judge both "nothing written" and "only the second
    // block changed" against these bytes.
    before = testsupport::ReadAll(volume);
    window.show();
    // A fatal failure in SetUp skips the test body, so no test clicks in a window that never
    // appeared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.findChild<QLineEdit*>("edVolFilename")->setText(QString::fromStdString(volume));
    window.findChild<QRadioButton*>("rbPseudoRandomSecond")->setChecked(true);
  }

  // Presses Modify; answers the question with `answer`; in the save dialog, if one opens, types
  // `backupName` and presses Enter (an empty name cancels it).
  std::vector<ShownMessage> Modify(const testsupport::ModalWatcher::QuestionHandler& answer,
                                   const QString& backupName = {}) {
    // The click returns only when the run it starts is over; the question and the save dialog are
    // handled meanwhile by the watcher's timer, inside the dialogs' own event loops.
    return watcher.Run(
        [&] { QTest::mouseClick(window.findChild<QPushButton*>("pbModify"), Qt::LeftButton); },
        [&](QFileDialog& dialog) {
          // Read before the name is typed below, so `seen.name` is the name the window proposed.
          seen = {true, dialog.directory().absolutePath(),
                  dialog.findChild<QLineEdit*>("fileNameEdit")->text(),
                  dialog.acceptMode() == QFileDialog::AcceptSave,
                  !dialog.testOption(QFileDialog::DontConfirmOverwrite)};
          if (backupName.isEmpty()) return;  // the watcher cancels it
          auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
          name->setText(backupName);
          // Enter must have closed the dialog by the time this handler returns, because the
          // watcher rejects one that is still visible.
          QTest::keyClick(name, Qt::Key_Return);
        },
        answer);
  }

  std::string volume;
  Bytes before;
  SaveDialogSeen seen;
  TMain_F window;
  testsupport::ModalWatcher watcher;
};

TEST_F(QuestionTest, AsksWithTheVolumeOnItsOwnLineAndCancelIsTheSafeDefault) {
  const std::pair<const char*, Qt::Key> cases[] = {{"rbPseudoRandomSecond", Qt::Key_Escape},
                                                   {"rbRandomFromFile", Qt::Key_Return}};
  for (const auto& [radio, key] : cases) {
    SCOPED_TRACE(radio);
    const std::string data = MakeFile("data.dat", 2000, 5);
    window.findChild<QLineEdit*>("edRandomFilename")->setText(QString::fromStdString(data));
    window.findChild<QRadioButton*>(radio)->setChecked(true);
    QString focused;
    const auto shown = Modify([&](ui::MessageDialog& question) {
      if (auto* button = qobject_cast<QPushButton*>(question.focusWidget())) {
        focused = button->text();
      }
      QTest::keyClick(&question, key);
      return -1;
    });
    ASSERT_EQ(shown.size(), 1u) << "after Cancel nothing more is shown";
    EXPECT_EQ(shown[0].title, "Veilbox Key Data Swapper");
    EXPECT_EQ(shown[0].text, "The second key block of\n" +
                                 testsupport::Isolated(QString::fromStdString(volume)) +
                                 "\nwill be overwritten. This cannot be undone.");
    EXPECT_EQ(shown[0].buttons,
              QStringList({"&Back Up and Overwrite\u2026", "&Overwrite", "Cancel"}));
    EXPECT_EQ(shown[0].defaultButton, "Cancel");
    EXPECT_EQ(focused, "Cancel");
    EXPECT_EQ(shown[0].parent, &window);
    EXPECT_EQ(testsupport::ReadAll(volume), before) << "cancelled";
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      files.push_back(entry.path().filename().string());
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"data.dat", "volume.bxf"})) << "nothing left behind";
  }
}

TEST_F(QuestionTest, VolumeStaysHeldWhileTheQuestionWaits) {
  keydata::MaybeFailure second;
  const auto shown = Modify([&](ui::MessageDialog&) {
    keydata::PreparedRun other;
    second = keydata::PreparedRun::Prepare(
        keydata::Modification{volume, keydata::KeyBlockAction::SwapKeyBlocks, {}}, other);
    return kCancel;
  });
  ASSERT_TRUE(second.has_value()) << "a second run got the volume during the question";
  EXPECT_EQ(second->kind, keydata::FailureKind::UnableToOpenVolume);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(QuestionTest, OverwriteWritesAndFinishes) {
  const auto shown = Modify([](ui::MessageDialog& question) {
    // Its access key, as a keyboard user answers.
    static_cast<void>(QTest::qWaitFor([&] { return QApplication::activeWindow() == &question; }));
    // Alt+O belongs to "&Overwrite"; the backup button, though its caption has the word too,
    // answers to Alt+B. Qt matches such keys against the active window, hence the wait above.
    QTest::keyClick(&question, Qt::Key_O, Qt::AltModifier);
    return -1;
  });
  // One entry for the question and one for the closing message; a failure must stop here because
  // `shown[1]` is read next.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text, "Finished.");
  EXPECT_EQ(shown[1].reason, "");
  const Bytes after = testsupport::ReadAll(volume);
  EXPECT_EQ(testsupport::FirstBlock(after), testsupport::FirstBlock(before));
  EXPECT_NE(testsupport::SecondBlock(after), testsupport::SecondBlock(before));
  EXPECT_FALSE(seen.opened) << "no save dialog without a backup";
}

TEST_F(QuestionTest, BackUpSavesTheKeyBlocksInTheVolumesFolderThenWrites) {
  const std::string backup = volume + ".keys";
  const auto shown =
      Modify([](ui::MessageDialog&) { return kBackUp; }, QString::fromStdString(backup));
  ASSERT_TRUE(seen.opened);
  EXPECT_EQ(seen.folder, QString::fromStdString(dir.Path().string()));
  EXPECT_EQ(seen.name, "volume.bxf.keys");
  EXPECT_TRUE(seen.saves);
  EXPECT_FALSE(seen.asksToReplace) << "a name that exists is for the run to refuse";
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text, "Finished.\nThe key blocks as they were are saved in:\n" +
                               testsupport::Isolated(QString::fromStdString(backup)))
      << "where the backup is, beneath Finished.";
  EXPECT_EQ(shown[1].reason, "");

  EXPECT_EQ(testsupport::ReadAll(backup), testsupport::Slice(before, 0, keydata::BackupSize));
  struct stat info {};
  ASSERT_EQ(::stat(backup.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_NE(testsupport::SecondBlock(testsupport::ReadAll(volume)),
            testsupport::SecondBlock(before));
}

TEST_F(QuestionTest, CancelledSaveDialogWritesNothing) {
  // With no backup name the handler leaves the dialog open, and the watcher then rejects it.
  const auto shown = Modify([](ui::MessageDialog&) { return kBackUp; });
  EXPECT_TRUE(seen.opened);
  EXPECT_EQ(shown.size(), 1u) << "the question only: a cancelled run says nothing";
  EXPECT_EQ(testsupport::ReadAll(volume), before);
  EXPECT_FALSE(std::filesystem::exists(volume + ".keys"));
}

TEST_F(QuestionTest, BackupNameThatExistsIsRefusedAndKept) {
  const std::string taken = MakeFile("taken.keys", 10, 3);
  const Bytes takenBefore = testsupport::ReadAll(taken);
  const auto shown =
      Modify([](ui::MessageDialog&) { return kBackUp; }, QString::fromStdString(taken));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].text, "Unable to create backup file:\n" +
                               testsupport::Isolated(QString::fromStdString(taken)));
  EXPECT_EQ(shown[1].reason, "File exists");
  EXPECT_EQ(testsupport::ReadAll(taken), takenBefore);
  EXPECT_EQ(testsupport::ReadAll(volume), before);
}

}  // namespace
