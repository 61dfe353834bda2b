#include <limits>

#include "platform/FileSizeLimit.hpp"

namespace platform {

// Windows sets no per-process limit on how far a file may be written.
std::uint64_t FileSizeLimit() noexcept { return std::numeric_limits<std::uint64_t>::max(); }

}  // namespace platform
