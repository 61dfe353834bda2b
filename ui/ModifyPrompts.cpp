#include "ModifyPrompts.hpp"

#include <QApplication>
#include <QFile>
#include <QFileDialog>

#include "keydata/FrontEndTexts.hpp"
#include "keydata/Texts.hpp"
#include "ui/MessageDialog.hpp"
#include "util/FileDialogPreset.hpp"
#include "util/FileFilters.hpp"
#include "util/IsolatedPath.hpp"

namespace ui {
namespace {

QString FromNative(const std::string& text) {
  return QFile::decodeName(QByteArray::fromStdString(text));
}

// The OS's reasons come in the locale's encoding.
QString FromLocale(const std::string& text) {
  return QString::fromLocal8Bit(QByteArray::fromStdString(text));
}

void Show(QWidget* window, const QString& text, const QString& reason) {
  MessageDialog box(QApplication::applicationDisplayName(), text, reason, window);
  box.Ask();
}

QString TextOf(keydata::TextId id) { return QString::fromStdString(keydata::Text(id)); }

keydata::OverwriteChoice AskOverwrite(QWidget* window, const std::string& volumePath) {
  MessageDialog question(QApplication::applicationDisplayName(),
                         FromNative(keydata::OverwriteQuestion(volumePath, "\n", ShownPath)),
                         kOverwriteChoices, kCancelChoice, window);
  switch (question.Ask()) {
    case 0:
      return keydata::OverwriteChoice::BackUpAndOverwrite;
    case 1:
      return keydata::OverwriteChoice::Overwrite;
    default:
      return keydata::OverwriteChoice::Cancel;
  }
}

// A new file only: the run refuses a name that exists, with the backup's own message, so the
// dialog must not offer to replace it.
std::optional<std::string> ChooseBackupPath(QWidget* window,
                                            const keydata::BackupSuggestion& suggestion) {
  QFileDialog dialog(window);
  dialog.setAttribute(Qt::WA_WindowPropagation);  // Qt's own dialog in the window's font
  dialog.setObjectName(QStringLiteral("BackupDialog"));
  dialog.setWindowTitle(TextOf(keydata::TextId::BackupDialogTitle));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const std::string backups = keydata::Text(keydata::TextId::BackupFilterName);
  const std::string everyFile = keydata::Text(keydata::TextId::EveryFileFilterName);
  const util::FileFilter filters[] = {{backups.c_str(), keydata::kBackupFilterPattern},
                                      {everyFile.c_str(), ""}};
  QStringList names;
  for (const std::string& name : util::QtNameFilters(filters)) names << FromNative(name);
  dialog.setNameFilters(names);
  util::PresetFileDialog(&dialog, FromNative(suggestion.folder + suggestion.fileName));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return QFile::encodeName(chosen.first()).toStdString();
}

void Report(QWidget* window, const keydata::ModifyReport& report) {
  using Ending = keydata::ModifyReport::Ending;
  if (report.ending == Ending::Failed && report.failure) {
    const keydata::Failure& failure = *report.failure;
    Show(window, FromNative(keydata::Describe(failure, "\n", ShownPath)),
         failure.reason ? FromLocale(failure.reason.message()) : QString());
  } else if (report.ending == Ending::Finished) {
    Show(window, FromNative(keydata::FinishedText(report.backupPath, "\n", ShownPath)),
         FromLocale(keydata::WarningsText(report.notes.warnings, "\n", ShownPath)));
  }
  // A cancelled run shows nothing: the user chose it; a run completed instead has been shown.
}

}  // namespace

std::string ShownPath(const std::string& path) {
  return path.empty() ? keydata::Text(keydata::TextId::NoFileNamed) : util::IsolatedPath(path);
}

keydata::ModifyPrompts WindowPrompts(QWidget* window) {
  keydata::ModifyPrompts prompts;
  prompts.showPath = ShownPath;
  prompts.askOverwrite = [window](const keydata::OverwriteAsked& asked) {
    return AskOverwrite(window, asked.volumePath);
  };
  prompts.chooseBackupPath = [window](const keydata::BackupSuggestion& suggestion) {
    return ChooseBackupPath(window, suggestion);
  };
  prompts.report = [window](const keydata::ModifyReport& report) { Report(window, report); };
  return prompts;
}

}  // namespace ui
