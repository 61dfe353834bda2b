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

// A size in pixels for the window's DPI where the system sizes per window (Windows 10 1607 on),
// else for the system's DPI; looked up, so that the program also starts where those are missing.
int SystemMetricFor(HWND window, int metric) {
  using DpiForWindow = UINT(WINAPI*)(HWND);
  using MetricForDpi = int(WINAPI*)(int, UINT);
  static const HMODULE user = ::GetModuleHandleW(L"user32.dll");
  static const auto dpiForWindow = reinterpret_cast<DpiForWindow>(
      reinterpret_cast<void*>(::GetProcAddress(user, "GetDpiForWindow")));
  static const auto metricForDpi = reinterpret_cast<MetricForDpi>(
      reinterpret_cast<void*>(::GetProcAddress(user, "GetSystemMetricsForDpi")));
  if (dpiForWindow == nullptr || metricForDpi == nullptr) return ::GetSystemMetrics(metric);
  return metricForDpi(metric, dpiForWindow(window));
}

}  // namespace

void WindowIcons::Apply(HWND window, HINSTANCE program) {
  Icon big(
      LoadAppIcon(program, SystemMetricFor(window, SM_CXICON), SystemMetricFor(window, SM_CYICON)));
  Icon small(LoadAppIcon(program, SystemMetricFor(window, SM_CXSMICON),
                         SystemMetricFor(window, SM_CYSMICON)));
  if (!big || !small) return;
  ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.Get()));
  ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Get()));
  // The window no longer shows the ones it had: they may go now.
  big_ = std::move(big);
  small_ = std::move(small);
}

}  // namespace ui_win32
