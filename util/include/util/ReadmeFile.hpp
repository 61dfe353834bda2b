// README.TXT, the program's instructions, read as both windows' viewers (F1) show it: each
// window finds it (the Windows one beside the program, the Qt one there or among the installed
// data) and lays the text out; the reading, its limit and what it refuses are here.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace util {

inline constexpr char kReadmeName[] = "README.TXT";
// README.TXT is a few dozen kilobytes; a larger file is read up to here.
inline constexpr std::uint64_t kMostReadmeRead = 1 << 20;

// The file's bytes (UTF-8, as README.TXT is written), at most kMostReadmeRead of them, or why
// not: a path that names nothing, or anything but a regular file (platform::Errc::
// UnsupportedFileType: a folder, a device, or a FIFO, which is never waited on), or the OS's
// reason.
[[nodiscard]] std::error_code ReadReadme(const std::string& path, std::string& text);

}  // namespace util
