#include "TitleBar.hpp"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <algorithm>

namespace ui {
namespace {

// Qt's own Wayland decoration, used where the compositor draws none, draws the title at 14
// pixels in the desktop's font, centred over the whole bar, and clips it 77 pixels short of the
// bar's right end (three 18-pixel buttons, their spacing and margin) and 35 short of its left:
// a centred title needs the wider margin on both sides.
constexpr int kDecorationTitlePixels = 14;
constexpr int kCentredTitleMargins = 2 * 77;

}  // namespace

int TitleBarWidth(const QString& title) {
  // Window managers draw titles in the desktop's font or a smaller one, mostly bold: GNOME and
  // KDE in bold at the same size, Xfce and openbox smaller.
  QFont bold = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  bold.setBold(true);
  QFont decoration = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  decoration.setPixelSize(kDecorationTitlePixels);
  const int text = std::max(QFontMetrics(bold).horizontalAdvance(title),
                            QFontMetrics(decoration).horizontalAdvance(title));
  return text + kCentredTitleMargins;
}

}  // namespace ui
