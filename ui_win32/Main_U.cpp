// The window on Windows: the form as a dialog of the system's own dialog manager, its handlers
// calling the same core as the Qt window.
#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>

#include <cstdio>
#include <string>
#include <vector>

#include "keydata/ModifyFlow.hpp"
#include "platform/Utf16.hpp"
#include "ui_win32/Main_U.rh"
#include "util/OwnVersion.hpp"
#include "util/PathPreset.hpp"

namespace {

using platform::ToUtf16;
using platform::ToUtf8;

constexpr wchar_t kApplicationTitle[] = L"Veilbox Key Data Swapper";
// The filter entries, numbered from 1: volumes, data files, all files.
constexpr wchar_t kFilter[] =
    L"Veilbox volumes (*.bxf)\0*.bxf\0Datafiles (*.dat)\0*.dat\0All files\0*.*\0";
constexpr DWORD kVolumeFilter = 1;
constexpr DWORD kDataFileFilter = 2;
// Room for any path Windows can name (\\?\ paths reach 32767 characters).
constexpr DWORD kPathRoom = 32768;

HFONT boldFont = nullptr;

// A box's text exactly as typed: not trimmed.
std::string TextOf(HWND dialog, int control) {
  const HWND box = ::GetDlgItem(dialog, control);
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(box)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(::GetWindowTextW(box, text.data(), static_cast<int>(text.size()))));
  return ToUtf8(text);
}

// The plain message box: the application's title, no icon, one OK button, modal to the window.
void NotifyUser(HWND dialog, const std::string& text) {
  ::MessageBoxW(dialog, ToUtf16(text).c_str(), kApplicationTitle, MB_OK | MB_APPLMODAL);
}

void FormCreate(HWND dialog) {
  const std::optional<util::VersionNumbers> version = util::OwnVersionNumbers();
  wchar_t caption[64] = L"Version unknown";  // never numbers it does not have
  if (version) {
    std::swprintf(caption, std::size(caption), L"v%d.%.2d.%.2d.%.4d", version->major,
                  version->minor, version->release, version->build);
  }
  ::SetDlgItemTextW(dialog, lblVersion, caption);
  // The warning bold, in the dialog's own font otherwise; red comes with WM_CTLCOLORSTATIC.
  LOGFONTW font{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof font,
               &font);
  font.lfWeight = FW_BOLD;
  boldFont = ::CreateFontIndirectW(&font);
  ::SendDlgItemMessageW(dialog, Label3, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont), TRUE);
  ::CheckRadioButton(dialog, rbSwapKeyBlocks, rbRandomFromFile, rbSwapKeyBlocks);
}

// The open dialog, preset from the box by the same rules as the Qt window's: an empty starting
// folder is the current one. The current folder itself stays as it is: Modify resolves a typed
// relative path against it.
void BrowseInto(HWND dialog, int box, DWORD filterIndex) {
  const util::PathPreset preset =
      util::PathPresetFor(TextOf(dialog, box), util::PathDelimiters::BackslashAndColon);
  std::wstring folder = ToUtf16(preset.initialDir);
  std::vector<wchar_t> full(kPathRoom, L'\0');
  if (folder.empty() || ::GetFullPathNameW(folder.c_str(), kPathRoom, full.data(), nullptr) == 0) {
    ::GetCurrentDirectoryW(kPathRoom, full.data());
  }
  folder = full.data();
  std::vector<wchar_t> file(kPathRoom, L'\0');
  const std::wstring name = ToUtf16(preset.fileName);
  name.copy(file.data(), std::min<std::size_t>(name.size(), kPathRoom - 1));

  OPENFILENAMEW open{};
  open.lStructSize = sizeof open;
  open.hwndOwner = dialog;
  open.lpstrFilter = kFilter;
  open.nFilterIndex = filterIndex;
  open.lpstrFile = file.data();
  open.nMaxFile = kPathRoom;
  open.lpstrInitialDir = folder.c_str();
  open.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_PATHMUSTEXIST |
               OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
  if (::GetOpenFileNameW(&open)) ::SetDlgItemTextW(dialog, box, file.data());
}

keydata::KeyBlockAction SelectedAction(HWND dialog) {
  if (::IsDlgButtonChecked(dialog, rbSwapKeyBlocks) == BST_CHECKED) {
    return keydata::KeyBlockAction::SwapKeyBlocks;
  }
  if (::IsDlgButtonChecked(dialog, rbPseudoRandomSecond) == BST_CHECKED) {
    return keydata::KeyBlockAction::PseudoRandomSecond;
  }
  if (::IsDlgButtonChecked(dialog, rbRandomFromFile) == BST_CHECKED) {
    return keydata::KeyBlockAction::RandomFromFile;
  }
  return keydata::KeyBlockAction::SwapKeyBlocks;
}

void pbModifyClick(HWND dialog) {
  keydata::ModifyPrompts prompts;
  prompts.askOverwrite = [](const std::string&) { return keydata::OverwriteChoice::Overwrite; };
  prompts.chooseBackupPath = [](const keydata::BackupSuggestion&) {
    return std::optional<std::string>();
  };
  prompts.report = [dialog](const keydata::ModifyReport& report) {
    if (report.ending == keydata::ModifyReport::Ending::Failed) {
      NotifyUser(dialog, keydata::NotifyText(*report.failure));
    } else if (report.ending == keydata::ModifyReport::Ending::Finished) {
      NotifyUser(dialog, keydata::kFinishedText);
    }
  };
  keydata::PerformModify(TextOf(dialog, edVolFilename), SelectedAction(dialog),
                         TextOf(dialog, edRandomFilename), prompts);
}

INT_PTR CALLBACK MainDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      FormCreate(dialog);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == ::GetDlgItem(dialog, Label3)) {
        const HDC context = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(context, RGB(255, 0, 0));
        ::SetBkMode(context, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
      }
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case pbBrowse1:
          BrowseInto(dialog, edVolFilename, kVolumeFilter);
          return TRUE;
        case pbBrowse2:
          BrowseInto(dialog, edRandomFilename, kDataFileFilter);
          return TRUE;
        case pbModify:
        case IDOK:  // Enter, in either box
          pbModifyClick(dialog);
          return TRUE;
        case pbClose:
        case IDCANCEL:  // Escape and the close box
          ::EndDialog(dialog, 0);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const INT_PTR result =
      ::DialogBoxParamW(instance, MAKEINTRESOURCEW(Main_F), nullptr, MainDialog, 0);
  if (boldFont != nullptr) ::DeleteObject(boldFont);
  return result < 0 ? 1 : static_cast<int>(result);
}
