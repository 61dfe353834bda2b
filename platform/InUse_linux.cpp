#if !defined(__linux__)
#error "This file needs Linux: write leases (F_SETLEASE) and loop devices in /sys/block"
#endif
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "RetryAfterSignal.hpp"
#include "TypeAndIdentity_linux.hpp"
#include "platform/Errors.hpp"
#include "platform/InUse.hpp"

namespace platform {
namespace {

enum class Lease { Granted, Refused, Unavailable };

// A write lease taken and let go at once. Were the file opened in that instant, the kernel would
// tell the lease's holder by a signal, SIGIO unless told another, and SIGIO ends a process: it
// is told SIGURG, which is ignored unless caught, and nothing here catches it.
Lease TryWriteLease(int fd, std::error_code& unlockError) {
  if (::fcntl(fd, F_SETSIG, SIGURG) != 0) return Lease::Unavailable;
  Lease lease = Lease::Granted;
  if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) {
    // EAGAIN: another descriptor is open. Else EACCES (neither the file's owner nor CAP_LEASE),
    // EINVAL (a file system without leases, or leases turned off), and the like.
    lease = errno == EAGAIN ? Lease::Refused : Lease::Unavailable;
  } else if (::fcntl(fd, F_SETLEASE, F_UNLCK) != 0) {
    unlockError = LastOsError();  // held until the file is closed: other openers would wait
  }
  static_cast<void>(::fcntl(fd, F_SETSIG, 0));
  return lease;
}

// What /sys shows as the backing file of an attached loop device `name` ("loop3"); false for
// a device that is not attached (it has no loop/ folder then) or cannot be read.
bool ReadBackingFile(std::string_view name, std::string& path) {
  const std::string attribute = "/sys/block/" + std::string(name) + "/loop/backing_file";
  const int fd =
      RetryAfterSignal(-1, [&] { return ::open(attribute.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return false;
  std::array<char, 4097> buffer;  // a sysfs attribute is at most a page
  const ssize_t n =
      RetryAfterSignal(ssize_t{-1}, [&] { return ::read(fd, buffer.data(), buffer.size()); });
  static_cast<void>(::close(fd));
  if (n <= 0) return false;
  path.assign(buffer.data(), static_cast<std::size_t>(n));
  if (path.back() == '\n') path.pop_back();
  return !path.empty();
}

std::optional<unsigned> LoopNumber(std::string_view name) {
  constexpr std::string_view prefix = "loop";
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return std::nullopt;
  unsigned number = 0;
  const char* end = name.data() + name.size();
  const auto [stop, error] = std::from_chars(name.data() + prefix.size(), end, number);
  if (error != std::errc() || stop != end || number >= (1u << 30)) return std::nullopt;
  return number;
}

// The attached loop device whose backing file is `id`, by the path /sys shows (readable by every
// account), compared by device and inode. A backing file whose name was removed shows as
// "NAME (deleted)" and is not found by it; its loop device still holds the file open, so the
// lease is refused all the same.
std::optional<unsigned> LoopDeviceOver(const FileId& id) {
  const std::unique_ptr<DIR, int (*)(DIR*)> block(::opendir("/sys/block"), &::closedir);
  if (!block) return std::nullopt;
  while (const dirent* entry = ::readdir(block.get())) {
    const std::optional<unsigned> number = LoopNumber(entry->d_name);
    std::string backing;
    if (!number || !ReadBackingFile(entry->d_name, backing)) continue;
    posix::TypeAndIdentity file;
    if (posix::QueryTypeAndIdentity(AT_FDCWD, backing.c_str(), file) == 0 &&
        FileId{file.device, file.inode} == id) {
      return number;
    }
  }
  return std::nullopt;
}

}  // namespace

std::error_code CheckNotInUse(const File& file) noexcept {
  std::error_code unlockError;
  const Lease lease = TryWriteLease(file.handle_, unlockError);
  if (unlockError) return unlockError;
  // Granted: no other descriptor is open, and so no loop device is attached over the file.
  if (lease == Lease::Granted) return {};
  if (const std::optional<unsigned> loop = LoopDeviceOver(file.Id())) return LoopDeviceError(*loop);
  // Without a lease, whether another program has it open cannot be told: the run goes on.
  return lease == Lease::Refused ? std::error_code(Errc::OpenElsewhere) : std::error_code();
}

}  // namespace platform
