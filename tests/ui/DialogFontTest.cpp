// Every dialog the window opens speaks in the window's font, not the desktop's larger default:
// its message boxes, the question, Qt's own file dialogs and the README viewer.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "tests/keydata/ModifierFixture.hpp"
#include "tests/ui/ModalWatcher.hpp"
#include "ui/Application.hpp"
#include "ui/Main_U.hpp"

namespace {

// The font as drawn: family, size in pixels, weight.
std::string Drawn(const QFont& font) {
  const QFontInfo info(font);
  return info.family().toStdString() + " " + std::to_string(info.pixelSize()) + "px " +
         std::to_string(info.weight());
}

class DialogFontTest : public testsupport::ModifierTest {
 protected:
  static void SetUpTestSuite() { ui::SetUpApplication(*qobject_cast<QApplication*>(qApp)); }

  void SetUp() override {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    windowFont = Drawn(window.font());
    // The form's 8 points at 96 dpi; the desktop's default differs, or this test proves nothing.
    ASSERT_EQ(QFontInfo(window.font()).pixelSize(), 11);
    ASSERT_NE(Drawn(QApplication::font()), windowFont);
  }

  // The fonts of `dialog` and of each of its named parts, as drawn.
  static std::vector<std::string> FontsOf(const QWidget& dialog,
                                          const std::vector<const char*>& parts) {
    std::vector<std::string> fonts = {Drawn(dialog.font())};
    for (const char* part : parts) {
      const QWidget* widget = dialog.findChild<QWidget*>(QString::fromLatin1(part));
      fonts.push_back(widget != nullptr ? Drawn(widget->font()) : std::string("no ") + part);
    }
    return fonts;
  }

  std::vector<std::string> Expected(std::size_t parts) const {
    return std::vector<std::string>(parts + 1, windowFont);
  }

  TMain_F window;
  testsupport::ModalWatcher watcher;
  std::string windowFont;
};

TEST_F(DialogFontTest, MessageBoxAndQuestionUseTheWindowsFont) {
  std::vector<std::string> message;
  watcher.Run([&] {
    QTimer::singleShot(0, [&] {  // in the box's own event loop, before the watcher answers it
      if (auto* box = qobject_cast<ui::MessageDialog*>(QApplication::activeModalWidget())) {
        message = FontsOf(*box, {"messageText", "reasonText", "okButton"});
      }
    });
    window.NotifyUser("Unable to open volume file:\r\n/v.bxf", "Permission denied");
  });
  EXPECT_EQ(message, Expected(3));

  std::vector<std::string> question;
  window.findChild<QLineEdit*>("edVolFilename")->setText(QString::fromStdString(MakeVolume()));
  window.findChild<QRadioButton*>("rbPseudoRandomSecond")->setChecked(true);
  watcher.Run([&] { window.pbModifyClick(); }, {},
              [&](ui::MessageDialog& box) {
                question = FontsOf(box, {"messageText", "choice0", "choice1", "choice2"});
                return 2;  // Cancel
              });
  EXPECT_EQ(question, Expected(4));
}

TEST_F(DialogFontTest, QtsOwnFileDialogsUseTheWindowsFont) {
  const std::vector<const char*> parts = {"fileNameEdit", "fileTypeCombo", "buttonBox"};
  std::vector<std::string> open;
  watcher.Run([&] { window.pbBrowse1Click(); },
              [&](QFileDialog& dialog) { open = FontsOf(dialog, parts); });
  EXPECT_EQ(open, Expected(parts.size())) << "the open dialog";

  std::vector<std::string> save;
  window.findChild<QLineEdit*>("edVolFilename")->setText(QString::fromStdString(MakeVolume()));
  window.findChild<QRadioButton*>("rbPseudoRandomSecond")->setChecked(true);
  watcher.Run([&] { window.pbModifyClick(); },
              [&](QFileDialog& dialog) { save = FontsOf(dialog, parts); },
              [](ui::MessageDialog&) { return 0; });  // Back Up and Overwrite, then cancelled
  EXPECT_EQ(save, Expected(parts.size())) << "the backup's save dialog";
}

// The viewer's text stays fixed-width, for README.TXT's columns, at the window's size.
TEST_F(DialogFontTest, ReadmeViewerUsesTheWindowsFontAndItsSize) {
  QTest::keyClick(&window, Qt::Key_F1);
  auto* viewer = window.findChild<QDialog*>("ReadmeViewer");
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(FontsOf(*viewer, {"closeButton"}), Expected(1));
  const QFont text = viewer->findChild<QPlainTextEdit*>("readmeText")->font();
  EXPECT_TRUE(QFontInfo(text).fixedPitch()) << Drawn(text);
  EXPECT_EQ(QFontInfo(text).pixelSize(), 11);
  viewer->close();
}

}  // namespace
