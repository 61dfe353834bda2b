/*
 * Answers both questions from one query of type and identity: NamesNothingOrDirectory reads the
 * type or the error number, IdentityOf the device and inode.
 */
#include <fcntl.h>

#include <cerrno>

#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/PathInfo.hpp"
#include "platform/RetryAfterSignal.hpp"
#include "platform/TypeAndIdentity_posix.hpp"

namespace platform {

bool NamesNothingOrDirectory(const std::string& path) noexcept {
  // A NUL would cut the path short, so it names nothing that could be opened unchanged.
  if (path.empty() || path.find('\0') != std::string::npos) return true;
  posix::TypeAndIdentity file;
  const int error = posix::QueryTypeAndIdentity(AT_FDCWD, path.c_str(), file);
  if (error == 0) return file.type == S_IFDIR;
  // ENOTDIR means a part on the way is no folder, as in "a.txt/b" where a.txt is a file. Any other
  // error, EACCES for one, gives false.
  return error == ENOENT || error == ENOTDIR;
}

std::error_code IdentityOf(const std::string& path, FileId& id) noexcept {
  // Without this check "a\0b" would yield the identity of "a".
  if (path.find('\0') != std::string::npos) return Errc::InvalidPath;
  posix::TypeAndIdentity file;
  const int rc = RetryAfterSignal(-1, [&] {
    return fault::Calling(fault::Step::Examine, -1, [&] {
      errno = posix::QueryTypeAndIdentity(AT_FDCWD, path.c_str(), file);
      return errno == 0 ? 0 : -1;
    });
  });
  if (rc != 0) return LastOsError();
  id = {file.device, file.inode};
  return {};
}

}  // namespace platform
