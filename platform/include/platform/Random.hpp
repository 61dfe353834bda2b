// Random bytes from the OS's cryptographically secure generator.
#pragma once

#include <cstdint>
#include <span>
#include <system_error>

namespace platform {

// Fills the whole buffer, each byte uniform over 0..255, or fails without a partial answer the
// caller could mistake for random data.
[[nodiscard]] std::error_code FillRandomBytes(std::span<std::uint8_t> buffer) noexcept;

}  // namespace platform
