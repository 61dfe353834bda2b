#include <sys/stat.h>

#include "platform/PathInfo.hpp"

namespace platform {

bool NamesExistingNonDirectory(const std::string& path) noexcept {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace platform
