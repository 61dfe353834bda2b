#include <sys/random.h>

#include <cerrno>

#include "RetryAfterSignal.hpp"
#include "platform/Errors.hpp"
#include "platform/FaultInjection.hpp"
#include "platform/Random.hpp"

namespace platform {

std::error_code FillRandomBytes(std::span<std::uint8_t> buffer) noexcept {
  std::size_t done = 0;
  while (done < buffer.size()) {
    // Flags 0: the urandom pool, which blocks only until it has been seeded once after boot.
    const ssize_t n = RetryAfterSignal(ssize_t{-1}, [&] {
      return fault::Calling(fault::Step::Random, ssize_t{-1}, [&] {
        return ::getrandom(buffer.data() + done, buffer.size() - done, 0);
      });
    });
    if (n < 0) return LastOsError();
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace platform
