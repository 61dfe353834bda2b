/*
 * Checks how a path is split into a file name and a starting folder, first as plain values under
 * Posix rules and then as applied to real Qt dialogs. The fixture makes a temporary folder with
 * one subfolder, and Resolve puts its path in place of @ in inputs and expectations alike, so that
 * existing and missing folders differ on disk. The dialog tests turn the native dialog off and
 * read the folder and selection back from Qt's own widget.
 */
#include "util/FileDialogPreset.hpp"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>

#include "tests/support/TempDir.hpp"

namespace {

using util::DialogPreset;
using util::DialogPresetFor;

struct PresetCase {
  const char* name;
  QString path;  // "@" stands for the temporary folder
  DialogPreset expected;
};

class FileDialogPresetTest : public ::testing::Test {
 protected:
  FileDialogPresetTest() : root(QString::fromStdString(dir.Path().string())) {
    QDir(root).mkdir("sub folder");
  }
  // Takes its text by value because replace edits in place. Each @ is replaced, so a case cannot
  // hold a literal one.
  QString Resolve(QString text) const { return text.replace('@', root); }

  // Must stay declared before root: members are initialised in declaration order, and root is
  // built from this folder's path.
  testsupport::TempDir dir;
  QString root;
};

TEST_F(FileDialogPresetTest, SlashDelimitedPaths) {
  // What exists on disk decides the split: "@/sub folder" is a folder, so it gives no file name,
  // while "@/missing/vol.bxf" is cut after its last slash.
  const PresetCase cases[] = {
      {"empty", "", {"", ""}},
      {"blanks only", "   \t ", {"", ""}},
      {"control characters around", "\t\n @/a.bxf\r\x01 ", {"a.bxf", "@/"}},
      {"existing folder", "@/sub folder", {"", "@/sub folder"}},
      {"existing folder with slash", " @/sub folder/ ", {"", "@/sub folder/"}},
      {"missing folder's file", "@/missing/vol.bxf", {"vol.bxf", "@/missing/"}},
      {"missing file in folder", "@/sub folder/new vol.bxf", {"new vol.bxf", "@/sub folder/"}},
      {"bare name", "volume.bxf", {"volume.bxf", ""}},
      {"blanks inside kept", "  my dir/my vol.bxf  ", {"my vol.bxf", "my dir/"}},
      {"root", "/", {"", "/"}},
      {"backslash is a name character", "a\\b.bxf", {"a\\b.bxf", ""}},
  };
  for (const PresetCase& c : cases) {
    const DialogPreset expected{Resolve(c.expected.fileName), Resolve(c.expected.initialDir)};
    EXPECT_EQ(DialogPresetFor(Resolve(c.path), platform::PathStyle::Posix), expected) << c.name;
  }
}

TEST_F(FileDialogPresetTest, PresetsARealFileDialog) {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  util::PresetFileDialog(&dialog, Resolve(" @/sub folder/vol.bxf "));
  EXPECT_EQ(dialog.directory().absolutePath(), Resolve("@/sub folder"));
  EXPECT_EQ(dialog.selectedFiles(), QStringList{Resolve("@/sub folder/vol.bxf")});

  util::PresetFileDialog(&dialog, Resolve("@/sub folder"));
  EXPECT_EQ(dialog.directory().absolutePath(), Resolve("@/sub folder"));
}

TEST_F(FileDialogPresetTest, EmptyAndRelativeFoldersAreTakenFromTheCurrentFolder) {
  const QString previous = QDir::currentPath();
  // The current folder belongs to the whole process, so the last line puts it back. The checks
  // between use EXPECT, which lets a mismatch still reach that line.
  ASSERT_TRUE(QDir::setCurrent(root));
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  util::PresetFileDialog(&dialog, "vol.bxf");
  const QString here = QDir::currentPath();  // the temporary folder, its links resolved
  EXPECT_EQ(dialog.directory().absolutePath(), here);
  EXPECT_EQ(dialog.selectedFiles(), QStringList{here + "/vol.bxf"});

  util::PresetFileDialog(&dialog, "sub folder/new.bxf");
  EXPECT_EQ(dialog.directory().absolutePath(), here + "/sub folder");
  EXPECT_EQ(dialog.selectedFiles(), QStringList{here + "/sub folder/new.bxf"});
  ASSERT_TRUE(QDir::setCurrent(previous));
}

TEST_F(FileDialogPresetTest, PresetsOnlyTheFileDialogItIsGiven) {
  // A window holding a file dialog is not one: the dialog inside keeps its folder.
  QDialog window;
  QFileDialog inside(&window);
  inside.setOption(QFileDialog::DontUseNativeDialog);
  // A known start other than the preset's folder, so a preset that reached the inner dialog would
  // show.
  inside.setDirectory(root);
  util::PresetFileDialog(&window, Resolve("@/sub folder/vol.bxf"));
  EXPECT_EQ(inside.directory().absolutePath(), root);
  EXPECT_NE(inside.selectedFiles(), QStringList{Resolve("@/sub folder/vol.bxf")});

  // Dialogs of another kind, and none: a cast that took them for file dialogs would be caught
  // by the sanitizers' type checks.
  QColorDialog colors;
  util::PresetFileDialog(&colors, Resolve("@/vol.bxf"));
  util::PresetFileDialog(nullptr, "x");
}

}  // namespace
