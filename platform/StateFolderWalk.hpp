// Internal to the platform layer: the one walk each OS brings for StateFolder and
// CheckStateFolder (StateFolder.cpp), which only say whether it may make what is missing.
#pragma once

#include <string>
#include <system_error>

#include "platform/File.hpp"

namespace platform {

[[nodiscard]] std::error_code WalkStateFolder(const std::string& program, bool make,
                                              std::string& folder, std::string& culprit,
                                              FileId* identity) noexcept;

}  // namespace platform
