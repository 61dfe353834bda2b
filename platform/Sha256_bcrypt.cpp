/*
 * Hashes a whole span in one call through BCrypt: open the algorithm, create a hash on it, feed
 * the bytes, finish into the digest. Each step needs the one before, and the first failing status
 * is returned as an error. The hash is declared after the algorithm, so it is given back first.
 */
#include "platform/WindowsApi.hpp"
// After windows.h, which it needs.
#include <bcrypt.h>

#include "Win32_windows.hpp"
#include "platform/Sha256.hpp"

namespace platform {
namespace {

struct AlgorithmTraits {
  using Value = BCRYPT_ALG_HANDLE;
  static constexpr Value kNone = nullptr;
  static bool Holds(Value value) noexcept { return value != nullptr; }
  static void GiveBack(Value value) noexcept {
    static_cast<void>(::BCryptCloseAlgorithmProvider(value, 0));
  }
};

// The hash object is BCrypt's own, and destroyed with the state it held.
struct HashTraits {
  using Value = BCRYPT_HASH_HANDLE;
  static constexpr Value kNone = nullptr;
  static bool Holds(Value value) noexcept { return value != nullptr; }
  static void GiveBack(Value value) noexcept { static_cast<void>(::BCryptDestroyHash(value)); }
};

}  // namespace

std::error_code Sha256(std::span<const std::uint8_t> bytes, Sha256Digest& digest) noexcept {
  win32::Owned<AlgorithmTraits> algorithm;
  NTSTATUS status =
      ::BCryptOpenAlgorithmProvider(algorithm.Out(), BCRYPT_SHA256_ALGORITHM, nullptr, 0);
  if (status != 0) return win32::FromNtStatus(status);
  win32::Owned<HashTraits> hash;
  // The null pairs mean no hash object buffer from the caller and no secret: a plain hash, not an
  // HMAC.
  status = ::BCryptCreateHash(algorithm.Get(), hash.Out(), nullptr, 0, nullptr, 0, 0);
  if (status != 0) return win32::FromNtStatus(status);
  // The parameter is not const, though the call only reads the bytes.
  status = ::BCryptHashData(hash.Get(), const_cast<PUCHAR>(bytes.data()),
                            static_cast<ULONG>(bytes.size()), 0);
  if (status != 0) return win32::FromNtStatus(status);
  // The length given must be exactly the hash's own, 32 bytes for SHA-256, or the call fails.
  status = ::BCryptFinishHash(hash.Get(), digest.data(), static_cast<ULONG>(digest.size()), 0);
  return win32::FromNtStatus(status);
}

}  // namespace platform
