// Where a file dialog opens: the folder it starts in and the name it offers, kept to what the
// dialogs can take. They take no folder of MAX_PATH characters or more (one has faulted on it),
// no \\?\ form, and no folder in the name.
//
// Promises: `folder` is absolute, free of the \\?\ prefix and shorter than MAX_PATH. A folder
// asked for that is too long is given in its short (8.3) form where the volume keeps one
// (`shortened`); one that is empty, cannot be resolved, or is too long even so becomes
// `fallback`, and a fallback that is too long as well becomes empty (the dialog's own choice).
// `fileName` is the name asked for, its own folder part (a "/" is a delimiter too) moved into the
// folder, when it is shorter than MAX_PATH; else empty.
#pragma once

#include <string>

namespace ui_win32 {

struct DialogStart {
  std::wstring folder;
  std::wstring fileName;
  bool shortened = false;
};

// `folder` may be relative (to the current folder) and end in a delimiter; both are UTF-8.
DialogStart DialogStartFor(const std::string& folder, const std::string& fileName,
                           const std::wstring& fallback);

// A path the dialog chose, written long again where a short folder started it: the file names
// the user saw, and the backup is made where the user chose.
std::wstring LongFormOf(const std::wstring& path);

}  // namespace ui_win32
