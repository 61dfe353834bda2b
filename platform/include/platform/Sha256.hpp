// SHA-256 from a well-kept library: Nettle on Linux, the system's BCrypt on Windows.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <system_error>

namespace platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

// The digest of `bytes`. The hash state, which held them, is wiped where it is ours.
[[nodiscard]] std::error_code Sha256(std::span<const std::uint8_t> bytes,
                                     Sha256Digest& digest) noexcept;

}  // namespace platform
