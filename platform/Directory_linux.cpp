#if !defined(__linux__)
#error "This file needs Linux: renameat2"
#endif
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Directory.hpp"
#include "RetryAfterSignal.hpp"
#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/Path.hpp"
#include "platform/PathInfo.hpp"

namespace platform {

std::string FolderOf(const std::string& path) {
  PathParts parts = SplitPath(path, PathStyle::Posix);
  if (parts.folder.empty()) return ".";
  if (parts.folder.size() > 1) parts.folder.pop_back();  // the root keeps its slash
  return parts.folder;
}

std::error_code SyncFolderOf(const std::string& path) noexcept {
  return SyncFolder(FolderOf(path));
}

std::error_code SyncFolder(const std::string& folder) noexcept {
  const int fd = RetryAfterSignal(
      -1, [&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return LastOsError();
  const std::error_code error = SyncFolder(fd, folder);
  static_cast<void>(::close(fd));
  return error;
}

std::error_code SyncFolder(int fd, const std::string& folder) noexcept {
  const int rc = RetryAfterSignal(
      -1, [&] { return fault::Calling(fault::Step::SyncFolder, -1, [&] { return ::fsync(fd); }); });
  if (rc != 0) return LastOsError();
  fault::Record({fault::Step::SyncFolder, {}, folder, 0, {}});
  return {};
}

std::error_code RemoveCreatedFile(const std::string& path, FileId id) noexcept {
  FileId named;
  if (const std::error_code error = IdentityOf(path, named)) return error;
  if (named != id) return Errc::FileReplaced;
  const int rc = RetryAfterSignal(-1, [&] {
    return fault::Calling(fault::Step::Remove, -1, [&] { return ::unlink(path.c_str()); });
  });
  if (rc != 0) return LastOsError();
  fault::Record({fault::Step::Remove, id, path, 0, {}});
  return {};
}

std::error_code RenameCreatedFile(const std::string& path, FileId id,
                                  const std::string& to) noexcept {
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) return LastOsError();
  if (FileId{named.st_dev, named.st_ino} != id) return Errc::FileReplaced;
  int rc = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  // Without renameat2's flags: a second name, then the first one gone; never a replacement.
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    rc = ::link(path.c_str(), to.c_str());
    if (rc == 0) rc = ::unlink(path.c_str());
  }
  return rc == 0 ? std::error_code{} : LastOsError();
}

}  // namespace platform
