// The running program's own version numbers. On Linux they come from its package note as the
// loader mapped it, without opening a file: what a command-line tool's start-up can afford; on
// Windows from its version resource.
#pragma once

#include <optional>

#include "util/VersionNumbers.hpp"

namespace util {

std::optional<VersionNumbers> OwnVersionNumbers();

}  // namespace util
