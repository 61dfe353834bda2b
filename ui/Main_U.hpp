// The program's one window: the volume path, the action, the data file, and the Modify button.
#pragma once

#include <QDialog>
#include <string>

#include "ui_Main_U.h"

class QFileDialog;
class QLineEdit;

class TMain_F : public QDialog {
  Q_OBJECT

 public:
  explicit TMain_F(QWidget* parent = nullptr);

  // The factor by which the form's layout was enlarged so that every caption fits its font.
  double LayoutScale() const { return layoutScale_; }

  void FormCreate();
  void pbBrowse1Click();
  void pbBrowse2Click();
  void pbCloseClick();
  void pbModifyClick();

  // Shows `text` in a modal box captioned with the application's title; a CR LF is a line break.
  void NotifyUser(const std::string& text);

 protected:
  // Escape and the window's close box end the program as the Close button does.
  void reject() override;

 private:
  void BrowseInto(QLineEdit* box, int filterIndex);
  QFileDialog* NewOpenDialog();

  Ui::TMain_F ui;
  QFileDialog* OpenDialog1 = nullptr;
  double layoutScale_ = 1.0;
};
