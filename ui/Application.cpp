#include "ui/Application.hpp"

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <cstring>
#include <utility>

namespace ui {

void SetUpApplication(QApplication& app) {
  app.setApplicationName(QStringLiteral(VEILBOX_WINDOW_PROGRAM));
  app.setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));
  app.setDesktopFileName(QStringLiteral(VEILBOX_APP_ID));
  app.setWindowIcon(ProgramIcon());
}

QIcon ProgramIcon() {
  // Rendered from the SVG at build time and built into the program, so the window has its icon
  // where Qt's SVG image plugin is missing; as pixels (cmake/IconPixels.cpp), unpacked and
  // copied rather than decoded from PNG, for the start-up's sake.
  QIcon icon;
  for (const int size : {VEILBOX_ICON_SIZES}) {
    const QByteArray pixels =
        QResource(QStringLiteral(":/icons/pixels/%1").arg(size)).uncompressedData();
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    if (pixels.size() != image.sizeInBytes()) continue;  // a build that made them otherwise
    std::memcpy(image.bits(), pixels.constData(), static_cast<std::size_t>(pixels.size()));
    icon.addPixmap(QPixmap::fromImage(std::move(image)));
  }
  return icon;
}

}  // namespace ui
