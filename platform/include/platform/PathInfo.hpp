// Questions about what a path names, asked without opening it.
#pragma once

#include <string>
#include <system_error>

#include "platform/File.hpp"

namespace platform {

// The identity of the file `path` names now (symbolic links followed).
[[nodiscard]] std::error_code IdentityOf(const std::string& path, FileId& id) noexcept;

// Whether `path` names a block device (symbolic links followed); false where it names anything
// else or cannot be asked. Windows opens no devices: always false there.
bool NamesBlockDevice(const std::string& path) noexcept;

}  // namespace platform
