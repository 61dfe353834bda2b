// The browse buttons' real file dialog: where it opens, the name it shows, and whether Open can
// be pressed, for the typed paths a user starts from, also on a later browse.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/support/Files.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/ui/ModalWatcher.hpp"
#include "ui/Application.hpp"
#include "ui/Main_U.hpp"

namespace {

struct Seen {
  QString folder;
  QString name;
  bool openEnabled = false;
};

class FileDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ui::SetUpApplication(*qobject_cast<QApplication*>(qApp)); }

  FileDialogTest() : here(QDir::currentPath()), root(QString::fromStdString(dir.Path().string())) {
    QDir(root).mkdir("sub");
    testsupport::WriteAll(dir.File("my.bxf"), testsupport::Pattern(7200, 1));
    testsupport::WriteAll(dir.File("sub/vol.bxf"), testsupport::Pattern(7200, 2));
    QDir::setCurrent(root);  // a bare or relative name is taken from here
  }
  ~FileDialogTest() override { QDir::setCurrent(here); }

  // Browses from `typed` in the volume box; the dialog is read once its folder has loaded, then
  // cancelled.
  Seen Browse(const QString& typed) {
    window.findChild<QLineEdit*>("edVolFilename")->setText(typed);
    Seen seen;
    testsupport::ModalWatcher watcher;
    watcher.Run(
        [&] { window.pbBrowse1Click(); },
        [&](QFileDialog& dialog) {
          auto* open =
              dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open);
          auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
          // Open is enabled once the folder is listed, or never: wait for either.
          static_cast<void>(QTest::qWaitFor([&] { return open->isEnabled(); }, 2000));
          seen = {dialog.directory().absolutePath(), name->text(), open->isEnabled()};
        });
    EXPECT_EQ(window.findChild<QLineEdit*>("edVolFilename")->text(), typed) << "cancel keeps it";
    return seen;
  }

  const QString here;
  testsupport::TempDir dir;
  const QString root;
  TMain_F window;
};

TEST_F(FileDialogTest, OpensHereWithTheTypedNameSelected) {
  struct Case {
    const char* what;
    QString typed;
    QString folder;
    QString name;
    bool openEnabled;
  };
  const Case cases[] = {
      {"empty box", "", root, "", false},
      {"bare name", "my.bxf", root, "my.bxf", true},
      {"relative folder and name", "sub/vol.bxf", root + "/sub", "vol.bxf", true},
      {"name that does not exist", "sub/new.bxf", root + "/sub", "new.bxf", false},
      // After those browses the dialog shows no name left from them.
      {"empty box again", "  ", root, "", false},
      {"folder", "sub", root + "/sub", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Seen seen = Browse(c.typed);
    EXPECT_EQ(seen.folder, c.folder);
    EXPECT_EQ(seen.name, c.name);
    EXPECT_EQ(seen.openEnabled, c.openEnabled);
  }
}

}  // namespace
