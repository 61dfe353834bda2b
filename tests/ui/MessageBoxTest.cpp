// The window's message box with the texts it must cope with, on the offscreen screen (800 by 600
// pixels, smaller than most).
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "tests/ui/ModalWatcher.hpp"
#include "ui/Application.hpp"
#include "ui/Main_U.hpp"

namespace {

using testsupport::ShownMessage;

ShownMessage Notify(TMain_F& window, const std::string& text, const std::string& reason = {}) {
  testsupport::ModalWatcher watcher;
  const auto shown = watcher.Run([&] { window.NotifyUser(text, reason); });
  EXPECT_EQ(shown.size(), 1u);
  return shown.empty() ? ShownMessage{} : shown.front();
}

class MessageBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ui::SetUpApplication(*qobject_cast<QApplication*>(qApp)); }

  TMain_F window;
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
};

TEST_F(MessageBoxTest, LongPathBreaksWithinTheScreenAndKeepsOkOnIt) {
  ASSERT_LE(screen.height(), 800) << "the test wants a small screen";
  // 4000 characters: folders of 200, and one name of 700 with no place to break.
  std::string path;
  while (path.size() < 3300) path += "/" + std::string(199, 'd');
  path += "/" + std::string(699, 'n');
  ASSERT_GE(path.size(), 4000u);
  const std::string text = "Unable to open volume file:\r\n" + path;

  const ShownMessage shown = Notify(window, text);
  EXPECT_EQ(shown.text.toStdString(), "Unable to open volume file:\n" + path);  // only the breaks
  EXPECT_TRUE(screen.contains(shown.frame)) << shown.frame.width() << "x" << shown.frame.height();
  EXPECT_TRUE(screen.contains(shown.okButton));
  EXPECT_FALSE(shown.hasIcon);
  EXPECT_EQ(shown.buttonCount, 1);
}

// As wide as the title needs where it is drawn centred between the title bar's buttons: Qt's own
// Wayland decoration draws it at 14 pixels and clips it 77 pixels short of the bar's right end,
// so it needs those 77 on both sides; other window managers draw it in the desktop's font, bold.
// (Under openbox, scripts/screenshot.sh measures it on the screen.)
TEST_F(MessageBoxTest, ShortMessageIsSmallButAsWideAsItsCaption) {
  const ShownMessage shown = Notify(window, "Finished.");
  EXPECT_EQ(shown.text, "Finished.");
  EXPECT_EQ(shown.title, "Veilbox Key Data Swapper");
  QFont decoration = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  decoration.setPixelSize(14);
  QFont bold = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  bold.setBold(true);
  for (const QFont& font : {decoration, bold}) {
    EXPECT_GE(shown.frame.width(), QFontMetrics(font).horizontalAdvance(shown.title) + 2 * 77)
        << QFontInfo(font).family().toStdString() << " " << QFontInfo(font).pixelSize() << "px";
  }
  EXPECT_LT(shown.frame.width(), screen.width() / 2);
  EXPECT_LT(shown.frame.height(), screen.height() / 3);
  EXPECT_FALSE(shown.hasIcon);

  // Lines as the message has them, and nothing taken for markup.
  const ShownMessage lines = Notify(window, "Unable to open volume file:\r\n/tmp/<b>x</b>.bxf");
  EXPECT_EQ(lines.text, "Unable to open volume file:\n/tmp/<b>x</b>.bxf");
}

// The OS's reason on a label of its own beneath the message, and the box over the window.
TEST_F(MessageBoxTest, ReasonStandsApartBeneathTheMessageAndTheBoxOpensOverTheWindow) {
  window.move(40, 30);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QRect textPlace, reasonPlace;
  testsupport::ModalWatcher watcher;
  watcher.Run([&] {
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<ui::MessageDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      textPlace = box->findChild<QWidget*>("messageText")->geometry();
      reasonPlace = box->findChild<QWidget*>("reasonText")->geometry();
    });
    window.NotifyUser("Unable to open volume file:\r\n/home/me/my.bxf", "Permission denied");
  });
  EXPECT_FALSE(textPlace.isEmpty());
  EXPECT_GT(reasonPlace.top(), textPlace.bottom()) << "beneath, not beside";

  const ShownMessage shown =
      Notify(window, "Unable to open volume file:\r\n/home/me/my.bxf", "Permission denied");
  EXPECT_EQ(shown.text, "Unable to open volume file:\n/home/me/my.bxf") << "the message alone";
  EXPECT_EQ(shown.reason, "Permission denied");
  EXPECT_EQ(shown.parent, &window);
  EXPECT_TRUE(window.frameGeometry().contains(shown.frame.center())) << "over the window";
  EXPECT_EQ(Notify(window, "Finished.").reason, "") << "no reason, no line for it";

  // A long path and a reason still fit the screen, OK included.
  const std::string path = "/" + std::string(3000, 'p');
  const ShownMessage longOne =
      Notify(window, "Unable to write volume file:\r\n" + path, "Input/output error");
  EXPECT_TRUE(screen.contains(longOne.frame));
  EXPECT_TRUE(screen.contains(longOne.okButton));
}

}  // namespace
