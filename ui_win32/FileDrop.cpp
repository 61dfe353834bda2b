#include "ui_win32/FileDrop.hpp"

#include "platform/WindowsApi.hpp"
// After windows.h, which they need.
#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "ui_win32/Owners.hpp"

namespace ui_win32 {
namespace {

constexpr UINT_PTR kDropSubclass = 1;

// The one file of a drop, or empty.
std::wstring DroppedFile(HDROP drop) {
  if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) != 1) return {};
  std::wstring path(::DragQueryFileW(drop, 0, nullptr, 0), L'\0');
  if (path.empty()) return {};
  // The length leaves out the null, but the string has room for one past its size, hence the + 1.
  path.resize(::DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size()) + 1));
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // A folder, or a path whose attributes cannot be read, counts as no file.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {};
  }
  return path;
}

LRESULT CALLBACK DropTarget(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR) {
  switch (message) {
    case WM_DROPFILES: {
      const DroppedFiles drop(reinterpret_cast<HDROP>(wParam));
      const std::wstring path = DroppedFile(drop.Get());
      if (!path.empty()) ::SetWindowTextW(box, path.c_str());
      return 0;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(box, DropTarget, kDropSubclass);
      break;
  }
  return ::DefSubclassProc(box, message, wParam, lParam);
}

}  // namespace

void AcceptDroppedFile(HWND box) {
  // Drops are accepted only once the handler for WM_DROPFILES is in place.
  if (::SetWindowSubclass(box, DropTarget, kDropSubclass, 0)) ::DragAcceptFiles(box, TRUE);
}

}  // namespace ui_win32
