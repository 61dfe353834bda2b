// Where a file dialog opens: the folder it starts in and the name it offers, kept to what the
// dialogs can take. They take no folder of MAX_PATH characters or more (one has faulted on it),
// and no \\?\ form.
//
// Promises: `folder` is absolute, free of the \\?\ prefix and shorter than MAX_PATH; a folder
// asked for that is empty, cannot be resolved, or is too long becomes the current folder, and
// one that is too long as well becomes empty (the dialog's own choice). `fileName` is the name
// asked for when it is shorter than MAX_PATH, else empty.
#pragma once

#include <string>

namespace ui_win32 {

struct DialogStart {
  std::wstring folder;
  std::wstring fileName;
};

// `folder` may be relative (to the current folder) and end in a delimiter; both are UTF-8.
DialogStart DialogStartFor(const std::string& folder, const std::string& fileName);

}  // namespace ui_win32
