#include "LayoutScale.hpp"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QWidget>
#include <cmath>

namespace ui {
namespace {

// The caption as drawn: the access-key ampersand is not shown, a doubled one is one ampersand.
QString ShownText(QString text) {
  text.replace(QLatin1String("&&"), QString(QChar(0x1)));
  text.remove(QLatin1Char('&'));
  text.replace(QChar(0x1), QLatin1Char('&'));
  return text;
}

int Scaled(int value, double k) { return static_cast<int>(std::lround(value * k)); }

QRect Scaled(const QRect& rect, double k) {
  return {Scaled(rect.x(), k), Scaled(rect.y(), k), Scaled(rect.width(), k),
          Scaled(rect.height(), k)};
}

// The size a caption needs at width `width` (word-wrapped labels grow in height only).
QSize CaptionSize(const QWidget* widget, int width) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    if (label->wordWrap()) return {width, label->heightForWidth(width)};
    return label->sizeHint();
  }
  const QFontMetrics metrics = widget->fontMetrics();
  if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
    // The style's own hint has a minimum width that has nothing to do with the text; what must
    // fit is the text inside the button's frame.
    const int frame =
        2 * widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
    return {metrics.horizontalAdvance(ShownText(button->text())) + frame + 2,
            metrics.height() + frame};
  }
  if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
    // The title sits in the frame's top edge, indented on both sides.
    return {metrics.horizontalAdvance(ShownText(box->title())) + 16, metrics.height()};
  }
  return widget->sizeHint();  // radio buttons: indicator, spacing and text
}

bool Fits(const CaptionRoom& caption, double k) {
  const QRect room = Scaled(caption.room, k);
  const QSize needed = CaptionSize(caption.widget, room.width());
  return needed.width() <= room.width() && needed.height() <= room.height();
}

}  // namespace

double RequiredScale(const std::vector<CaptionRoom>& captions) {
  constexpr double kStep = 1.0 / 64;
  constexpr double kLargest = 4.0;  // beyond this the font, not the layout, is at fault
  // A caption that fits at k fits at any larger k (its room only grows, and a wrapped label needs
  // no more lines when wider), so the least k for all is the largest of each one's least. Each is
  // tried from the largest found so far: a wrapped label, laid out anew for every width, is
  // measured a few times at start-up rather than at every step for every caption.
  double k = 1.0;
  for (const CaptionRoom& caption : captions) {
    while (k < kLargest && !Fits(caption, k)) k += kStep;
  }
  return k;
}

void ApplyScale(QWidget* form, QSize designSize, double k) {
  for (QWidget* child : form->findChildren<QWidget*>()) {
    // Only the form's own controls: not other windows (dialogs), not the parts Qt builds inside
    // a control.
    if (child->isWindow() || child->objectName().isEmpty() ||
        child->objectName().startsWith(QLatin1String("qt_"))) {
      continue;
    }
    const QRect place = Scaled(child->geometry(), k);
    const auto* label = qobject_cast<QLabel*>(child);
    if (label == nullptr) {
      child->setGeometry(place);
    } else if (label->wordWrap()) {
      child->setGeometry(place.x(), place.y(), place.width(), label->heightForWidth(place.width()));
    } else {
      // A label takes the size of its text, centred on the line it was placed on.
      const QSize size = label->sizeHint();
      child->setGeometry(place.x(), place.y() + (place.height() - size.height()) / 2, size.width(),
                         size.height());
    }
  }
  form->setFixedSize(Scaled(designSize.width(), k), Scaled(designSize.height(), k));
}

}  // namespace ui
