#include "ui/Application.hpp"

#include <QApplication>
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
  // where Qt's SVG image plugin is missing; as pixels (cmake/IconPixels.cpp), copied rather than
  // decoded, for the start-up's sake.
  QIcon icon;
  for (const int size : {VEILBOX_ICON_SIZES}) {
    const QResource pixels(QStringLiteral(":/icons/pixels/%1").arg(size));
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    if (pixels.compressionAlgorithm() != QResource::NoCompression ||
        pixels.size() != static_cast<qint64>(image.sizeInBytes())) {
      continue;  // a build that did not make them so: no icon of that size rather than noise
    }
    std::memcpy(image.bits(), pixels.data(), static_cast<std::size_t>(image.sizeInBytes()));
    icon.addPixmap(QPixmap::fromImage(std::move(image)));
  }
  return icon;
}

}  // namespace ui
