// Build tool: turns a PNG into its pixels, premultiplied ARGB32 as QImage holds them, so that
// the window's start-up copies its icons rather than decode them (and loads no image plugin).
// Usage: icon_pixels INPUT.png OUTPUT SIZE
#include <QFile>
#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: icon_pixels INPUT.png OUTPUT SIZE\n");
    return 2;
  }
  const int size = std::atoi(argv[3]);
  const QImage image = QImage(QString::fromLocal8Bit(argv[1]), "png")
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (image.isNull() || image.width() != size || image.height() != size) {
    std::fprintf(stderr, "icon_pixels: %s is not a %dx%d PNG\n", argv[1], size, size);
    return 1;
  }
  QFile out(QString::fromLocal8Bit(argv[2]));
  const auto bytes = static_cast<qint64>(image.sizeInBytes());
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      out.write(reinterpret_cast<const char*>(image.constBits()), bytes) != bytes || !out.flush()) {
    std::fprintf(stderr, "icon_pixels: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
