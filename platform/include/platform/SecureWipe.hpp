// Overwrites memory that held key material with zeros, in a way the compiler may not drop.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

void SecureWipe(std::span<std::uint8_t> bytes) noexcept;

}  // namespace platform
