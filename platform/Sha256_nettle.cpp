/*
 * Hashes the bytes with Nettle in one pass, with no step that can fail.
 */
#include <nettle/sha2.h>

#include "platform/SecureWipe.hpp"
#include "platform/Sha256.hpp"

namespace platform {

std::error_code Sha256(std::span<const std::uint8_t> bytes, Sha256Digest& digest) noexcept {
  static_assert(SHA256_DIGEST_SIZE == sizeof(Sha256Digest));
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), bytes.data());
  sha256_digest(&context, digest.size(), digest.data());
  // The context can still hold input bytes, so it is wiped before its stack space is reused.
  SecureWipe({reinterpret_cast<std::uint8_t*>(&context), sizeof context});
  return {};
}

}  // namespace platform
