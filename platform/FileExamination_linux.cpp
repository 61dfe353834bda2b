#if !defined(__linux__)
#error "This file needs Linux: /proc/self/fd and statfs's f_fsid"
#endif
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "RetryAfterSignal.hpp"
#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/FileExamination.hpp"

namespace platform {

struct ExaminationAccess {
  static int Handle(const File& file) { return file.handle_; }
};

namespace {

std::string AccountName(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name && found->pw_name[0] != '\0') {
    return found->pw_name;
  }
  return "user " + std::to_string(uid);
}

}  // namespace

std::error_code OpenToExamine(const std::string& path, File& result) noexcept {
  if (path.find('\0') != std::string::npos) return Errc::InvalidPath;
  const int fd = RetryAfterSignal(-1, [&] {
    return fault::Calling(fault::Step::Open, -1, [&] {
      return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    });
  });
  if (fd < 0) return LastOsError();
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const std::error_code error = LastOsError();
    static_cast<void>(::close(fd));
    return error;
  }
  if (!S_ISREG(st.st_mode)) {
    static_cast<void>(::close(fd));
    return Errc::UnsupportedFileType;
  }
  result = File(fd, {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
  return {};
}

namespace {

std::error_code Judge(const struct stat& st, const File& volume, Ownership& ownership) {
  struct stat vst {};
  if (::fstat(ExaminationAccess::Handle(volume), &vst) != 0) return LastOsError();
  ownership.owner = AccountName(st.st_uid);
  ownership.trusted = st.st_uid == ::geteuid() || st.st_uid == 0 || st.st_uid == vst.st_uid;
  ownership.othersMayWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  ownership.links = st.st_nlink;
  return {};
}

}  // namespace

std::error_code OwnershipOf(const File& file, const File& volume, Ownership& ownership) noexcept {
  struct stat st {};
  if (::fstat(ExaminationAccess::Handle(file), &st) != 0) return LastOsError();
  return Judge(st, volume, ownership);
}

std::error_code OwnershipAt(const std::string& path, const File& volume,
                            Ownership& ownership) noexcept {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return LastOsError();
  return Judge(st, volume, ownership);
}

std::error_code CurrentPathOf(const File& file, std::string& path) noexcept {
  const std::string self = "/proc/self/fd/" + std::to_string(ExaminationAccess::Handle(file));
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = ::readlink(self.c_str(), buffer.data(), buffer.size());
    if (n < 0) return LastOsError();
    if (static_cast<std::size_t>(n) < buffer.size()) {
      path.assign(buffer.data(), static_cast<std::size_t>(n));
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  // A file with no name any more, or none this process can reach (another mount namespace).
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.empty() || path[0] != '/' ||
      (path.size() > kDeleted.size() && path.ends_with(kDeleted))) {
    return std::make_error_code(std::errc::no_such_file_or_directory);
  }
  return {};
}

std::uint64_t FileSystemIdOf(const File& file) noexcept {
  struct statfs fs {};
  if (::fstatfs(ExaminationAccess::Handle(file), &fs) != 0) return 0;
  std::uint64_t id = 0;
  static_assert(sizeof fs.f_fsid <= sizeof id);
  std::memcpy(&id, &fs.f_fsid, sizeof fs.f_fsid);
  return id;
}

std::error_code NamesEndingIn(const std::string& folder, std::string_view suffix,
                              std::vector<std::string>& names) noexcept {
  names.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    return errno == ENOENT || errno == ENOTDIR ? std::error_code{} : LastOsError();
  }
  errno = 0;
  while (const struct dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() > suffix.size() && name.ends_with(suffix)) names.emplace_back(name);
  }
  const std::error_code error = errno ? LastOsError() : std::error_code{};
  static_cast<void>(::closedir(dir));
  return error;
}

}  // namespace platform
