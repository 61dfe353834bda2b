#include <fcntl.h>

#include "platform/PathInfo.hpp"
#include "platform/TypeAndIdentity_posix.hpp"

namespace platform {

bool NamesExistingNonDirectory(const std::string& path) noexcept {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  posix::TypeAndIdentity file;
  return posix::QueryTypeAndIdentity(AT_FDCWD, path.c_str(), file) == 0 && file.type != S_IFDIR;
}

}  // namespace platform
