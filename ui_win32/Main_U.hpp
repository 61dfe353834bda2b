// The window on Windows: the form as a modeless dialog with its own message loop, so that the
// window's keys (F1) reach it in either path box.
#pragma once

#include "platform/WindowsApi.hpp"

#include <string>

namespace ui_win32 {

// Shows the window, `volumePath` in its volume box, and runs it until it is closed; the
// program's exit status. Needs COM on the thread.
int RunMainWindow(HINSTANCE instance, int show, const std::wstring& volumePath);

}  // namespace ui_win32
