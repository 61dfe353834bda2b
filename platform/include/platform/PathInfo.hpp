// Questions about what a path names, asked without opening it.
#pragma once

#include <string>
#include <system_error>

#include "platform/File.hpp"

namespace platform {

// The identity of the file `path` names now (symbolic links followed).
[[nodiscard]] std::error_code IdentityOf(const std::string& path, FileId& id) noexcept;

}  // namespace platform
