// The version as people read it, made in one place for every front end: the line --version
// prints and the window's label. Free of any toolkit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/VersionNumbers.hpp"

namespace util {

// What --version prints, without the line end: "veilbox-keydata 1.0.0.11", or
// "veilbox-keydata (version unknown)" for a program whose version block cannot be read.
std::string VersionText(std::string_view program, const std::optional<VersionNumbers>& version);

// The window's version label: "v1.00.00.0011", or "Version unknown" rather than numbers it
// does not have.
std::string VersionLabel(const std::optional<VersionNumbers>& version);

}  // namespace util
