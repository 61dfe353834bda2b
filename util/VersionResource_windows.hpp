// The version resource of a Windows executable, and the one reader of it, for the running
// program and another file alike: Windows keeps an executable's version numbers there, read by
// version.dll.
#pragma once

#include <optional>
#include <string>

#include "util/VersionNumbers.hpp"

namespace util::windows {

// The file version of the fixed part of the version resource of the file at `path`; nothing
// for a file without one.
std::optional<VersionNumbers> VersionFromResource(const std::wstring& path);

}  // namespace util::windows
