#include "ReadmeViewer.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ReportBox.hpp"
#include "platform/File.hpp"
#include "platform/Utf16.hpp"
#include "ui_win32/Main_U.rh"
#include "ui_win32/Owners.hpp"

namespace ui_win32 {
namespace {

// More than README.TXT will ever hold; a larger file is shown up to here.
constexpr std::uint64_t kMostShown = 1 << 20;
// README.TXT's lines are at most this wide.
constexpr int kColumns = 80;

std::wstring ProgramFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) break;
    path.resize(path.size() * 2);  // truncated: a long path
  }
  std::wstring program(path.data());
  return program.substr(0, program.find_last_of(L"\\/") + 1);
}

// The file's text, its line ends as the edit control shows them (CR LF), or the failure's.
std::error_code ReadText(const std::string& path, std::wstring& text) {
  platform::File file;
  if (const std::error_code error = platform::File::OpenExisting(
          path, platform::FileAccess::ReadOnly, file, platform::Locking::None)) {
    return error;
  }
  std::uint64_t size = 0;
  if (const std::error_code error = file.Size(size)) return error;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(size, kMostShown)));
  if (const std::error_code error = file.ReadAt(0, bytes)) return error;
  const std::wstring wide = platform::ToUtf16Lossy(std::string(bytes.begin(), bytes.end()));
  text.clear();
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] == L'\n' && (i == 0 || wide[i - 1] != L'\r')) text += L'\r';
    text += wide[i];
  }
  return {};
}

// Widens the viewer until `box` shows kColumns of its font without scrolling sideways, as far
// as the screen allows; the Close button keeps its place at the right.
void FitColumns(HWND dialog, HWND box) {
  SIZE text{};
  {
    WindowContext context(box);
    context.Select(reinterpret_cast<HFONT>(::SendMessageW(box, WM_GETFONT, 0, 0)));
    const std::wstring line(kColumns, L'x');
    ::GetTextExtentPoint32W(context.Get(), line.c_str(), kColumns, &text);
  }
  RECT client{};
  ::GetClientRect(box, &client);
  const LRESULT margins = ::SendMessageW(box, EM_GETMARGINS, 0, 0);
  const int needed = text.cx + LOWORD(margins) + HIWORD(margins) + ::GetSystemMetrics(SM_CXVSCROLL);
  const int grow = needed - client.right;
  if (grow <= 0) return;
  RECT frame{};
  ::GetWindowRect(dialog, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor);
  const int width =
      std::min<int>(frame.right - frame.left + grow, monitor.rcWork.right - monitor.rcWork.left);
  const int added = width - (frame.right - frame.left);
  const int left = monitor.rcWork.left + (monitor.rcWork.right - monitor.rcWork.left - width) / 2;
  ::SetWindowPos(dialog, nullptr, left, frame.top, width, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  RECT boxFrame{};
  ::GetWindowRect(box, &boxFrame);
  ::SetWindowPos(box, nullptr, 0, 0, boxFrame.right - boxFrame.left + added,
                 boxFrame.bottom - boxFrame.top, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  const HWND close = ::GetDlgItem(dialog, IDCANCEL);
  RECT button{};
  ::GetWindowRect(close, &button);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&button), 2);
  ::SetWindowPos(close, nullptr, button.left + added, button.top, 0, 0,
                 SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
}

struct Viewer {
  const std::wstring& text;
  Font font;
};

INT_PTR CALLBACK ViewerDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto& viewer = *reinterpret_cast<Viewer*>(lParam);
      const HWND box = ::GetDlgItem(dialog, edReadme);
      // A fixed-pitch font of the dialog's size: the file is laid out in columns.
      LOGFONTW font{};
      ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font,
                   &font);
      font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
      font.lfFaceName[0] = L'\0';
      viewer.font.Reset(::CreateFontIndirectW(&font));
      if (viewer.font) {
        ::SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(viewer.font.Get()), FALSE);
      }
      FitColumns(dialog, box);
      ::SendMessageW(box, EM_SETLIMITTEXT, 0, 0);
      ::SetWindowTextW(box, viewer.text.c_str());
      ::SetFocus(box);
      ::SendMessageW(box, EM_SETSEL, 0, 0);  // focus selects all; show the text unselected
      return FALSE;                          // the focus is set
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
        ::EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

std::string ReadmePath() {
  const std::wstring beside = ProgramFolder() + L"README.TXT";
  if (::GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES) {
    return platform::ToUtf8(beside);
  }
  return VEILBOX_SOURCE_README;
}

void ShowReadme(HWND owner) {
  const std::string path = ReadmePath();
  std::wstring text;
  if (const std::error_code error = ReadText(path, text)) {
    ShowMessage(owner, "Unable to open README.TXT:\r\n" + path + "\r\n\r\n" + ReasonText(error));
    return;
  }
  Viewer viewer{text, {}};
  ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(Readme_F), owner, ViewerDialog,
                    reinterpret_cast<LPARAM>(&viewer));
}

}  // namespace ui_win32
