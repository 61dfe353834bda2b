// The reasons of the core's own that a failure can give, beside the OS's and the platform
// layer's: what concerns key blocks is said here, not in the platform layer.
#pragma once

#include <system_error>

namespace keydata {

enum class Reason {
  FileShortened = 1,  // the volume became shorter than its key blocks' end while it was held
  FileSizeLimit,      // the process may not write as far as the end of the second key block
};

const std::error_category& ReasonCategory() noexcept;

inline std::error_code make_error_code(Reason reason) noexcept {
  return {static_cast<int>(reason), ReasonCategory()};
}

}  // namespace keydata

template <>
struct std::is_error_code_enum<keydata::Reason> : std::true_type {};
