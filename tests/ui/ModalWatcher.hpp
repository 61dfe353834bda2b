// Catches the real modal dialogs a window opens: while a trigger runs, polls for the active modal
// widget; records each message box and closes it with its button; hands each file dialog to a
// handler that reads and closes it.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <ostream>
#include <vector>

#include "ui/MessageDialog.hpp"

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace testsupport {

struct ShownMessage {
  QString title;
  QString text;
  bool hasIcon;  // a picture anywhere in the box, on its buttons too
  int buttonCount;
  QRect frame;     // the box on the screen
  QRect okButton;  // in screen coordinates
};

// What a message box shows, read from its widgets.
inline ShownMessage Read(ui::MessageDialog& box) {
  bool hasIcon = false;
  for (const QLabel* label : box.findChildren<QLabel*>()) {
    hasIcon = hasIcon || !label->pixmap().isNull();
  }
  const QList<QAbstractButton*> buttons = box.findChildren<QAbstractButton*>();
  for (const QAbstractButton* button : buttons) hasIcon = hasIcon || !button->icon().isNull();
  QPushButton* ok = box.okButton();
  return {box.windowTitle(),
          box.text(),
          hasIcon,
          static_cast<int>(buttons.size()),
          box.frameGeometry(),
          QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())};
}

class ModalWatcher {
 public:
  using FileDialogHandler = std::function<void(QFileDialog&)>;

  // Runs `trigger`, which returns once every modal it opened is closed.
  std::vector<ShownMessage> Run(const std::function<void()>& trigger,
                                FileDialogHandler onFileDialog = {}) {
    std::vector<ShownMessage> shown;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<ui::MessageDialog*>(modal); box && box->isVisible()) {
        shown.push_back(Read(*box));
        box->okButton()->click();
      } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && dialog->isVisible()) {
        if (onFileDialog) onFileDialog(*dialog);
        if (dialog->isVisible()) dialog->reject();
      } else if (modal != nullptr && clock.elapsed() > 10000) {
        modal->close();  // an unexpected modal must not hang the test
      }
    });
    poll.start(5);
    trigger();
    return shown;
  }
};

}  // namespace testsupport
