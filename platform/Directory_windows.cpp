#include "platform/WindowsApi.hpp"

#include "Directory.hpp"
#include "Win32_windows.hpp"
#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/Path.hpp"
#include "platform/PathInfo.hpp"

namespace platform {

std::string FolderOf(const std::string& path) {
  const PathParts parts = SplitPath(path, PathStyle::Windows);
  if (parts.folder.empty()) return ".";
  if (parts.folder.back() == ':') return parts.folder + ".";  // the drive's current folder
  return parts.folder;
}

std::error_code SyncFolderOf(const std::string& path) noexcept {
  return SyncFolder(FolderOf(path));
}

std::error_code SyncFolder(const std::string& folder) noexcept {
  std::wstring wide;
  if (const std::error_code error = win32::WidePath(folder, wide)) return error;
  if (const int injected = fault::Inject(fault::Step::SyncFolder)) return OsError(injected);
  const win32::Handle handle(::CreateFileW(wide.c_str(), GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // NTFS flushes a folder's entries through a handle to it; file systems that cannot, and
  // wine, refuse the handle or the flush, and keep their entries by their own journal or not at
  // all: nothing more can be done there, so the run goes on. A redo journal whose name is lost
  // that way leaves a run the next one cannot complete, and one whose removal is lost comes back
  // and is completed again, harmlessly (its blocks are written already); README.TXT says so.
  if (handle) static_cast<void>(::FlushFileBuffers(handle.Get()));
  fault::Record({fault::Step::SyncFolder, {}, folder, 0, {}});
  return {};
}

// The file is opened, compared and deleted through one handle, so what is deleted is what was
// compared, whatever is renamed meanwhile; a link put in its place is looked at, not followed.
std::error_code RemoveCreatedFile(const std::string& path, FileId id) noexcept {
  std::wstring wide;
  if (const std::error_code error = win32::WidePath(path, wide)) return error;
  if (const int injected = fault::Inject(fault::Step::Examine)) return OsError(injected);
  const win32::Handle file(
      ::CreateFileW(wide.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return win32::LastError();
  FileId named;
  if (const std::error_code error = win32::IdentityOf(file.Get(), named)) return error;
  if (named != id) return Errc::FileReplaced;
  if (const int injected = fault::Inject(fault::Step::Remove)) return OsError(injected);
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (!::SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition,
                                    sizeof disposition)) {
    return win32::LastError();
  }
  fault::Record({fault::Step::Remove, id, path, 0, {}});
  return {};
}

std::error_code RenameCreatedFile(const std::string& path, FileId id,
                                  const std::string& to) noexcept {
  FileId named;
  if (const std::error_code error = IdentityOf(path, named)) return error;
  if (named != id) return Errc::FileReplaced;
  std::wstring from, wideTo;
  if (const std::error_code error = win32::WidePath(path, from)) return error;
  if (const std::error_code error = win32::WidePath(to, wideTo)) return error;
  // No MOVEFILE_REPLACE_EXISTING: a file named `to` stays, and the move fails.
  if (!::MoveFileExW(from.c_str(), wideTo.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return win32::LastError();
  }
  return {};
}

}  // namespace platform
