#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Errors.hpp"
#include "platform/StateFolder.hpp"

namespace platform {
namespace {

constexpr mode_t kOwnerOnly = S_IRWXU;

// A folder made if missing; the umask can only narrow the mode asked for.
std::error_code MakeFolder(const std::string& path, mode_t mode) {
  if (::mkdir(path.c_str(), mode) == 0 || errno == EEXIST) return {};
  return LastOsError();
}

}  // namespace

std::error_code StateFolderPath(const std::string& program, std::string& folder) noexcept {
  // The XDG rule: a relative $XDG_STATE_HOME is invalid and ignored.
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') {
    folder = std::string(state) + "/" + program;
    return {};
  }
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return std::make_error_code(std::errc::no_such_file_or_directory);
  folder = std::string(home) + "/.local/state/" + program;
  return {};
}

std::error_code StateFolder(const std::string& program, std::string& folder) noexcept {
  if (const std::error_code error = StateFolderPath(program, folder)) return error;
  const std::string base = folder.substr(0, folder.rfind('/'));
  // $XDG_STATE_HOME itself, or ~/.local and ~/.local/state, made 0700 as the XDG rule says.
  if (!std::getenv("XDG_STATE_HOME") || std::getenv("XDG_STATE_HOME")[0] != '/') {
    const std::string local = base.substr(0, base.rfind('/'));
    if (const std::error_code error = MakeFolder(local, kOwnerOnly)) return error;
  }
  if (const std::error_code error = MakeFolder(base, kOwnerOnly)) return error;
  if (const std::error_code error = MakeFolder(folder, kOwnerOnly)) return error;
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return LastOsError();
  if (!S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::not_a_directory);
  // Another account's folder is not ours to hold key data in.
  if (st.st_uid != ::geteuid()) return std::make_error_code(std::errc::permission_denied);
  if ((st.st_mode & 07777) != kOwnerOnly && ::chmod(folder.c_str(), kOwnerOnly) != 0) {
    return LastOsError();
  }
  return {};
}

}  // namespace platform
