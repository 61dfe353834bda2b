#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include "platform/Sha256.hpp"

namespace platform {
namespace {

std::error_code FromStatus(NTSTATUS status) {
  return {static_cast<int>(status), std::system_category()};
}

}  // namespace

std::error_code Sha256(std::span<const std::uint8_t> bytes, Sha256Digest& digest) noexcept {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  NTSTATUS status = ::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
  if (status != 0) return FromStatus(status);
  // The hash object is BCrypt's own, and destroyed with the state it held.
  BCRYPT_HASH_HANDLE hash = nullptr;
  status = ::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
  if (status == 0) {
    status = ::BCryptHashData(hash, const_cast<PUCHAR>(bytes.data()),
                              static_cast<ULONG>(bytes.size()), 0);
    if (status == 0) {
      status = ::BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    }
    ::BCryptDestroyHash(hash);
  }
  ::BCryptCloseAlgorithmProvider(algorithm, 0);
  return status == 0 ? std::error_code{} : FromStatus(status);
}

}  // namespace platform
