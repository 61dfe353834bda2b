#include "platform/SecureWipe.hpp"

#include <string.h>

namespace platform {

void SecureWipe(std::span<std::uint8_t> bytes) noexcept {
  // An empty span may have no pointer at all, which the OS's function must not be given.
  if (bytes.empty()) return;
  explicit_bzero(bytes.data(), bytes.size());
}

}  // namespace platform
