#include "util/FileDialogPreset.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace util {
namespace {

bool IsBlankOrControl(QChar c) { return c.unicode() <= 32; }

QString Trimmed(const QString& path) {
  qsizetype begin = 0;
  qsizetype end = path.size();
  while (begin < end && IsBlankOrControl(path[begin])) ++begin;
  while (end > begin && IsBlankOrControl(path[end - 1])) --end;
  return path.mid(begin, end - begin);
}

qsizetype LastDelimiter(const QString& path, PathDelimiters delimiters) {
  if (delimiters == PathDelimiters::Slash) return path.lastIndexOf(QLatin1Char('/'));
  return std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char(':')));
}

}  // namespace

DialogPreset DialogPresetFor(const QString& path, PathDelimiters delimiters) {
  const QString trimmed = Trimmed(path);
  if (!trimmed.isEmpty() && QFileInfo(trimmed).isDir()) return {QString(), trimmed};
  const qsizetype split = LastDelimiter(trimmed, delimiters) + 1;  // 0 when there is none
  return {trimmed.mid(split), trimmed.left(split)};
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
