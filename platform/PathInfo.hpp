// Questions about what a path names, asked without opening it.
#pragma once

#include <string>
#include <system_error>

#include "platform/File.hpp"

namespace platform {

// True only when `path`, passed to the OS unchanged, names nothing (no such entry, a dangling
// link, an empty path) or names a directory. A path that cannot be examined for another reason
// (a folder on the way that may not be searched, a name too long) is not said to name nothing:
// opening it tells why.
bool NamesNothingOrDirectory(const std::string& path) noexcept;

// The identity of the file `path` names now (symbolic links followed).
[[nodiscard]] std::error_code IdentityOf(const std::string& path, FileId& id) noexcept;

}  // namespace platform
