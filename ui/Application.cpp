#include "ui/Application.hpp"

#include <QApplication>
#include <QIcon>

namespace ui {

void SetUpApplication(QApplication& app) {
  app.setApplicationName(QStringLiteral("veilbox-keydata-swapper"));
  app.setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));
  app.setDesktopFileName(QStringLiteral(VEILBOX_APP_ID));
  app.setWindowIcon(QIcon::fromTheme(QStringLiteral(VEILBOX_APP_ID)));
}

}  // namespace ui
