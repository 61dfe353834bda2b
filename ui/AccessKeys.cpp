/*
 * Hangs an event filter on a button, so that an unambiguous shortcut event focuses and clicks it
 * directly and never reaches the button's own handler.
 */
#include "AccessKeys.hpp"

#include <QAbstractButton>
#include <QEvent>
#include <QShortcutEvent>

namespace ui {
namespace {

class ImmediateAccessKey : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Shortcut) return false;
    if (static_cast<QShortcutEvent*>(event)->isAmbiguous()) return false;  // Qt cycles the focus
    auto* button = static_cast<QAbstractButton*>(watched);
    button->setFocus(Qt::ShortcutFocusReason);
    button->click();
    return true;
  }
};

}  // namespace

void ActAtOnceOnAccessKey(QAbstractButton* button) {
  // The button is also the filter's parent, so the filter is deleted with it.
  button->installEventFilter(new ImmediateAccessKey(button));
}

}  // namespace ui
