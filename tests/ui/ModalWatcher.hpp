// Catches the real modal dialogs a window opens: while a trigger runs, polls for the active modal
// widget; records each message box and closes it with its button; hands each file dialog to a
// handler that reads and closes it.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <ostream>
#include <vector>

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace testsupport {

struct ShownMessage {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  int buttonCount;
  Qt::TextFormat format;
};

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
      if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
        shown.push_back({box->windowTitle(), box->text(), box->icon(),
                         static_cast<int>(box->buttons().size()), box->textFormat()});
        box->buttons().first()->click();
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
