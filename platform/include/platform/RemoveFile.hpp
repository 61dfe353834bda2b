// Removing a file this program made, for good: only if its name still names that file, and
// with its folder's entries flushed after, so the removal outlasts a power cut.
#pragma once

#include <string>
#include <system_error>

#include "platform/File.hpp"

namespace platform {

// Removes `path` if it names the file `id`. `folderError` is set when the folder's entries could
// not be flushed after (the file is gone, but a power cut soon after could bring its name back).
[[nodiscard]] std::error_code RemoveFile(const std::string& path, FileId id,
                                         std::error_code& folderError) noexcept;

// Gives `path` the name `aside` instead, if it still names the file `id`, never replacing a file
// that has that name (file_exists), and flushes the folder's entries after.
[[nodiscard]] std::error_code MoveAside(const std::string& path, FileId id,
                                        const std::string& aside) noexcept;

}  // namespace platform
