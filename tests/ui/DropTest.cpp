// Files dropped on the path boxes, as a file manager drags them: a local file's path goes in,
// anything else is refused and leaves the box alone.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "tests/ui/ModalWatcher.hpp"
#include "ui/Main_U.hpp"

namespace {

struct Dropped {
  bool enterAccepted;
  bool dropAccepted;
  QString text;  // the box's text afterwards
};

// Drags `data` over `box` and drops it there, as Qt delivers a drag from another program.
Dropped Drop(QLineEdit* box, QMimeData* data) {
  const QPoint at = box->rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &enter);
  QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &drop);
  return {enter.isAccepted(), drop.isAccepted(), box->text()};
}

QMimeData* Urls(const QList<QUrl>& urls) {
  auto* data = new QMimeData;
  data->setUrls(urls);  // a file manager sets the text to the URLs as well
  return data;
}

TEST(DropTest, LocalFileGoesInAnythingElseIsRefused) {
  TMain_F window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QString path = QStringLiteral("/home/user/vol umes/t\u00e9st #1.bxf");
  struct Case {
    const char* what;
    QMimeData* data;
    bool takes;
    QString path;
  };
  auto* plainText = new QMimeData;
  plainText->setText(QStringLiteral("/home/user/typed.bxf"));
  const Case cases[] = {
      {"file URL", Urls({QUrl::fromLocalFile(path)}), true, path},
      {"file URL naming localhost", Urls({QUrl("file://localhost/home/user/my.bxf")}), true,
       "/home/user/my.bxf"},
      {"percent-encoded file URL", Urls({QUrl("file:///home/user/my%20vol.bxf")}), true,
       "/home/user/my vol.bxf"},
      {"file on another host", Urls({QUrl("file://server/share/my.bxf")}), false, ""},
      {"web address", Urls({QUrl("https://example.invalid/my.bxf")}), false, ""},
      {"two files", Urls({QUrl::fromLocalFile("/a.bxf"), QUrl::fromLocalFile("/b.bxf")}), false,
       ""},
      {"plain text", plainText, false, ""},
  };
  for (const char* name : {"edVolFilename", "edRandomFilename"}) {
    auto* box = window.findChild<QLineEdit*>(name);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name) + ": " + c.what);
      box->setText(QStringLiteral("before"));
      const Dropped dropped = Drop(box, c.data);
      EXPECT_EQ(dropped.enterAccepted, c.takes);
      EXPECT_EQ(dropped.dropAccepted, c.takes);
      EXPECT_EQ(dropped.text, c.takes ? c.path : QStringLiteral("before")) << "replaced or kept";
    }
  }
  for (const Case& c : cases) delete c.data;
}

}  // namespace
