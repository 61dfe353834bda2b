// profile_window_driver VOLUME: the window of veilbox-keydata-swapper, driven as a person would
// drive it for a swap: the volume's path typed into its box, Modify clicked, the message box
// read and closed. It touches the volume through the window alone, so a trace of this process
// is a trace of the window's run. Prints each message shown; exits 0 after "Finished." alone.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdio>

#include "tests/ui/ModalWatcher.hpp"
#include "ui/Application.hpp"
#include "ui/Main_U.hpp"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: profile_window_driver VOLUME\n");
    return 2;
  }
  ui::SetUpApplication(app);
  TMain_F window;
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return 3;

  auto* volume = window.findChild<QLineEdit*>(QStringLiteral("edVolFilename"));
  auto* swap = window.findChild<QRadioButton*>(QStringLiteral("rbSwapKeyBlocks"));
  auto* modify = window.findChild<QPushButton*>(QStringLiteral("pbModify"));
  if (volume == nullptr || swap == nullptr || modify == nullptr) return 3;
  QTest::mouseClick(swap, Qt::LeftButton);
  volume->setFocus();
  QTest::keyClicks(volume, QString::fromLocal8Bit(argv[1]));

  testsupport::ModalWatcher watcher;
  const auto shown = watcher.Run([&] { QTest::mouseClick(modify, Qt::LeftButton); });
  for (const testsupport::ShownMessage& message : shown) {
    std::printf("shown: %s\n", message.text.toLocal8Bit().constData());
  }
  return shown.size() == 1 && shown[0].text == QStringLiteral("Finished.") ? 0 : 1;
}
