// How far this process may write into a file: past it, a write is cut short and, on Linux, the
// process is sent SIGXFSZ (`ulimit -f`).
#pragma once

#include <cstdint>

namespace platform {

// The offset no write may reach, in bytes; the largest value when there is no limit.
std::uint64_t FileSizeLimit() noexcept;

}  // namespace platform
