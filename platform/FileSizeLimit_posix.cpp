/*
 * Reports the soft file size limit in bytes, or the largest 64-bit value if unlimited or the query
 * fails.
 */
#include <sys/resource.h>

#include <limits>

#include "platform/FileSizeLimit.hpp"

namespace platform {

std::uint64_t FileSizeLimit() noexcept {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace platform
