// Where a file dialog opens: the folder it starts in and the name it offers, kept to what the
// dialogs can take. They take no \\?\ form and no folder in the name, and no folder of MAX_PATH
// characters or more: handed one, even in its short (8.3) form, wine's dialog writes the chosen
// path past a MAX_PATH buffer and the program faults (an access violation in comdlg32, the name
// in its registers).
//
// Promises: `folder` is absolute, free of the \\?\ prefix and shorter than MAX_PATH. A name
// without a folder is taken from the current one, as Modify takes it; no path at all, a folder
// that cannot be resolved, or one too long becomes `fallback`, and a fallback that is too long as
// well becomes empty (the dialog's own choice). `fileName` is the name asked for, its own folder
// part (a "/" is a delimiter too) moved into the folder, when it is shorter than MAX_PATH; else
// empty.
#pragma once

#include <string>

namespace ui_win32 {

struct DialogStart {
  std::wstring folder;
  std::wstring fileName;
};

// `folder` may be relative (to the current folder) and end in a delimiter; both are UTF-8.
DialogStart DialogStartFor(const std::string& folder, const std::string& fileName,
                           const std::wstring& fallback);

}  // namespace ui_win32
