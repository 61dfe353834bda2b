// Which key block is where: a short fingerprint of each block of a volume or a backup, so a user
// can tell the blocks apart and check a backup against its volume without seeing key material.
#pragma once

#include <cstdint>
#include <string>

#include "keydata/Failure.hpp"

namespace keydata {

struct KeyBlockFingerprint {
  std::uint64_t offset = 0;
  std::string fingerprint;  // the first 16 hex digits of the block's SHA-256
};

struct KeyBlockSummary {
  KeyBlockFingerprint first;
  KeyBlockFingerprint second;
  bool equal = false;  // the two blocks hold the same bytes
};

// Reads the two key blocks of the file at `path` (a volume or a backup, at least 7200 bytes)
// and nothing else, and writes nothing.
[[nodiscard]] Outcome SummarizeKeyBlocks(const std::string& path, KeyBlockSummary& summary);

}  // namespace keydata
