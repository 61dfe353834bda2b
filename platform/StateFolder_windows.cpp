#include "platform/WindowsApi.hpp"

#include "Directory.hpp"
#include "StateFolderWalk.hpp"
#include "Win32_windows.hpp"
#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/StateFolder.hpp"
#include "platform/Utf16.hpp"

namespace platform {

// %LOCALAPPDATA% is the user's own: a folder made in it inherits a DACL for its owner, so there
// is no other account's folder on the path to look for, and `culprit` stays empty.
std::error_code WalkStateFolder(const std::string& program, bool make, std::string& folder,
                                std::string& culprit, FileId* identity) noexcept {
  culprit.clear();
  if (const std::error_code error = StateFolderPath(program, folder)) return error;
  std::wstring wide;
  if (const std::error_code error = win32::WidePath(folder, wide)) return error;
  bool made = false;
  if (make) {
    if (const int injected = fault::Inject(fault::Step::MakeFolder)) return OsError(injected);
    made = ::CreateDirectoryW(wide.c_str(), nullptr);
    if (!made && ::GetLastError() != ERROR_ALREADY_EXISTS) return win32::LastError();
  }
  const win32::Handle handle(::CreateFileW(
      wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return win32::LastError();
  FileId id;
  DWORD attributes = 0;
  if (const std::error_code error = win32::IdentityOf(handle.Get(), id, &attributes)) return error;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::make_error_code(std::errc::not_a_directory);
  }
  if (made) {
    // Its entries, then its name in %LOCALAPPDATA%, as far as the file system lets a folder be
    // flushed (Directory_windows.cpp).
    fault::Record({fault::Step::MakeFolder, id, folder, 0, {}});
    if (const std::error_code error = SyncFolder(folder)) return error;
    if (const std::error_code error = SyncFolderOf(folder)) return error;
  }
  if (identity) *identity = id;
  return {};
}

std::error_code StateFolderPath(const std::string& program, std::string& folder) noexcept {
  folder.clear();
  if (program.empty() || program == "." || program == ".." ||
      program.find_first_of(std::string("\\/:\0", 4)) != std::string::npos) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  const DWORD needed = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (needed == 0) return Errc::NoStateFolder;
  std::wstring local(needed, L'\0');
  const DWORD written = ::GetEnvironmentVariableW(L"LOCALAPPDATA", local.data(), needed);
  if (written == 0 || written >= needed) return win32::LastError();
  local.resize(written);
  while (local.size() > 3 && (local.back() == L'\\' || local.back() == L'/')) local.pop_back();
  // A full path: a drive's root and below (C:\...), or a share (\\server\...).
  const bool full =
      (local.size() >= 3 && local[1] == L':' && (local[2] == L'\\' || local[2] == L'/')) ||
      local.starts_with(L"\\\\");
  if (!full) return Errc::NoStateFolder;
  folder = ToUtf8(local) + (local.back() == L'\\' ? "" : "\\") + program;
  return {};
}

}  // namespace platform
