// The program's one window: the volume path, the action, the data file, and the Modify button.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QFileDialog;
class QLineEdit;

namespace Ui {
class TMain_F;
}

class TMain_F : public QDialog {
  Q_OBJECT

 public:
  explicit TMain_F(QWidget* parent = nullptr);
  ~TMain_F() override;

  // The factor by which the form's layout was enlarged so that every caption fits its font.
  double LayoutScale() const { return layoutScale_; }

  // Puts `path` in the volume box, as if typed; nothing runs until Modify is pressed.
  void SetVolumeFilename(const QString& path);

  void FormCreate();
  void pbBrowse1Click();
  void pbBrowse2Click();
  void pbCloseClick();
  void pbModifyClick();

  // Shows `text` in a modal box over the window, captioned with the application's title; a CR LF
  // is a line break. A `reason` not empty is shown beneath the text, apart from it.
  void NotifyUser(const std::string& text, const std::string& reason = {});

 protected:
  // Escape and the window's close box end the program as the Close button does.
  void reject() override;
  // A new palette (a light or dark desktop) gets the warning a red readable on it.
  void changeEvent(QEvent* event) override;

 private:
  void BrowseInto(QLineEdit* box, int filterIndex);
  QFileDialog* NewOpenDialog();
  void ColourWarning();

  std::unique_ptr<Ui::TMain_F> ui;
  QFileDialog* OpenDialog1 = nullptr;
  double layoutScale_ = 1.0;
  bool formReady_ = false;  // the form's controls exist
};
