// The floor of a swap: only the system calls a journaled swap makes, in its order, and the
// hashes its journal holds; nothing else. A program of its own (SwapFloor.cpp) and the benchmark's
// baseline both make it, so the command-line tool and the core are measured against the same.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Sha256.hpp"

namespace bench {

// Returns 0 when the swap is done, 1 when a call failed.
inline int JournaledSwapFloor(const std::string& volume) {
  std::array<std::uint8_t, 1056> first{};
  std::array<std::uint8_t, 1056> second{};
  const std::string journal = volume + ".kdjournal";
  const std::string folder = volume.substr(0, volume.rfind('/') + 1) + ".";
  const int fd = ::open(volume.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::lseek(fd, 0, SEEK_END) < 7200) return 1;
  // The journal of an interrupted run, looked for beside the volume and in the state folder:
  // there is none.
  const char* home = std::getenv("HOME");
  const std::string state =
      std::string(home ? home : "") + "/.local/state/veilbox-keydata/0-0.kdjournal";
  if (::open(journal.c_str(), O_RDONLY | O_CLOEXEC) >= 0 ||
      ::open(state.c_str(), O_RDONLY | O_CLOEXEC) >= 0) {
    return 1;
  }
  if (::pread(fd, first.data(), first.size(), 0) != 1056 ||
      ::pread(fd, second.data(), second.size(), 6144) != 1056) {
    return 1;
  }
  // The journal: a hash of each sector before and after, the after images, a checksum.
  std::array<std::uint8_t, 12 + 2 * 3 * 64 + 2 * 1056 + 32> bytes{};
  std::size_t at = 12;
  for (const auto* block : {&first, &second}) {
    for (std::size_t sector = 0; sector < 3; ++sector) {
      platform::Sha256Digest digest{};
      const std::size_t size = sector < 2 ? 512 : 32;
      if (platform::Sha256(std::span(*block).subspan(sector * 512, size), digest)) return 1;
      std::copy(digest.begin(), digest.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
      at += 2 * digest.size();  // the after image's hash is the other block's: not counted twice
    }
  }
  std::copy(second.begin(), second.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  std::copy(first.begin(), first.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 1056));
  platform::Sha256Digest checksum{};
  if (platform::Sha256(std::span(bytes).first(bytes.size() - 32), checksum)) return 1;
  const int made = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
  const std::string self = "/proc/self/fd/" + std::to_string(made);
  if (made < 0 || ::pwrite(made, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size()) ||
      ::fdatasync(made) != 0 ||
      ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, journal.c_str(), AT_SYMLINK_FOLLOW) != 0 ||
      ::close(made) != 0) {
    return 1;
  }
  const auto syncFolder = [&] {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return dir >= 0 && ::fsync(dir) == 0 && ::close(dir) == 0;
  };
  if (!syncFolder()) return 1;
  if (::pwrite(fd, second.data(), second.size(), 0) != 1056 ||
      ::pwrite(fd, first.data(), first.size(), 6144) != 1056 || ::fdatasync(fd) != 0) {
    return 1;
  }
  if (::unlink(journal.c_str()) != 0 || !syncFolder() || ::close(fd) != 0) return 1;
  return 0;
}

// The same swap without a journal, as the program made it before: the floor it had.
inline int UnjournaledSwapFloor(const std::string& volume) {
  std::array<std::uint8_t, 1056> first{};
  std::array<std::uint8_t, 1056> second{};
  const int fd = ::open(volume.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::lseek(fd, 0, SEEK_END) < 7200) return 1;
  if (::pread(fd, first.data(), first.size(), 0) != 1056 ||
      ::pread(fd, second.data(), second.size(), 6144) != 1056 ||
      ::pwrite(fd, second.data(), second.size(), 0) != 1056 ||
      ::pwrite(fd, first.data(), first.size(), 6144) != 1056 || ::fdatasync(fd) != 0 ||
      ::close(fd) != 0) {
    return 1;
  }
  return 0;
}

}  // namespace bench
