// The program's message box and its question: the text exactly as given, as plain text, with
// no icon, modal, captioned with the application's title; a message has one OK button and may
// show the OS's reason beneath its text, on a line of its own; a question has its buttons in the
// order given, the safest of them the default and the answer to Escape and the close box.
//
// Promises: the box never grows beyond the screen's available area; a line too long for it
// breaks within the box's width, anywhere inside a run without spaces (a path), and scrolls
// rather than push the buttons off the screen; the box is at least as wide as its caption
// needs, so a window manager can show the title in full. Given a parent, it opens over it in
// the parent's font.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QLabel;
class QPushButton;
class QTextEdit;

namespace ui {

class MessageDialog : public QDialog {
  Q_OBJECT

 public:
  // A message; `reason` is shown beneath the text when it is not empty.
  MessageDialog(const QString& title, const QString& text, const QString& reason = {},
                QWidget* parent = nullptr);
  // A question; `choices` are the buttons' captions, left to right; `safest` indexes the one
  // Enter presses at first and Escape answers.
  MessageDialog(const QString& title, const QString& text, const QStringList& choices, int safest,
                QWidget* parent = nullptr);

  // Shows the box modally; the index of the button pressed (the safest one for Escape).
  int Ask();

  QString text() const;
  QString reason() const;  // empty when none is shown
  const std::vector<QPushButton*>& buttons() const { return buttons_; }
  // OK in a message; the safest choice in a question.
  QPushButton* safestButton() const { return buttons_.at(static_cast<std::size_t>(safest_)); }

 protected:
  void reject() override;

 private:
  void Build(const QString& title, const QString& text, const QString& reason,
             const QStringList& choices);
  void FitToScreen();

  QTextEdit* body_ = nullptr;
  QLabel* reason_ = nullptr;  // only when there is a reason
  std::vector<QPushButton*> buttons_;
  int safest_ = 0;
};

}  // namespace ui
