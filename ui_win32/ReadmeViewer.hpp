// F1: README.TXT in a read-only viewer of its own, beside the window, while both stay usable: a
// window the user may move, resize and close, owned by the main one (minimized and closed with
// it). F1 again brings the one viewer forward. It reads the README.TXT beside the program, where
// the packages install it and the build copies it. A file that cannot be read is said so, in a
// message box, with the OS's reason.
#pragma once

#include "platform/WindowsApi.hpp"

#include <string>

namespace ui_win32 {

// Where README.TXT is read from, UTF-8.
std::string ReadmePath();

void ShowReadme(HWND owner);

// The viewer's window while it is open, else null: the message loop hands it its keys.
HWND ReadmeViewerWindow();

}  // namespace ui_win32
