// What a redo journal holds: the after image of each key block a run rewrites, and enough to
// tell, sector by sector, whether the volume holds the before or the after image of it.
//
// On disk (little-endian), one write:
//   magic "VBKDJRNL", version (u32), the volume's identity (device u64, inode u64), the path as
//   given (u32 length, bytes), the number of blocks (u32); for each block its offset (u64) and,
//   for each of its sectors (the 512-byte sectors of the volume it spans, the last one in part),
//   the SHA-256 of the before image and of the after image; then the after images themselves;
//   last, the SHA-256 of everything before it.
// A journal that does not parse, or whose checksum does not match, never became durable.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "KeyBlocks.hpp"
#include "platform/File.hpp"
#include "platform/Sha256.hpp"

namespace keydata {

// The sectors a key block spans: 512, 512 and 32 bytes of it (both blocks start on a sector).
inline constexpr std::size_t kSectorSize = 512;
inline constexpr std::size_t kSectorsPerBlock = (KeyBlockSize + kSectorSize - 1) / kSectorSize;
using SectorHashes = std::array<platform::Sha256Digest, kSectorsPerBlock>;

struct JournalBlock {
  std::uint64_t offset = 0;  // 0 or SecondKeyBlockOffset
  SectorHashes before{};
  SectorHashes after{};
};

struct JournalRecord {
  platform::FileId volume;
  std::string volumePath;
  std::vector<JournalBlock> blocks;  // one or two, in the order they are written
  KeyBlocks afterImages;             // at `first` for offset 0, `second` for the second block
};

// The hash of each sector of `block`.
[[nodiscard]] std::error_code HashSectors(const KeyBlock& block, SectorHashes& hashes);

// The journal's bytes; they hold key material, so the caller wipes them.
[[nodiscard]] std::error_code EncodeJournal(const JournalRecord& record,
                                            std::vector<std::uint8_t>& bytes);

// False for anything that is not a whole journal of this version.
[[nodiscard]] bool DecodeJournal(std::span<const std::uint8_t> bytes, JournalRecord& record);

// The after image of a journaled block.
inline KeyBlock& AfterImage(JournalRecord& record, const JournalBlock& block) {
  return block.offset == 0 ? record.afterImages.first : record.afterImages.second;
}
inline const KeyBlock& AfterImage(const JournalRecord& record, const JournalBlock& block) {
  return block.offset == 0 ? record.afterImages.first : record.afterImages.second;
}

}  // namespace keydata
