// F1: README.TXT in a read-only viewer of its own, modal to the window. The copy beside the
// program is the installed one; without it (a program run from its build folder), the source
// tree's. A file that cannot be read is said so, in a message box, with the OS's reason.
#pragma once

#include "platform/WindowsApi.hpp"

#include <string>

namespace ui_win32 {

// Where README.TXT is read from, UTF-8.
std::string ReadmePath();

void ShowReadme(HWND owner);

}  // namespace ui_win32
