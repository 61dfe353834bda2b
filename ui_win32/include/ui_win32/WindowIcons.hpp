// The program's icon on its window: the title bar's and the task switcher's, each at the size the
// window's DPI asks for. A program built without the icon resource keeps the system's default.
#pragma once

#include "platform/WindowsApi.hpp"

#include "ui_win32/Owners.hpp"

namespace ui_win32 {

// The icon resource: ID 1, or named IDI_APP.
inline constexpr WORD kIconId = 1;
inline constexpr wchar_t kIconName[] = L"IDI_APP";

// Holds the icons for as long as the window shows them: it must outlive the window.
class WindowIcons {
 public:
  // Loads the icons of `program` (a module's handle) for the window's current DPI and sets
  // them; again after a DPI change.
  void Apply(HWND window, HINSTANCE program);

 private:
  Icon big_;
  Icon small_;
};

}  // namespace ui_win32
