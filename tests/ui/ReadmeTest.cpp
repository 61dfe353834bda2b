// F1: README.TXT in a read-only viewer over the window, the one beside the program or the
// installed one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include "tests/support/TempDir.hpp"
#include "ui/Main_U.hpp"
#include "ui/ReadmeViewer.hpp"

namespace {

TEST(ReadmeTest, TheCopyBesideTheProgramOrElseTheInstalledOne) {
  // The build tree puts a link to the source tree's copy beside the program.
  EXPECT_EQ(ui::ReadmePath(QStringLiteral(TEST_BUILD_UI_DIR)),
            QStringLiteral(TEST_BUILD_UI_DIR "/README.TXT"));
  EXPECT_EQ(QFileInfo(QStringLiteral(TEST_BUILD_UI_DIR "/README.TXT")).canonicalFilePath(),
            QFileInfo(QStringLiteral(TEST_SOURCE_DIR "/README.TXT")).canonicalFilePath());
  EXPECT_EQ(ui::ReadmePath(QStringLiteral("/usr/bin")), QStringLiteral(TEST_INSTALLED_README));
  // Only a file counts: a folder of that name beside the program does not.
  const testsupport::TempDir folder;
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder.File("README.TXT"))));
  EXPECT_EQ(ui::ReadmePath(QString::fromStdString(folder.Path().string())),
            QStringLiteral(TEST_INSTALLED_README));
}

TEST(ReadmeTest, F1ShowsReadmeReadOnlyAndOnce) {
  QFile readme(QStringLiteral(TEST_SOURCE_DIR "/README.TXT"));
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const QString expected = QString::fromUtf8(readme.readAll());

  TMain_F window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_F1);
  QWidget* viewer = window.findChild<QWidget*>("ReadmeViewer");
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_FALSE(viewer->isModal()) << "the window stays usable beside it";
  auto* text = viewer->findChild<QPlainTextEdit*>("readmeText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->toPlainText(), expected);
  EXPECT_TRUE(text->isReadOnly());

  window.activateWindow();
  QTest::keyClick(&window, Qt::Key_F1);
  EXPECT_EQ(window.findChildren<QWidget*>("ReadmeViewer").size(), 1) << "the same viewer again";

  // Closing the window ends the program with the viewer still open.
  QTimer::singleShot(0, [&] { QTest::keyClick(&window, Qt::Key_Escape); });
  QTimer::singleShot(10000, [] { QApplication::exit(99); });
  EXPECT_EQ(QApplication::exec(), 0);
}

}  // namespace
