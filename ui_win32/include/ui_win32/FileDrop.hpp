// Path boxes that take a file dropped on them from the file manager: the dropped file's path
// replaces the box's text. A drop of several files, or of a folder, leaves the box as it was: it
// could not say which one was meant.
#pragma once

#include "platform/WindowsApi.hpp"

namespace ui_win32 {

// For as long as the box lives.
void AcceptDroppedFile(HWND box);

}  // namespace ui_win32
