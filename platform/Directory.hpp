// The folder side of making a new file for good: its entry flushed, or the file taken back.
#pragma once

#include <string>
#include <system_error>

#include "platform/File.hpp"

namespace platform {

// The folder part of a path: everything before its last delimiter, the root for a file in the
// root, "." for a bare name.
std::string FolderOf(const std::string& path);

// Waits until the entry for `path` in its folder has reached stable storage, so a file just
// created and flushed survives a power cut under its name.
[[nodiscard]] std::error_code SyncFolderOf(const std::string& path) noexcept;

// The same for every entry of `folder` itself.
[[nodiscard]] std::error_code SyncFolder(const std::string& folder) noexcept;

#if !defined(_WIN32)
// The same for a folder already open for reading as `fd`; `folder` is its path, for the record.
[[nodiscard]] std::error_code SyncFolder(int fd, const std::string& folder) noexcept;
#endif

// Removes `path` only if it still names the file `id` (one this program made), so a failure
// never removes a file another program has put in its place.
[[nodiscard]] std::error_code RemoveCreatedFile(const std::string& path, FileId id) noexcept;

// Renames `path` to `to` in the same folder only if it still names the file `id`, and never
// replaces a file named `to`.
[[nodiscard]] std::error_code RenameCreatedFile(const std::string& path, FileId id,
                                                const std::string& to) noexcept;

}  // namespace platform
