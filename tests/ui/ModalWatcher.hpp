// Catches the real modal dialogs a window opens: while a trigger runs, polls for the active modal
// widget; records each message box and question and closes it with a button; hands each file
// dialog to a handler that reads and closes it.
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

// A path without controls of its own as the boxes show it: between U+2068 FIRST STRONG ISOLATE
// and U+2069 POP DIRECTIONAL ISOLATE.
inline QString Isolated(const QString& path) { return QChar(0x2068) + path + QChar(0x2069); }

struct ShownMessage {
  QString title;
  QString text;
  QString reason;  // the OS's reason, beneath the text; empty when none is shown
  bool hasIcon;    // a picture anywhere in the box, on its buttons too
  int buttonCount;
  QStringList buttons;    // captions, left to right
  QString defaultButton;  // the one Enter presses
  QRect frame;            // the box on the screen
  QRect okButton;         // the safest button, in screen coordinates
  QWidget* parent;
};

// What a message box shows, read from its widgets.
inline ShownMessage Read(ui::MessageDialog& box) {
  bool hasIcon = false;
  for (const QLabel* label : box.findChildren<QLabel*>()) {
    hasIcon = hasIcon || !label->pixmap().isNull();
  }
  const QList<QAbstractButton*> all = box.findChildren<QAbstractButton*>();
  for (const QAbstractButton* button : all) hasIcon = hasIcon || !button->icon().isNull();
  QStringList captions;
  QString defaultButton;
  for (const QPushButton* button : box.buttons()) {
    captions << button->text();
    if (button->isDefault()) defaultButton = button->text();
  }
  QPushButton* ok = box.safestButton();
  return {box.windowTitle(),
          box.text(),
          box.reason(),
          hasIcon,
          static_cast<int>(all.size()),
          captions,
          defaultButton,
          box.frameGeometry(),
          QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()),
          box.parentWidget()};
}

class ModalWatcher {
 public:
  using FileDialogHandler = std::function<void(QFileDialog&)>;
  // The index of the button to press in a question, or -1 when the handler answered it itself
  // (with a key); a question without a handler is answered with its safest button.
  using QuestionHandler = std::function<int(ui::MessageDialog&)>;

  // Runs `trigger`, which returns once every modal it opened is closed.
  std::vector<ShownMessage> Run(const std::function<void()>& trigger,
                                FileDialogHandler onFileDialog = {},
                                QuestionHandler onQuestion = {}) {
    std::vector<ShownMessage> shown;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    bool handling = false;  // a handler that waits runs the event loop, and with it this poll
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (handling) return;
      handling = true;
      HandleModal(shown, clock, onFileDialog, onQuestion);
      handling = false;
    });
    poll.start(5);
    trigger();
    return shown;
  }

 private:
  static void HandleModal(std::vector<ShownMessage>& shown, const QElapsedTimer& clock,
                          const FileDialogHandler& onFileDialog,
                          const QuestionHandler& onQuestion) {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<ui::MessageDialog*>(modal); box && box->isVisible()) {
      shown.push_back(Read(*box));
      QPushButton* answer = box->safestButton();
      if (box->buttons().size() > 1 && onQuestion) {
        const int index = onQuestion(*box);
        answer = index < 0 ? nullptr : box->buttons().at(static_cast<std::size_t>(index));
      }
      if (answer != nullptr) answer->click();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && dialog->isVisible()) {
      if (onFileDialog) onFileDialog(*dialog);
      if (dialog->isVisible()) dialog->reject();
    } else if (modal != nullptr && clock.elapsed() > 10000) {
      modal->close();  // an unexpected modal must not hang the test
    }
  }
};

}  // namespace testsupport
