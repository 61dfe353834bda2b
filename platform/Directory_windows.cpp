#include <windows.h>

#include "platform/Directory.hpp"
#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/PathInfo.hpp"
#include "platform/Win32_windows.hpp"

namespace platform {

std::string FolderOf(const std::string& path) {
  const std::size_t delimiter = path.find_last_of("\\/:");
  if (delimiter == std::string::npos) return ".";
  if (path[delimiter] == ':') return path.substr(0, delimiter + 1) + ".";
  return delimiter == 0 ? path.substr(0, 1) : path.substr(0, delimiter + 1);
}

std::error_code SyncFolderOf(const std::string& path) noexcept {
  std::wstring wide;
  if (const std::error_code error = win32::WidePath(FolderOf(path), wide)) return error;
  if (const int injected = fault::Inject(fault::Step::SyncFolder)) return OsError(injected);
  const HANDLE folder =
      ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // NTFS flushes a folder's entries through a handle to it; file systems that cannot, and
  // wine, refuse the handle or the flush, and keep their entries by their own journal or not at
  // all: nothing more can be done there.
  if (folder == INVALID_HANDLE_VALUE) return {};
  static_cast<void>(::FlushFileBuffers(folder));
  ::CloseHandle(folder);
  return {};
}

std::error_code RemoveCreatedFile(const std::string& path, FileId id) noexcept {
  FileId named;
  if (const std::error_code error = IdentityOf(path, named)) return error;
  if (named != id) return Errc::FileReplaced;
  std::wstring wide;
  if (const std::error_code error = win32::WidePath(path, wide)) return error;
  if (const int injected = fault::Inject(fault::Step::Remove)) return OsError(injected);
  return ::DeleteFileW(wide.c_str()) ? std::error_code{} : win32::LastError();
}

}  // namespace platform
