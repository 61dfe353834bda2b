/*
 * Asks the kernel what a path names without opening it: IdentityOf gives the file's device and
 * inode, NamesBlockDevice a plain yes or no.
 */
#if !defined(__linux__)
#error "This file needs Linux: statx, through TypeAndIdentity_linux.hpp"
#endif
#include <fcntl.h>

#include <cerrno>

#include "RetryAfterSignal.hpp"
#include "TypeAndIdentity_linux.hpp"
#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/PathInfo.hpp"

namespace platform {

std::error_code IdentityOf(const std::string& path, FileId& id) noexcept {
  if (path.find('\0') != std::string::npos) return Errc::InvalidPath;
  posix::TypeAndIdentity file;
  const int rc = RetryAfterSignal(-1, [&] {
    return fault::Calling(fault::Step::Examine, -1, [&] {
      // The query returns its error number, so it is put into errno beside a -1: the pair
      // RetryAfterSignal tests, where EINTR runs the query again.
      errno = posix::QueryTypeAndIdentity(AT_FDCWD, path.c_str(), file);
      return errno == 0 ? 0 : -1;
    });
  });
  if (rc != 0) return LastOsError();
  id = {file.device, file.inode};
  return {};
}

bool NamesBlockDevice(const std::string& path) noexcept {
  posix::TypeAndIdentity file;
  // Any failure answers false, so a path that cannot be examined counts as no block device.
  return path.find('\0') == std::string::npos &&
         posix::QueryTypeAndIdentity(AT_FDCWD, path.c_str(), file) == 0 && file.type == S_IFBLK;
}

}  // namespace platform
