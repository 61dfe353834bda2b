// The window on Windows: the form as a dialog of the system's own dialog manager, its handlers
// calling the same core as the Qt window.
#include "Main_U.hpp"

#include <algorithm>
#include <string>

#include "AccessibleName.hpp"
#include "FileDialogs.hpp"
#include "ReadmeViewer.hpp"
#include "ReportBox.hpp"
#include "keydata/ModifyFlow.hpp"
#include "keydata/Texts.hpp"
#include "platform/Utf16.hpp"
#include "ui_win32/FileDrop.hpp"
#include "ui_win32/Main_U.rh"
#include "ui_win32/OverwriteQuestion.hpp"
#include "ui_win32/Owners.hpp"
#include "ui_win32/WarningColour.hpp"
#include "ui_win32/WindowIcons.hpp"
#include "util/OwnVersion.hpp"
#include "util/VersionText.hpp"

namespace ui_win32 {
namespace {

using platform::ToUtf8;

static_assert(std::size(kActionButtons) == keydata::kActionCount,
              "a button in the form for each action of the core's table");

// Checks `control` and no other action (their ids need not be a range).
void CheckAction(HWND dialog, int control) {
  for (const int button : kActionButtons) {
    ::CheckDlgButton(dialog, button, button == control ? BST_CHECKED : BST_UNCHECKED);
  }
}

// What the window holds while it is open.
struct MainWindow {
  Font boldFont;
  WindowIcons icons;
  // The "..." buttons' names for screen readers, which answer with them while the window lives.
  std::wstring browseVolumeName =
      platform::ToUtf16Lossy(keydata::Text(keydata::TextId::BrowseForVolume));
  std::wstring browseDataFileName =
      platform::ToUtf16Lossy(keydata::Text(keydata::TextId::BrowseForDataFile));
  // Set while a handler runs its own dialogs: a click that reaches the window meanwhile (posted
  // to it, since the window is disabled) must not start a second run on the held volume.
  bool busy = false;
};

MainWindow& StateOf(HWND dialog) {
  return *reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(dialog, DWLP_USER));
}

// A box's text exactly as typed: not trimmed.
std::string TextOf(HWND dialog, int control) {
  const HWND box = ::GetDlgItem(dialog, control);
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(box)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(::GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
  return ToUtf8(text);
}

// The form's words are the core's, as the Qt window's are.
void SetText(HWND dialog, int control, keydata::TextId id) {
  ::SetDlgItemTextW(dialog, control, platform::ToUtf16Lossy(keydata::Text(id)).c_str());
}

void FormCreate(HWND dialog, MainWindow& window) {
  SetText(dialog, IDC_Label3, keydata::TextId::FormWarning);
  SetText(dialog, IDC_Label1, keydata::TextId::VolumeLabel);
  SetText(dialog, IDC_rbRandomOptions, keydata::TextId::ActionsGroup);
  SetText(dialog, IDC_Label2, keydata::TextId::DataFileLabel);
  SetText(dialog, IDC_pbBrowse1, keydata::TextId::BrowseCaption);
  SetText(dialog, IDC_pbBrowse2, keydata::TextId::BrowseCaption);
  SetText(dialog, IDC_pbModify, keydata::TextId::ModifyCaption);
  SetText(dialog, IDC_pbClose, keydata::TextId::CloseCaption);
  const std::optional<util::VersionNumbers> version = util::OwnVersionNumbers();
  ::SetDlgItemTextW(dialog, IDC_lblVersion,
                    platform::ToUtf16Lossy(util::VersionLabel(version)).c_str());
  // The warning bold, in the dialog's own font otherwise; its colour comes with
  // WM_CTLCOLORSTATIC.
  LOGFONTW font{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font,
               &font);
  font.lfWeight = FW_BOLD;
  window.boldFont.Reset(::CreateFontIndirectW(&font));
  ::SendDlgItemMessageW(dialog, IDC_Label3, WM_SETFONT,
                        reinterpret_cast<WPARAM>(window.boldFont.Get()), TRUE);
  for (std::size_t i = 0; i < keydata::kActionCount; ++i) {
    ::SetDlgItemTextW(dialog, kActionButtons[i],
                      platform::ToUtf16Lossy(keydata::MarkedCaption(keydata::kActions[i])).c_str());
  }
  CheckAction(dialog, kActionButtons[0]);
  window.icons.Apply(dialog, ::GetModuleHandleW(nullptr));
  // A caption of "..." says nothing to a screen reader.
  static_cast<void>(
      GiveAccessibleName(::GetDlgItem(dialog, IDC_pbBrowse1), window.browseVolumeName.c_str()));
  static_cast<void>(
      GiveAccessibleName(::GetDlgItem(dialog, IDC_pbBrowse2), window.browseDataFileName.c_str()));
  AcceptDroppedFile(::GetDlgItem(dialog, IDC_edVolFilename));
  AcceptDroppedFile(::GetDlgItem(dialog, IDC_edRandomFilename));
}

void BrowseInto(HWND dialog, int box, FileKind kind) {
  const std::optional<std::string> path = ChooseFileToOpen(dialog, TextOf(dialog, box), kind);
  std::wstring wide;
  if (path && !platform::ToUtf16Strict(*path, wide)) ::SetDlgItemTextW(dialog, box, wide.c_str());
}

keydata::KeyBlockAction SelectedAction(HWND dialog) {
  for (std::size_t i = 0; i < keydata::kActionCount; ++i) {
    if (::IsDlgButtonChecked(dialog, kActionButtons[i]) == BST_CHECKED) {
      return keydata::kActions[i].id;
    }
  }
  return keydata::kActions[0].id;
}

void pbModifyClick(HWND dialog) {
  keydata::ModifyPrompts prompts;
  prompts.showPath = ShownPath;
  // That an interrupted run was completed first, in a box before this run goes on.
  prompts.notify = [dialog](const std::string& text) {
    ShowMessage(dialog, text, BoxKind::Information);
  };
  prompts.askOverwrite = [dialog](const keydata::OverwriteAsked& asked) {
    return AskOverwrite(dialog, asked.volumePath);
  };
  prompts.chooseBackupPath = [dialog](const keydata::BackupSuggestion& suggestion) {
    return ChooseBackupPath(dialog, suggestion);
  };
  prompts.report = [dialog](const keydata::ModifyReport& report) { ShowReport(dialog, report); };
  keydata::PerformModify(TextOf(dialog, IDC_edVolFilename), SelectedAction(dialog),
                         TextOf(dialog, IDC_edRandomFilename), prompts);
}

// Runs a handler that opens dialogs of its own, unless one is running already.
template <typename Handler>
void RunAlone(HWND dialog, Handler handler) {
  MainWindow& window = StateOf(dialog);
  if (window.busy) return;
  window.busy = true;
  handler();
  window.busy = false;
}

bool IsActionButton(int control) {
  return std::find(std::begin(kActionButtons), std::end(kActionButtons), control) !=
         std::end(kActionButtons);
}

INT_PTR OnCommand(HWND dialog, int control, int notification) {
  // The focus on an action is that action checked, however it got there: an access key then
  // selects at once, so Modify always runs what the window shows.
  if (notification == BN_SETFOCUS && IsActionButton(control)) {
    CheckAction(dialog, control);
    return TRUE;
  }
  switch (control) {
    case IDC_pbBrowse1:
      RunAlone(dialog, [&] { BrowseInto(dialog, IDC_edVolFilename, FileKind::Volume); });
      return TRUE;
    case IDC_pbBrowse2:
      RunAlone(dialog, [&] { BrowseInto(dialog, IDC_edRandomFilename, FileKind::DataFile); });
      return TRUE;
    case IDC_pbModify:
    case IDOK:  // Enter, in either box
      RunAlone(dialog, [&] { pbModifyClick(dialog); });
      return TRUE;
    case IDM_ShowReadme:  // beside the window, which stays usable
      ShowReadme(dialog);
      return TRUE;
    case IDC_pbClose:
    case IDCANCEL:  // Escape and the close box
      if (!StateOf(dialog).busy) ::DestroyWindow(dialog);
      return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK MainDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      FormCreate(dialog, *reinterpret_cast<MainWindow*>(lParam));
      return TRUE;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == ::GetDlgItem(dialog, IDC_Label3)) {
        const HDC context = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(context, WarningColour(::GetSysColor(COLOR_BTNFACE)));
        ::SetBkMode(context, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
      }
      return FALSE;
    case WM_DPICHANGED:
      StateOf(dialog).icons.Apply(dialog, ::GetModuleHandleW(nullptr));
      return FALSE;  // the dialog manager rescales the dialog itself
    case WM_COMMAND:
      return OnCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

int RunMainWindow(HINSTANCE instance, int show, const std::wstring& volumePath) {
  MainWindow window;
  const HWND dialog = ::CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_Main_F), nullptr,
                                           MainDialog, reinterpret_cast<LPARAM>(&window));
  if (dialog == nullptr) return 1;
  ::SetDlgItemTextW(dialog, IDC_edVolFilename, volumePath.c_str());
  ::ShowWindow(dialog, show);
  const HACCEL keys = ::LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_Main_A));
  MSG message{};
  for (;;) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) break;
    if (got == -1) return 1;
    if (::IsWindow(dialog) && ::TranslateAcceleratorW(dialog, keys, &message)) continue;
    if (::IsDialogMessageW(dialog, &message)) continue;
    const HWND viewer = ReadmeViewerWindow();
    if (viewer != nullptr && ::IsDialogMessageW(viewer, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace ui_win32
