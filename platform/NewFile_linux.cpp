#if !defined(__linux__)
#error "This file needs Linux: O_TMPFILE, renameat2 and /proc/self/fd"
#endif
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "Directory.hpp"
#include "RetryAfterSignal.hpp"
#include "TemporaryNames_posix.hpp"
#include "TypeAndIdentity_linux.hpp"
#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/NewFile.hpp"
#include "platform/Path.hpp"

namespace platform {
namespace {

using fault::Calling;
using fault::Step;

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// Anything at all under the name, a dangling link included.
std::error_code CheckNameFree(const std::string& path) {
  struct stat entry {};
  if (::fstatat(AT_FDCWD, path.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
    return std::make_error_code(std::errc::file_exists);
  }
  return errno == ENOENT ? std::error_code{} : LastOsError();
}

// O_TMPFILE is refused by kernels and file systems that lack it, each in its own way.
bool LacksUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// An unnamed file in `folder`, or, where the file system has none, one under a temporary name
// beside the target, made with O_EXCL.
int CreateUnnamed(const std::string& folder, const std::string& path, std::string& temporary) {
  const int fd = RetryAfterSignal(-1, [&] {
    return Calling(Step::Create, -1, [&] {
      return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC | O_NOCTTY, kOwnerOnly);
    });
  });
  if (fd >= 0 || !LacksUnnamedFiles(errno)) return fd;
  std::string name = folder + "/." + SplitPath(path, PathStyle::Posix).name + ".XXXXXX";
  const int named = posix::CreateTemporary(name);
  if (named >= 0) temporary = name;
  return named;
}

// Where the owner-only mode cannot be set because the file system keeps no modes (FAT, through
// the kernel or FUSE), and only then, the file is made all the same.
bool KeepsNoModes(int error) { return error == ENOSYS || error == EPERM || error == EOPNOTSUPP; }

// One call that gives the file its name, asked of the fault seam first, so a test can fail it
// or act between one attempt at the name and the next.
template <typename Call>
int Naming(const Call& call) {
  return RetryAfterSignal(-1, [&] { return Calling(Step::Link, -1, call); });
}

// File systems without renameat2's flags or hard links (FAT through FUSE) cannot rename without
// replacing. There the name is first claimed with O_EXCL by an empty file, which the rename
// then replaces, only if the name still names that file. A crash in between leaves that empty
// file under the name, never a partial one.
int ClaimAndRename(const std::string& temporary, const std::string& path) {
  const int claim = RetryAfterSignal(-1, [&] {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, S_IRUSR);
  });
  if (claim < 0) return -1;
  struct stat claimed {};
  const int examined = ::fstat(claim, &claimed);
  static_cast<void>(::close(claim));
  struct stat now {};
  if (examined != 0 || ::lstat(path.c_str(), &now) != 0 || now.st_dev != claimed.st_dev ||
      now.st_ino != claimed.st_ino) {
    errno = EEXIST;  // another file took the name from the claim
    return -1;
  }
  if (Naming([&] { return ::rename(temporary.c_str(), path.c_str()); }) != 0) {
    const int error = errno;
    // The claim goes again, but only if the name still names it: never a file put there since.
    static_cast<void>(RemoveCreatedFile(path, {claimed.st_dev, claimed.st_ino}));
    errno = error;
    return -1;
  }
  return 0;
}

// Links the unnamed file at `path`; a link never replaces what is there.
int LinkUnnamed(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  int rc = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
  // Without /proc, only a process that may read any folder can link a descriptor.
  if (rc != 0 && errno == ENOENT) rc = ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
  return rc;
}

// Renames the temporary file to `path`, never replacing what is there.
int RenameTemporary(const std::string& temporary, const std::string& path) {
  int rc = Naming([&] {
    return ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  });
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    rc = Naming([&] { return ::link(temporary.c_str(), path.c_str()); });
    if (rc == 0) static_cast<void>(::unlink(temporary.c_str()));
    if (rc != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS)) {
      rc = ClaimAndRename(temporary, path);
    }
  }
  return rc;
}

}  // namespace

std::error_code NewFile::Create(const std::string& path, NewFile& result) noexcept {
  if (path.find('\0') != std::string::npos) return Errc::InvalidPath;
  if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
  if (const std::error_code error = CheckNameFree(path)) return error;
  NewFile made;
  made.path_ = path;
  const int fd = CreateUnnamed(FolderOf(path), path, made.temporary_);
  if (fd < 0) return LastOsError();
  made.file_ = File(fd, {});
  // The mode asked for may have been narrowed by the umask, never widened; set it in full.
  if (::fchmod(fd, kOwnerOnly) != 0) {
    if (!KeepsNoModes(errno)) return LastOsError();
    made.modeNotKept_ = LastOsError();
  }
  posix::TypeAndIdentity file;
  if (const int error = posix::QueryTypeAndIdentity(fd, "", file)) return OsError(error);
  made.id_ = {file.device, file.inode};
  made.file_.id_ = made.id_;
  fault::Record({Step::Create, made.id_, path, 0, {}});
  result = std::move(made);
  return {};
}

std::error_code NewFile::Name(std::error_code& folderError) noexcept {
  folderError = {};
  if (named_ || !file_.IsOpen()) return std::make_error_code(std::errc::bad_file_descriptor);
  const int rc = temporary_.empty() ? Naming([&] { return LinkUnnamed(file_.handle_, path_); })
                                    : RenameTemporary(temporary_, path_);
  if (rc != 0) return LastOsError();
  if (!temporary_.empty()) posix::ForgetTemporary(temporary_);
  fault::Record({Step::Link, id_, path_, 0, {}});
  return Named(folderError);
}

void NewFile::Discard() noexcept {
  if (!named_ && !temporary_.empty()) {
    static_cast<void>(::unlink(temporary_.c_str()));
    posix::ForgetTemporary(temporary_);
  }
  temporary_.clear();
  static_cast<void>(file_.Close());
}

}  // namespace platform
