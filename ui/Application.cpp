#include "ui/Application.hpp"

#include <QApplication>
#include <QIcon>

namespace ui {

void SetUpApplication(QApplication& app) {
  app.setApplicationName(QStringLiteral(VEILBOX_WINDOW_PROGRAM));
  app.setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));
  app.setDesktopFileName(QStringLiteral(VEILBOX_APP_ID));
  app.setWindowIcon(ProgramIcon());
}

QIcon ProgramIcon() {
  // Rendered from the SVG at build time and built into the program, so the window has its icon
  // where Qt's SVG image plugin is missing.
  QIcon icon;
  for (const int size : {VEILBOX_ICON_SIZES}) {
    icon.addFile(QStringLiteral(":/icons/%1x%1/" VEILBOX_APP_ID ".png").arg(size),
                 QSize(size, size));
  }
  return icon;
}

}  // namespace ui
