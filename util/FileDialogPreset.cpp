#include "util/FileDialogPreset.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace util {

DialogPreset DialogPresetFor(const QString& path, platform::PathStyle style) {
  const PathPreset preset =
      PathPresetFor(path.toStdString(), style, [](const std::string& trimmed) {
        return QFileInfo(QString::fromStdString(trimmed)).isDir();
      });
  return {QString::fromStdString(preset.fileName), QString::fromStdString(preset.initialDir)};
}

void PresetFileDialog(QObject* dialog, const QString& path) {
  auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
  if (fileDialog == nullptr) return;
  const DialogPreset preset = DialogPresetFor(path);
  // An empty starting folder means here, as a relative path is taken from here: Qt would show
  // an empty one as the list of drives.
  const QString folder = preset.initialDir.isEmpty()
                             ? QDir::currentPath()
                             : QDir::current().absoluteFilePath(preset.initialDir);
  // The folder first: a name selected before it leaves Qt's Open button disabled for a file
  // that exists.
  fileDialog->setDirectory(folder);
  if (!preset.fileName.isEmpty()) fileDialog->selectFile(preset.fileName);
}

}  // namespace util
