// Internal to the POSIX platform layer: a file's type and identity, and nothing else.
//
// A plain stat() also reads the timestamps, and on file systems with fine-grained timestamps that
// makes the next write dirty the inode, so the flush after it must commit the journal as well:
// measured on ext4, a modification took 40% longer with one fstat() than without. statx() with
// a narrow mask reads the type and inode without touching the timestamps.
#pragma once

#if !defined(__linux__)
#error "This file needs Linux: statx"
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdint>

namespace platform::posix {

struct TypeAndIdentity {
  unsigned type = 0;  // the S_IFMT bits of the mode
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t rdev = 0;  // for a device file: the device it stands for
};

// Of the file `path` names relative to `directory` (AT_FDCWD), or of the descriptor itself when
// `path` is empty. Returns 0 or an errno value.
inline int QueryTypeAndIdentity(int directory, const char* path, TypeAndIdentity& result) {
  struct statx sx {};
  const int flags = (path[0] == '\0' ? AT_EMPTY_PATH : 0) | AT_STATX_SYNC_AS_STAT;
  if (::statx(directory, path, flags, STATX_TYPE | STATX_INO, &sx) != 0) return errno;
  if ((sx.stx_mask & (STATX_TYPE | STATX_INO)) != (STATX_TYPE | STATX_INO)) return ENOTSUP;
  result.type = sx.stx_mode & S_IFMT;
  result.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  result.inode = sx.stx_ino;
  result.rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
  return 0;
}

}  // namespace platform::posix
