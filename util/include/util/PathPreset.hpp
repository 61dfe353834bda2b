// Where a file dialog should open for a typed path, and with which file name: the rules alone,
// free of any toolkit, for the Qt window and a native Windows one alike.
#pragma once

#include <functional>
#include <string>

#include "platform/Path.hpp"

namespace util {

// The characters that end a folder in a typed path: the slash on Linux; on Windows the backslash
// and a drive letter's colon, as the form's dialogs have always split it (this split leaves a
// slash in the name; the Windows window moves a folder written there into the folder).
#if defined(_WIN32)
inline constexpr platform::PathStyle kPresetPathStyle = platform::PathStyle::BackslashAndColon;
#else
inline constexpr platform::PathStyle kPresetPathStyle = platform::PathStyle::Posix;
#endif

struct PathPreset {
  std::string fileName;
  std::string initialDir;
  friend bool operator==(const PathPreset&, const PathPreset&) = default;
};

// Whether a path names an existing folder.
using IsDirectory = std::function<bool(const std::string& path)>;

// Trims characters of code 32 or below from both ends of the UTF-8 `path`; an existing folder
// gives that folder and no file name; anything else is split after its last delimiter.
PathPreset PathPresetFor(const std::string& path, platform::PathStyle style,
                         const IsDirectory& isDirectory);

// The same, asking the file system whether the trimmed path is a folder.
PathPreset PathPresetFor(const std::string& path, platform::PathStyle style = kPresetPathStyle);

}  // namespace util
