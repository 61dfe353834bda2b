/*
 * Fills the buffer piece by piece from the system's generator; an empty buffer succeeds without a
 * call.
 */
#include "platform/WindowsApi.hpp"
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>

#include "Win32_windows.hpp"
#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/Random.hpp"

namespace platform {

std::error_code FillRandomBytes(std::span<std::uint8_t> buffer) noexcept {
  std::size_t done = 0;
  while (done < buffer.size()) {
    if (const int injected = fault::Inject(fault::Step::Random)) return OsError(injected);
    // The call takes a 32-bit length, so a size_t is split: 2.5 MiB goes as 1 MiB, 1 MiB and 0.5
    // MiB.
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(buffer.size() - done, 1u << 20));
    // The system's preferred generator: the OS's cryptographically secure one.
    const NTSTATUS status =
        ::BCryptGenRandom(nullptr, buffer.data() + done, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status != 0) return win32::FromNtStatus(status);
    done += chunk;
  }
  return {};
}

}  // namespace platform
