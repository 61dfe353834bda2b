// A volume's two key blocks as one run holds them in memory. Key material: wiped when it goes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "keydata/Layout.hpp"
#include "platform/SecureWipe.hpp"

namespace keydata {

using KeyBlock = std::array<std::uint8_t, KeyBlockSize>;

struct KeyBlocks {
  KeyBlock first{};
  KeyBlock second{};

  KeyBlocks() = default;
  KeyBlocks(const KeyBlocks&) = delete;  // copies are made on purpose, by assignment
  KeyBlocks& operator=(const KeyBlocks&) = default;
  ~KeyBlocks() {
    platform::SecureWipe(first);
    platform::SecureWipe(second);
  }
};

// Any other span of key material a run holds, such as a volume's head for a backup.
template <std::size_t Size>
struct SecretBytes {
  std::array<std::uint8_t, Size> bytes{};

  SecretBytes() = default;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes() { platform::SecureWipe(bytes); }
};

}  // namespace keydata
