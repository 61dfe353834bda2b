// The system's file dialogs, as the window uses them, modal to it.
#pragma once

#include "platform/WindowsApi.hpp"

#include <optional>
#include <string>

#include "keydata/ModifyFlow.hpp"

namespace ui_win32 {

enum class FileKind { Volume, DataFile };

// The open dialog for a path box, preset from its text by the form's rules (backslash and colon
// as delimiters), where a folder the dialog can take starts it (ui_win32/DialogStart.hpp); an
// empty box starts in the folder of the last file chosen in this session, else in the user's
// documents; the chosen path, or nothing when the user cancels. The current folder stays as it
// is: Modify resolves a typed relative path against it.
std::optional<std::string> ChooseFileToOpen(HWND owner, const std::string& typed, FileKind kind);

// The save dialog for a backup, in the suggestion's folder (the current one when it has none)
// with its name offered. It never asks
// to replace a file: a name that exists is refused by the run, with the backup's own message.
std::optional<std::string> ChooseBackupPath(HWND owner,
                                            const keydata::BackupSuggestion& suggestion);

}  // namespace ui_win32
