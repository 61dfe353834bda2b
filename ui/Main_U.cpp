#include "ui/Main_U.hpp"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QRadioButton>
#include <QShortcut>

#include "AccessKeys.hpp"
#include "LayoutScale.hpp"
#include "ModifyPrompts.hpp"
#include "PathDrop.hpp"
#include "keydata/ModifyFlow.hpp"
#include "keydata/Texts.hpp"
#include "ui/MessageDialog.hpp"
#include "ui/ReadmeViewer.hpp"
#include "ui/WarningColour.hpp"
#include "ui_Main_U.h"
#include "util/FileFilters.hpp"
#include "util/GeneralUtils.hpp"
#include "util/VersionText.hpp"

namespace {

QStringList FileFilters() {
  QStringList filters;
  for (const std::string& name : util::QtNameFilters(util::kOpenFilters)) {
    filters << QString::fromStdString(name);
  }
  return filters;
}
const QStringList kFileFilters = FileFilters();
using util::kDataFileFilter;
using util::kVolumeFilter;

// The form was drawn for an 8-point sans serif at 96 dpi; where that font is missing, fonts of
// the same metrics come first.
QFont FormFont() {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                    QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

std::string ToNativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString TextOf(keydata::TextId id) { return QString::fromStdString(keydata::Text(id)); }

// The action buttons, in the form's order, which is the core's table's (keydata::kActions).
QList<QRadioButton*> ActionButtons(const QWidget* group) {
  return group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

}  // namespace

TMain_F::TMain_F(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TMain_F>()) {
  setFont(FormFont());
  ui->setupUi(this);
  // The form's words are the core's, as the Windows window's are.
  ui->Label3->setText(TextOf(keydata::TextId::FormWarning));
  ui->Label1->setText(TextOf(keydata::TextId::VolumeLabel));
  ui->rbRandomOptions->setTitle(TextOf(keydata::TextId::ActionsGroup));
  ui->Label2->setText(TextOf(keydata::TextId::DataFileLabel));
  ui->pbBrowse1->setText(TextOf(keydata::TextId::BrowseCaption));
  ui->pbBrowse2->setText(TextOf(keydata::TextId::BrowseCaption));
  ui->pbModify->setText(TextOf(keydata::TextId::ModifyCaption));
  ui->pbClose->setText(TextOf(keydata::TextId::CloseCaption));
  const QList<QRadioButton*> actions = ActionButtons(ui->rbRandomOptions);
  Q_ASSERT(static_cast<std::size_t>(actions.size()) == keydata::kActionCount);
  for (std::size_t i = 0; i < keydata::kActionCount; ++i) {
    actions[static_cast<int>(i)]->setText(
        QString::fromStdString(keydata::MarkedCaption(keydata::kActions[i])));
  }
  formReady_ = true;
  ColourWarning();

  // The room each caption has in the form's own pixels: a label reaches to 4 pixels short of
  // the control beside or below it; any other control's caption stays inside the control.
  std::vector<ui::CaptionRoom> captions = {
      {ui->Label3, {8, 8, 375, 48}},
      {ui->Label1, {8, 60, 108, 21}},
      {ui->Label2, {36, 88, 72, 21}},
      {ui->lblVersion, {12, 244, 215, 21}},
      {ui->pbBrowse1, ui->pbBrowse1->geometry()},
      {ui->pbBrowse2, ui->pbBrowse2->geometry()},
      {ui->pbModify, ui->pbModify->geometry()},
      {ui->pbClose, ui->pbClose->geometry()},
      {ui->rbRandomOptions, ui->rbRandomOptions->geometry()},
  };
  for (QRadioButton* action : actions) captions.push_back({action, action->geometry()});
  FormCreate();  // before measuring: it sets the version label's text
  layoutScale_ = ui::RequiredScale(captions);
  ui::ApplyScale(this, size(), layoutScale_);

  // What each control does, for screen readers; a control with a caption is named by it (the
  // path boxes by their labels).
  ui->pbBrowse1->setAccessibleName(TextOf(keydata::TextId::BrowseForVolume));
  ui->pbBrowse2->setAccessibleName(TextOf(keydata::TextId::BrowseForDataFile));
  ui->lblVersion->setAccessibleName(QString::fromStdString(keydata::Format(
      keydata::TextId::VersionAccessibleName, {ui->lblVersion->text().toStdString()})));

  // Modify must run the action the window shows, however fast the keys come.
  for (QRadioButton* action : actions) ui::ActAtOnceOnAccessKey(action);
  ui::ActAtOnceOnAccessKey(ui->pbModify);
  ui::AcceptDroppedFiles(ui->edVolFilename);
  ui::AcceptDroppedFiles(ui->edRandomFilename);

  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { ui::ShowReadme(this); });

  connect(ui->pbBrowse1, &QPushButton::clicked, this, &TMain_F::pbBrowse1Click);
  connect(ui->pbBrowse2, &QPushButton::clicked, this, &TMain_F::pbBrowse2Click);
  connect(ui->pbModify, &QPushButton::clicked, this, &TMain_F::pbModifyClick);
  connect(ui->pbClose, &QPushButton::clicked, this, &TMain_F::pbCloseClick);
}

TMain_F::~TMain_F() = default;

void TMain_F::ColourWarning() {
  QPalette warningPalette = ui->Label3->palette();
  warningPalette.setColor(QPalette::WindowText,
                          ui::WarningRed(palette().color(QPalette::Active, QPalette::Window)));
  ui->Label3->setPalette(warningPalette);
}

void TMain_F::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange && formReady_) ColourWarning();
  QDialog::changeEvent(event);
}

void TMain_F::SetVolumeFilename(const QString& path) { ui->edVolFilename->setText(path); }

void TMain_F::FormCreate() {
  // Without a readable version block the label says so rather than show numbers it lacks.
  const std::optional<util::VersionNumbers> version = util::GetFileVersionNumbers("");
  ui->lblVersion->setText(QString::fromStdString(util::VersionLabel(version)));
}

// A fresh dialog for every browse, since every browse sets its filter, folder and name anew: a
// reused QFileDialog shows the name of the last browse where the box is now empty, and keeps
// Open disabled for a preselected file. Never at start-up: building a file dialog costs more
// than the rest of the window's start-up.
QFileDialog* TMain_F::NewOpenDialog() {
  delete OpenDialog1;
  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setAttribute(Qt::WA_WindowPropagation);  // Qt's own dialog in the window's font
  OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setNameFilters(kFileFilters);
  return OpenDialog1;
}

void TMain_F::BrowseInto(QLineEdit* box, int filterIndex) {
  QFileDialog* const dialog = NewOpenDialog();
  dialog->selectNameFilter(kFileFilters.at(filterIndex - 1));
  util::PresetFileDialog(dialog, box->text());
  if (dialog->exec() != QDialog::Accepted) return;
  const QStringList chosen = dialog->selectedFiles();
  if (!chosen.isEmpty()) box->setText(chosen.first());
}

void TMain_F::pbBrowse1Click() { BrowseInto(ui->edVolFilename, kVolumeFilter); }

void TMain_F::pbBrowse2Click() { BrowseInto(ui->edRandomFilename, kDataFileFilter); }

void TMain_F::pbCloseClick() { QDialog::reject(); }

void TMain_F::reject() { pbCloseClick(); }

void TMain_F::pbModifyClick() {
  keydata::KeyBlockAction action = keydata::kActions[0].id;
  const QList<QRadioButton*> actions = ActionButtons(ui->rbRandomOptions);
  for (std::size_t i = 0; i < keydata::kActionCount; ++i) {
    if (actions[static_cast<int>(i)]->isChecked()) action = keydata::kActions[i].id;
  }
  keydata::ModifyPrompts prompts = ui::WindowPrompts(this);
  // That an interrupted run was completed first, in a box before this run goes on.
  prompts.notify = [this](const std::string& text) { NotifyUser(text, {}); };
  // Both paths exactly as typed.
  keydata::PerformModify(ToNativePath(ui->edVolFilename->text()), action,
                         ToNativePath(ui->edRandomFilename->text()), prompts);
}

void TMain_F::NotifyUser(const std::string& text, const std::string& reason) {
  QString shown = QFile::decodeName(QByteArray::fromStdString(text));
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  ui::MessageDialog box(QApplication::applicationDisplayName(), shown,
                        QString::fromLocal8Bit(QByteArray::fromStdString(reason)), this);
  box.Ask();
}
