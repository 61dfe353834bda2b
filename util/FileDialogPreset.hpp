// Prepares a file dialog to open where a typed path points: in its folder, with its file name.
#pragma once

#include <QString>

class QObject;

namespace util {

// The characters that end a folder in a path: the slash on Linux; the backslash and a drive
// letter's colon on Windows.
enum class PathDelimiters { Slash, BackslashAndColon };

#if defined(_WIN32)
inline constexpr PathDelimiters kNativePathDelimiters = PathDelimiters::BackslashAndColon;
#else
inline constexpr PathDelimiters kNativePathDelimiters = PathDelimiters::Slash;
#endif

struct DialogPreset {
  QString fileName;
  QString initialDir;
  friend bool operator==(const DialogPreset&, const DialogPreset&) = default;
};

// The decision alone: trims characters of code 32 or below from both ends; an existing folder
// gives that folder and no file name; anything else is split after its last delimiter.
DialogPreset DialogPresetFor(const QString& path,
                             PathDelimiters delimiters = kNativePathDelimiters);

// Sets a QFileDialog's starting folder and file name from `path`; any other object, or none, is
// left alone. An empty starting folder is the current folder, and a relative one is taken from
// it. Meant for a fresh dialog: Qt keeps an earlier name in a reused one.
void PresetFileDialog(QObject* dialog, const QString& path);

}  // namespace util
