#include "util/FileDialogPreset.hpp"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>

#include "tests/support/TempDir.hpp"

namespace {

using util::DialogPreset;
using util::DialogPresetFor;
using util::PathDelimiters;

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
  QString Resolve(QString text) const { return text.replace('@', root); }

  testsupport::TempDir dir;
  QString root;
};

TEST_F(FileDialogPresetTest, SlashDelimitedPaths) {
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
    EXPECT_EQ(DialogPresetFor(Resolve(c.path), PathDelimiters::Slash), expected) << c.name;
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

TEST_F(FileDialogPresetTest, LeavesOtherObjectsAlone) {
  QColorDialog colors;
  colors.setObjectName("colors");
  util::PresetFileDialog(&colors, Resolve("@/vol.bxf"));
  EXPECT_EQ(colors.objectName(), "colors");
  QObject plain;
  util::PresetFileDialog(&plain, "x");
  util::PresetFileDialog(nullptr, "x");  // no crash
}

}  // namespace
