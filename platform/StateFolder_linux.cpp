#if !defined(__linux__)
#error "This file needs Linux: O_PATH"
#endif
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Directory.hpp"
#include "RetryAfterSignal.hpp"
#include "StateFolderWalk.hpp"
#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/StateFolder.hpp"

namespace platform {
namespace {

constexpr mode_t kOwnerOnly = S_IRWXU;

// A folder's descriptor, closed when it goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) static_cast<void>(::close(fd_));
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The walk's first folder (HOME or XDG_STATE_HOME, without a delimiter at its end) and the names
// below it, the program's last.
struct Plan {
  std::string start;
  bool startMayBeMade = false;  // XDG_STATE_HOME is made where missing; HOME never is
  std::vector<std::string> names;
};

std::string WithoutTrailingDelimiters(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::error_code MakePlan(const std::string& program, Plan& plan) {
  if (program.empty() || program == "." || program == ".." ||
      program.find_first_of(std::string("/\0", 2)) != std::string::npos) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  // The XDG rule: a relative $XDG_STATE_HOME is invalid and ignored.
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') {
    plan = {WithoutTrailingDelimiters(state), true, {program}};
    return {};
  }
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return Errc::NoStateFolder;
  plan = {WithoutTrailingDelimiters(home), false, {".local", "state", program}};
  return {};
}

std::string PathOf(const Plan& plan) {
  std::string path = plan.start;
  for (const std::string& name : plan.names) path = Join(path, name);
  return path;
}

// Whether no other account could change what the folder holds: owned by this user (or, above
// the program's own folder, by root), with no group or other write bit, sticky or not. Where
// the folder has an access list, the group bits are its mask, which bounds what any named user
// or group is granted: a write granted to anyone else shows there as well.
bool Trusted(const struct stat& folder, bool programs) {
  const uid_t user = ::geteuid();
  if (folder.st_uid != user && (programs || folder.st_uid != 0)) return false;
  return (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

class Walk {
 public:
  Walk(bool make, std::string& culprit) : make_(make), culprit_(culprit) {}

  // Opens the start folder's parent by its path, links and all, unchecked: the folders above
  // HOME (or XDG_STATE_HOME) are where the system put the user's home, and HOME may be reached
  // through them as it is. HOME itself and everything below it are checked.
  std::error_code Begin(const std::string& start, bool mayBeMade) {
    if (start == "/") {
      path_ = start;
      folder_ = Descriptor(
          RetryAfterSignal(-1, [&] { return ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC); }));
      if (!folder_) return Failed(LastOsError());
      return Check(false, false);
    }
    path_ = FolderOf(start);
    folder_ = Descriptor(RetryAfterSignal(
        -1, [&] { return ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    if (!folder_) return Failed(LastOsError());
    return Enter(start.substr(start.rfind('/') + 1), mayBeMade, false);
  }

  // Goes down into `name`, opened without following a link, made first where it is missing and
  // `mayBeMade`; then checks it.
  std::error_code Enter(const std::string& name, bool mayBeMade, bool programs) {
    const std::string path = Join(path_, name);
    bool made = false;
    Descriptor next = Open(name);
    if (!next && errno == ENOENT && make_ && mayBeMade) {
      const int rc = RetryAfterSignal(-1, [&] {
        return fault::Calling(fault::Step::MakeFolder, -1,
                              [&] { return ::mkdirat(folder_.Get(), name.c_str(), kOwnerOnly); });
      });
      if (rc != 0 && errno != EEXIST) {  // EEXIST: made meanwhile, and checked as any other
        path_ = path;
        return Failed(LastOsError());
      }
      made = rc == 0;
      next = Open(name);
    }
    if (!next) {
      const int error = errno;
      struct stat entry {};
      const bool link = (error == ELOOP || error == ENOTDIR) &&
                        ::fstatat(folder_.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISLNK(entry.st_mode);
      path_ = path;
      return Failed(link ? make_error_code(Errc::StateFolderNotTrusted) : OsError(error));
    }
    Descriptor above = std::exchange(folder_, std::move(next));
    const std::string abovePath = std::exchange(path_, path);
    if (const std::error_code error = Check(programs, made)) return error;
    if (made) {
      // Flushed, then its name flushed into the folder above, each before the next is made: a
      // journal made in it must not lose its folder in a power cut.
      fault::Record({fault::Step::MakeFolder, id_, path_, 0, {}});
      if (const std::error_code error = Sync(folder_, path_)) return error;
      if (const std::error_code error = Sync(above, abovePath)) return error;
    }
    return {};
  }

  FileId Id() const { return id_; }

 private:
  Descriptor Open(const std::string& name) const {
    return Descriptor(RetryAfterSignal(-1, [&] {
      return ::openat(folder_.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }));
  }

  // What the open folder is, asked of the descriptor walked, never of a path. The program's own
  // folder is set to 0700 when this walk makes things, as is every folder it made (the umask
  // may have narrowed the mode asked for).
  std::error_code Check(bool programs, bool made) {
    struct stat folder {};
    if (::fstat(folder_.Get(), &folder) != 0) return Failed(LastOsError());
    if (!Trusted(folder, programs)) return Failed(Errc::StateFolderNotTrusted);
    id_ = {static_cast<std::uint64_t>(folder.st_dev), static_cast<std::uint64_t>(folder.st_ino)};
    if (make_ && (programs || made) && (folder.st_mode & 07777) != kOwnerOnly) {
      const Descriptor readable = Readable(folder_);
      if (!readable || ::fchmod(readable.Get(), kOwnerOnly) != 0) return Failed(LastOsError());
    }
    return {};
  }

  // An O_PATH descriptor serves for walking and asking, not for fsync or fchmod: the folder is
  // opened again as "." in itself, which reaches the same folder whatever its name names now.
  static Descriptor Readable(const Descriptor& folder) {
    return Descriptor(RetryAfterSignal(
        -1, [&] { return ::openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  }

  std::error_code Sync(const Descriptor& folder, const std::string& path) {
    const Descriptor readable = Readable(folder);
    std::error_code error = readable ? SyncFolder(readable.Get(), path) : LastOsError();
    if (error) culprit_ = path;
    return error;
  }

  std::error_code Failed(std::error_code error) {
    culprit_ = path_;
    return error;
  }

  bool make_;
  std::string& culprit_;
  Descriptor folder_;
  std::string path_;
  FileId id_;
};

}  // namespace

std::error_code WalkStateFolder(const std::string& program, bool make, std::string& folder,
                                std::string& culprit, FileId* identity) noexcept {
  folder.clear();
  culprit.clear();
  Plan plan;
  if (const std::error_code error = MakePlan(program, plan)) return error;
  folder = PathOf(plan);
  Walk walk(make, culprit);
  if (const std::error_code error = walk.Begin(plan.start, plan.startMayBeMade)) return error;
  for (std::size_t i = 0; i < plan.names.size(); ++i) {
    const bool programs = i + 1 == plan.names.size();
    if (const std::error_code error = walk.Enter(plan.names[i], true, programs)) return error;
  }
  if (identity) *identity = walk.Id();
  return {};
}

std::error_code StateFolderPath(const std::string& program, std::string& folder) noexcept {
  folder.clear();
  Plan plan;
  if (const std::error_code error = MakePlan(program, plan)) return error;
  folder = PathOf(plan);
  return {};
}

}  // namespace platform
