// The program's message box: the text exactly as given, as plain text, with one OK button and no
// icon, modal, captioned with the application's title.
//
// Promises: the box never grows beyond the screen's available area; a line too long for it
// breaks within the box's width, anywhere inside a run without spaces (a path), and scrolls
// rather than push the OK button off the screen; the box is at least as wide as its caption
// needs, so a window manager can show the title in full.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTextEdit;

namespace ui {

class MessageDialog : public QDialog {
  Q_OBJECT

 public:
  MessageDialog(const QString& title, const QString& text, QWidget* parent = nullptr);

  QString text() const;
  QPushButton* okButton() const { return ok_; }

 private:
  void FitToScreen();

  QTextEdit* body_;
  QPushButton* ok_;
};

}  // namespace ui
