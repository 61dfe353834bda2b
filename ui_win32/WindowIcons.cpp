#include "ui_win32/WindowIcons.hpp"

namespace ui_win32 {
namespace {

HICON LoadAppIcon(HINSTANCE program, int width, int height) {
  const wchar_t* const names[] = {MAKEINTRESOURCEW(kIconId), kIconName};
  for (const wchar_t* name : names) {
    if (const HANDLE icon = ::LoadImageW(program, name, IMAGE_ICON, width, height, 0)) {
      return static_cast<HICON>(icon);
    }
  }
  return nullptr;
}

}  // namespace

void WindowIcons::Apply(HWND window, HINSTANCE program) {
  const UINT dpi = ::GetDpiForWindow(window);
  Icon big(LoadAppIcon(program, ::GetSystemMetricsForDpi(SM_CXICON, dpi),
                       ::GetSystemMetricsForDpi(SM_CYICON, dpi)));
  Icon small(LoadAppIcon(program, ::GetSystemMetricsForDpi(SM_CXSMICON, dpi),
                         ::GetSystemMetricsForDpi(SM_CYSMICON, dpi)));
  if (!big || !small) return;
  ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.Get()));
  ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Get()));
  // The window no longer shows the ones it had: they may go now.
  big_ = std::move(big);
  small_ = std::move(small);
}

}  // namespace ui_win32
