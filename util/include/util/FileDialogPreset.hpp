// Prepares a file dialog to open where a typed path points: in its folder, with its file name.
#pragma once

#include <QString>

#include "util/PathPreset.hpp"

class QObject;

namespace util {

struct DialogPreset {
  QString fileName;
  QString initialDir;
  friend bool operator==(const DialogPreset&, const DialogPreset&) = default;
};

// The rules of PathPresetFor on a QString, with Qt's own folder test.
DialogPreset DialogPresetFor(const QString& path, platform::PathStyle style = kPresetPathStyle);

// Sets a QFileDialog's starting folder and file name from `path`; any other object, or none, is
// left alone. An empty starting folder is the current folder, and a relative one is taken from
// it. Meant for a fresh dialog: Qt keeps an earlier name in a reused one.
void PresetFileDialog(QObject* dialog, const QString& path);

}  // namespace util
