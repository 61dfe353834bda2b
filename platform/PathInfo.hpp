// Questions about what a path names, asked without opening it.
#pragma once

#include <string>

namespace platform {

// True when `path`, passed to the OS unchanged, names something that exists and is not a
// directory (symbolic links followed).
bool NamesExistingNonDirectory(const std::string& path) noexcept;

}  // namespace platform
