// The window's message box with the texts it must cope with, on the offscreen screen (800 by 600
// pixels, smaller than most).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "tests/ui/ModalWatcher.hpp"
#include "ui/Application.hpp"
#include "ui/Main_U.hpp"

namespace {

using testsupport::ShownMessage;

ShownMessage Notify(TMain_F& window, const std::string& text) {
  testsupport::ModalWatcher watcher;
  const auto shown = watcher.Run([&] { window.NotifyUser(text); });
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

TEST_F(MessageBoxTest, ShortMessageIsSmallButAsWideAsItsCaption) {
  const ShownMessage shown = Notify(window, "Finished.");
  EXPECT_EQ(shown.text, "Finished.");
  EXPECT_EQ(shown.title, "Veilbox Key Data Swapper");
  QFont bold = window.font();
  bold.setBold(true);
  EXPECT_GE(shown.frame.width(), QFontMetrics(bold).horizontalAdvance(shown.title));
  EXPECT_LT(shown.frame.width(), screen.width() / 2);
  EXPECT_LT(shown.frame.height(), screen.height() / 3);
  EXPECT_FALSE(shown.hasIcon);

  // Lines as the message has them, and nothing taken for markup.
  const ShownMessage lines = Notify(window, "Unable to open volume file:\r\n/tmp/<b>x</b>.bxf");
  EXPECT_EQ(lines.text, "Unable to open volume file:\n/tmp/<b>x</b>.bxf");
}

}  // namespace
