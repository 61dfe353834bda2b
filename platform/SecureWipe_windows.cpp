#include "platform/WindowsApi.hpp"

#include "platform/SecureWipe.hpp"

namespace platform {

void SecureWipe(std::span<std::uint8_t> bytes) noexcept {
  ::SecureZeroMemory(bytes.data(), bytes.size());
}

}  // namespace platform
