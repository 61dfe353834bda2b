#include "platform/WindowsApi.hpp"

#include "platform/SecureWipe.hpp"

namespace platform {

void SecureWipe(std::span<std::uint8_t> bytes) noexcept {
  // An empty span may have no pointer at all, which the OS's function must not be given.
  if (bytes.empty()) return;
  ::SecureZeroMemory(bytes.data(), bytes.size());
}

}  // namespace platform
