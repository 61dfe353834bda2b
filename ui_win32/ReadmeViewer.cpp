#include "ReadmeViewer.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "ReportBox.hpp"
#include "platform/Path.hpp"
#include "platform/Utf16.hpp"
#include "ui_win32/BesideWindow.hpp"
#include "ui_win32/Main_U.rh"
#include "ui_win32/Owners.hpp"
#include "util/ReadmeFile.hpp"

namespace ui_win32 {
namespace {

// README.TXT's lines are at most this wide.
constexpr int kColumns = 80;
// The narrowest the viewer is made to stand beside the window, in pixels at 96 dpi.
constexpr int kNarrowest = 320;

// UTF-8, with its delimiter at the end.
std::string ProgramFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) break;
    path.resize(path.size() * 2);  // truncated: a long path
  }
  return platform::SplitPath(platform::ToUtf8(path.data())).folder;
}

// The file's text (util/ReadmeFile.hpp reads it), its line ends as the edit control shows them
// (CR LF), or the failure's.
std::error_code ReadText(const std::string& path, std::wstring& text) {
  std::string bytes;
  if (const std::error_code error = util::ReadReadme(path, bytes)) return error;
  const std::wstring wide = platform::ToUtf16Lossy(bytes);
  text.clear();
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] == L'\n' && (i == 0 || wide[i - 1] != L'\r')) text += L'\r';
    text += wide[i];
  }
  return {};
}

// How much wider the viewer must be for `box` to show kColumns of its font without scrolling
// sideways.
int WidthToAdd(HWND box) {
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
  return std::max<int>(0, needed - client.right);
}

// What the viewer holds while it is open; made with it, gone with it.
struct Viewer {
  std::wstring text;
  Font font;
  GrowingLayout layout;
  POINT smallest{};  // the least the user may make it
};

HWND& OpenViewer() {
  static HWND viewer = nullptr;
  return viewer;
}

void InitViewer(HWND dialog, Viewer& viewer) {
  viewer.layout = GrowingLayout(dialog, IDC_edReadme, IDCANCEL);
  RECT frame{};
  ::GetWindowRect(dialog, &frame);
  viewer.smallest = {(frame.right - frame.left) / 2, (frame.bottom - frame.top) / 2};
  const HWND box = ::GetDlgItem(dialog, IDC_edReadme);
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
  const int dpi = ::GetDeviceCaps(WindowContext(dialog).Get(), LOGPIXELSX);
  PlaceBeside(dialog, ::GetWindow(dialog, GW_OWNER), frame.right - frame.left + WidthToAdd(box),
              frame.bottom - frame.top, ::MulDiv(kNarrowest, dpi, 96));
  ::SendMessageW(box, EM_SETLIMITTEXT, 0, 0);
  ::SetWindowTextW(box, viewer.text.c_str());
  ::SetFocus(box);
  ::SendMessageW(box, EM_SETSEL, 0, 0);  // focus selects all; show the text unselected
}

INT_PTR CALLBACK ViewerDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* viewer = reinterpret_cast<Viewer*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      InitViewer(dialog, *reinterpret_cast<Viewer*>(lParam));
      return FALSE;  // the focus is set
    case WM_SIZE:
      if (viewer != nullptr) viewer->layout.Arrange(dialog);
      return TRUE;
    case WM_GETMINMAXINFO:
      if (viewer != nullptr) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = viewer->smallest;
      }
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
        ::DestroyWindow(dialog);
        return TRUE;
      }
      return FALSE;
    case WM_NCDESTROY:
      delete viewer;
      ::SetWindowLongPtrW(dialog, DWLP_USER, 0);
      OpenViewer() = nullptr;
      return TRUE;
  }
  return FALSE;
}

}  // namespace

std::string ReadmePath() { return ProgramFolder() + util::kReadmeName; }

void ShowReadme(HWND owner) {
  if (const HWND open = OpenViewer()) {
    if (::IsIconic(open)) ::ShowWindow(open, SW_RESTORE);
    ::SetActiveWindow(open);
    return;
  }
  const std::string path = ReadmePath();
  auto viewer = std::make_unique<Viewer>();
  if (const std::error_code error = ReadText(path, viewer->text)) {
    ShowMessage(owner,
                "Unable to open README.TXT:\r\n" + ShownPath(path) + "\r\n\r\n" + ReasonText(error),
                BoxKind::Failure);
    return;
  }
  // The dialog takes the viewer over: WM_NCDESTROY deletes it.
  const HWND dialog =
      ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_Readme_F), owner,
                           ViewerDialog, reinterpret_cast<LPARAM>(viewer.get()));
  if (dialog == nullptr) return;
  static_cast<void>(viewer.release());
  OpenViewer() = dialog;
  ::ShowWindow(dialog, SW_SHOW);
}

HWND ReadmeViewerWindow() { return OpenViewer(); }

}  // namespace ui_win32
