// Files another account may have put in a folder this program reads: opened without following a
// link, and asked who owns them, so that nothing another account could have written is trusted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/File.hpp"

namespace platform {

// Opens `path` to read it, without its lock and without following a symbolic link at its end
// (ELOOP: a link; Errc::UnsupportedFileType: anything but a regular file). A FIFO is refused, not
// waited on.
[[nodiscard]] std::error_code OpenToExamine(const std::string& path, File& result) noexcept;

// Who may have written a file.
struct Ownership {
  std::string owner;            // the owning account's name, or its number where it has no name
  bool trusted = false;         // owned by the account running the program, by the administrator
                                // (root), or by the account that owns the volume
  bool othersMayWrite = false;  // a group or others write bit: not the owner's alone
  std::uint64_t links = 1;      // its names; a hard link elsewhere is another account's way in
};
[[nodiscard]] std::error_code OwnershipOf(const File& file, const File& volume,
                                          Ownership& ownership) noexcept;
// The same for the file at `path` (a link itself, not what it points to), for one this account
// may not open.
[[nodiscard]] std::error_code OwnershipAt(const std::string& path, const File& volume,
                                          Ownership& ownership) noexcept;

// The path the open file has now, links resolved (Linux: /proc/self/fd); an error where the OS
// cannot tell, or where the file has no name any more.
[[nodiscard]] std::error_code CurrentPathOf(const File& file, std::string& path) noexcept;

// An identity of the file system holding the file that outlasts a restart where the file
// system has one of its own (ext4, XFS, Btrfs: from its UUID; Windows: the volume's serial
// number); 0 where it has none.
std::uint64_t FileSystemIdOf(const File& file) noexcept;

// The names in `folder` that end in `suffix`, in no particular order; an empty list for a folder
// that does not exist.
[[nodiscard]] std::error_code NamesEndingIn(const std::string& folder, std::string_view suffix,
                                            std::vector<std::string>& names) noexcept;

}  // namespace platform
