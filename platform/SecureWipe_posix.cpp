#include "platform/SecureWipe.hpp"

#include <string.h>

namespace platform {

void SecureWipe(std::span<std::uint8_t> bytes) noexcept {
  explicit_bzero(bytes.data(), bytes.size());
}

}  // namespace platform
