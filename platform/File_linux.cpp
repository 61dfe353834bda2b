#if !defined(__linux__)
#error "This file needs Linux: statx, through TypeAndIdentity_linux.hpp"
#endif
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "RetryAfterSignal.hpp"
#include "TypeAndIdentity_linux.hpp"
#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/File.hpp"

namespace platform {
namespace {

using fault::Calling;
using fault::Step;

int OpenRetrying(const char* path, int flags) {
  return RetryAfterSignal(
      -1, [&] { return Calling(Step::Open, -1, [&] { return ::open(path, flags); }); });
}

// Closes a descriptor we are abandoning; its result cannot change what the caller reports.
void Discard(int fd) noexcept { static_cast<void>(::close(fd)); }

// The descriptor's file, if it is one we may open: regular files and block devices only. A block
// device is opened once more with O_EXCL, which fails while it is mounted or otherwise in use.
std::error_code CheckType(const char* path, int flags, int& fd, FileId& id) {
  posix::TypeAndIdentity file;
  if (const int error = posix::QueryTypeAndIdentity(fd, "", file)) return OsError(error);
  if (file.type == S_IFDIR) return OsError(EISDIR);
  if (file.type == S_IFBLK) {
    const int exclusive = RetryAfterSignal(-1, [&] { return ::open(path, flags | O_EXCL); });
    if (exclusive < 0) return LastOsError();
    posix::TypeAndIdentity again;
    if (posix::QueryTypeAndIdentity(exclusive, "", again) != 0 || again.type != S_IFBLK ||
        again.rdev != file.rdev) {
      Discard(exclusive);
      return OsError(EBUSY);
    }
    Discard(std::exchange(fd, exclusive));
  } else if (file.type != S_IFREG) {
    return Errc::UnsupportedFileType;
  }
  id = {file.device, file.inode};
  return {};
}

std::error_code ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) return LastOsError();
  return {};
}

// Linux locks are advisory: this keeps out every opener that locks the same way (another run of
// this program, for one), not a process that simply opens the file.
std::error_code LockExclusive(int fd) {
  const int rc = RetryAfterSignal(
      -1, [&] { return Calling(Step::Lock, -1, [&] { return ::flock(fd, LOCK_EX | LOCK_NB); }); });
  if (rc == 0) return {};
  return errno == EWOULDBLOCK ? std::error_code(Errc::InUse) : LastOsError();
}

bool FitsOffset(std::uint64_t offset, std::size_t length) {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  return offset <= kMax && length <= kMax - offset;
}

// The loop reads and writes share: moves the whole buffer, however the OS splits it, or fails.
// `transfer(done)` moves what it can of the rest, starting `done` bytes in.
template <typename Transfer>
std::error_code TransferAll(Step step, std::uint64_t offset, std::size_t length,
                            const Transfer& transfer) {
  if (!FitsOffset(offset, length)) return Errc::OffsetOutOfRange;
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = RetryAfterSignal(
        ssize_t{-1}, [&] { return Calling(step, ssize_t{-1}, [&] { return transfer(done); }); });
    if (n < 0) return LastOsError();
    if (n == 0) return Errc::IncompleteTransfer;  // end of file, or a device that takes no more
    done += static_cast<std::size_t>(n);
  }
  return {};
}

int OpenFlags(FileAccess access) {
  switch (access) {
    case FileAccess::ReadOnly:
      return O_RDONLY;
    case FileAccess::WriteOnly:
      return O_WRONLY;
    case FileAccess::ReadWrite:
      return O_RDWR;
  }
  return O_RDONLY;
}

}  // namespace

void File::Release(NativeHandle handle) noexcept { Discard(handle); }

std::error_code File::OpenExisting(const std::string& path, FileAccess access, File& result,
                                   Locking locking) noexcept {
  // open() would stop at an embedded NUL and reach another file than the one named.
  if (path.find('\0') != std::string::npos) return Errc::InvalidPath;
  if (locking == Locking::Deferred && access != FileAccess::ReadOnly) {
    return std::make_error_code(std::errc::invalid_argument);
  }

  // No O_CREAT, no O_TRUNC: only an existing file opens, and its length stays. O_NONBLOCK keeps
  // the open of a FIFO from waiting for a writer; it is cleared once the type is known.
  const int flags = OpenFlags(access) | O_CLOEXEC | O_NOCTTY;
  int fd = OpenRetrying(path.c_str(), flags | O_NONBLOCK);
  if (fd < 0) return LastOsError();

  FileId id;
  std::error_code error = CheckType(path.c_str(), flags | O_NONBLOCK, fd, id);
  if (!error) error = ClearNonBlocking(fd);
  if (!error && locking == Locking::Exclusive) error = LockExclusive(fd);
  if (error) {
    Discard(fd);
    return error;
  }
  result = File(fd, id);
  return {};
}

std::error_code File::Lock() noexcept { return LockExclusive(handle_); }

std::error_code File::Size(std::uint64_t& size) const noexcept {
  // SEEK_END answers for block devices too, where st_size is 0. Transfers are positioned, so the
  // moved file offset does not matter.
  const off_t end = RetryAfterSignal(off_t{-1}, [&] {
    return Calling(Step::Size, off_t{-1}, [&] { return ::lseek(handle_, 0, SEEK_END); });
  });
  if (end < 0) return LastOsError();
  size = static_cast<std::uint64_t>(end);
  return {};
}

std::error_code File::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const noexcept {
  return TransferAll(Step::Read, offset, buffer.size(), [&](std::size_t done) {
    return ::pread(handle_, buffer.data() + done, buffer.size() - done,
                   static_cast<off_t>(offset + done));
  });
}

std::error_code File::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> buffer) noexcept {
  const std::error_code error =
      TransferAll(Step::Write, offset, buffer.size(), [&](std::size_t done) {
        return ::pwrite(handle_, buffer.data() + done, buffer.size() - done,
                        static_cast<off_t>(offset + done));
      });
  if (!error) fault::Record({Step::Write, id_, {}, offset, buffer});
  return error;
}

std::error_code File::Flush() noexcept {
  const int rc = RetryAfterSignal(
      -1, [&] { return Calling(Step::Flush, -1, [&] { return ::fdatasync(handle_); }); });
  if (rc != 0) return LastOsError();
  fault::Record({Step::Flush, id_, {}, 0, {}});
  return {};
}

std::error_code File::Close() noexcept {
  if (handle_ == kInvalid) return {};
  const int fd = std::exchange(handle_, kInvalid);
  const int injected = fault::Inject(Step::Close);
  // Never retried: Linux releases the descriptor even when close fails, also on EINTR, and a
  // retry could close a descriptor another thread has just been given. An EINTR is no failure:
  // written data was flushed before, and the descriptor is gone.
  const int rc = ::close(fd);
  const int error = injected ? injected : (rc == 0 ? 0 : errno);
  return error == 0 || error == EINTR ? std::error_code{} : OsError(error);
}

}  // namespace platform
