#include "FileDialogs.hpp"

#include "platform/WindowsApi.hpp"
// After windows.h, which they need.
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "keydata/FrontEndTexts.hpp"
#include "keydata/Texts.hpp"
#include "platform/Path.hpp"
#include "platform/Utf16.hpp"
#include "ui_win32/DialogStart.hpp"
#include "util/FileFilters.hpp"
#include "util/PathPreset.hpp"
#include "util/ProgramNames.hpp"

namespace ui_win32 {
namespace {

// Room for any path Windows can name (\\?\ paths reach 32767 characters).
constexpr DWORD kPathRoom = 32768;
constexpr DWORD kCommonFlags =
    OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;

// The folder of the last file chosen in this session: where a dialog with no folder of its own
// starts, rather than the program's.
std::wstring& LastFolder() {
  static std::wstring folder;
  return folder;
}

// Where a dialog starts that has no folder it can take: the last one used, else the user's
// documents.
std::wstring FallbackFolder() {
  if (!LastFolder().empty()) return LastFolder();
  wchar_t documents[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents))) {
    return {};
  }
  return documents;
}

// Runs the open or save dialog, `folder` and `fileName` giving its start; the chosen path, or
// nothing.
std::optional<std::string> RunDialog(OPENFILENAMEW& dialog, const std::string& folder,
                                     const std::string& fileName,
                                     BOOL(WINAPI* run)(OPENFILENAMEW*)) {
  const DialogStart start = DialogStartFor(folder, fileName, FallbackFolder());
  std::vector<wchar_t> file(kPathRoom, L'\0');
  std::copy(start.fileName.begin(), start.fileName.end(), file.begin());
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kPathRoom;
  dialog.lpstrInitialDir = start.folder.empty() ? nullptr : start.folder.c_str();
  if (!run(&dialog)) return std::nullopt;
  // Strictly, as every path: a name that is not valid UTF-16 would reach another file.
  std::string path;
  if (platform::ToUtf8Strict(file.data(), path)) return std::nullopt;
  std::wstring chosenFolder;
  if (!platform::ToUtf16Strict(platform::SplitPath(path, platform::PathStyle::Windows).folder,
                               chosenFolder)) {
    LastFolder() = chosenFolder;
  }
  return path;
}

}  // namespace

std::optional<std::string> ChooseFileToOpen(HWND owner, const std::string& typed, FileKind kind) {
  const util::PathPreset preset = util::PathPresetFor(typed);
  const std::wstring filter = platform::ToUtf16Lossy(util::WindowsFilterList(util::kOpenFilters));
  OPENFILENAMEW dialog{};
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = kind == FileKind::Volume ? util::kVolumeFilter : util::kDataFileFilter;
  dialog.Flags = kCommonFlags | OFN_FILEMUSTEXIST;
  return RunDialog(dialog, preset.initialDir, preset.fileName, ::GetOpenFileNameW);
}

std::optional<std::string> ChooseBackupPath(HWND owner,
                                            const keydata::BackupSuggestion& suggestion) {
  const std::string filterName = keydata::Text(keydata::TextId::BackupFilterName);
  const std::string everyFile = keydata::Text(keydata::TextId::EveryFileFilterName);
  const util::FileFilter filters[] = {{filterName.c_str(), keydata::kBackupFilterPattern},
                                      {everyFile.c_str(), ""}};
  const std::wstring filter = platform::ToUtf16Lossy(util::WindowsFilterList(filters));
  const std::wstring extension = platform::ToUtf16Lossy(util::kBackupExtension + 1);  // no dot
  const std::wstring title =
      platform::ToUtf16Lossy(keydata::Text(keydata::TextId::BackupDialogTitle));
  OPENFILENAMEW dialog{};
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrDefExt = extension.c_str();
  dialog.lpstrTitle = title.c_str();
  // No OFN_OVERWRITEPROMPT: the run refuses a name that exists rather than replace it. And no
  // test file made at the chosen name: the run alone makes the backup, whole or not at all.
  dialog.Flags = kCommonFlags | OFN_NOREADONLYRETURN | OFN_NOTESTFILECREATE;
  // No folder is the current one, as the volume's name is taken from there.
  const std::string folder = suggestion.folder.empty() ? ".\\" : suggestion.folder;
  return RunDialog(dialog, folder, suggestion.fileName, ::GetSaveFileNameW);
}

}  // namespace ui_win32
