// What a redo journal holds: the after image of each key block a run rewrites, and enough to
// tell, sector by sector, whether the volume holds the before or the after image of it.
//
// On disk (little-endian), one write:
//   magic "VBKDJRNL", version (u32: 2), the volume's kind (u32: 0 a file, 1 a block device), its
//   identity (device u64, inode u64, the file system's own id u64, size u64), the SHA-256 of the
//   bytes between the key blocks (which no run writes), the command (u32) and when it started
//   (i64, seconds since 1970 UTC), the path as given (u32 length, bytes), the number of blocks
//   (u32); for each block its offset (u64) and, for each of its sectors (the 512-byte sectors of
//   the volume it spans, the last one in part), the SHA-256 of the before image and of the after
//   image; then the after images themselves; last, the SHA-256 of everything before it.
// Version 1, as earlier releases wrote it, lacks the kind and everything from the file system's
// id to the start; it is still read, and matched by device and inode alone.
// A journal is given its name only once it is whole and flushed: one that does not parse, or
// whose checksum does not match, was damaged afterwards.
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

// The command a journal completes, as the journal records it: restore, or an action by the
// code its row in the table of actions gives (KeyBlockAction.hpp), which names it too.
enum class JournalCommand : std::uint32_t { Unknown = 0, Swap, Randomize, FromFile, Restore };

// Whether a journal may record `code`: Unknown, Restore or an action's.
bool KnownCommand(std::uint64_t code);

// The command's name as the command line gives it; empty for Unknown.
const char* CommandName(JournalCommand command);

// What outlasts a restart of what a journal records of its volume.
struct VolumeIdentity {
  bool blockDevice = false;
  platform::FileId id;           // device and inode now; a node's inode says nothing of a disk
  std::uint64_t fileSystem = 0;  // 0 where the file system has no id of its own
  std::uint64_t size = 0;
  platform::Sha256Digest between{};  // of the bytes between the key blocks
};

struct JournalRecord {
  std::uint32_t version = 2;
  VolumeIdentity volume;
  JournalCommand command = JournalCommand::Unknown;
  std::int64_t started = 0;  // seconds since 1970 UTC; 0 unknown
  std::string volumePath;
  std::vector<JournalBlock> blocks;  // one or two, in the order they are written
  KeyBlocks afterImages;             // at `first` for offset 0, `second` for the second block
};

// The hash of each sector of `block`.
[[nodiscard]] std::error_code HashSectors(const KeyBlock& block, SectorHashes& hashes);

// The journal's bytes; they hold key material, so the caller wipes them.
[[nodiscard]] std::error_code EncodeJournal(const JournalRecord& record,
                                            std::vector<std::uint8_t>& bytes);

// Whether the bytes begin as a journal does: a file without it is no journal at all.
bool HasJournalMagic(std::span<const std::uint8_t> bytes);

// False for anything that is not a whole journal of a version this program reads.
[[nodiscard]] bool DecodeJournal(std::span<const std::uint8_t> bytes, JournalRecord& record);

// The after image of a journaled block.
inline KeyBlock& AfterImage(JournalRecord& record, const JournalBlock& block) {
  return block.offset == 0 ? record.afterImages.first : record.afterImages.second;
}
inline const KeyBlock& AfterImage(const JournalRecord& record, const JournalBlock& block) {
  return block.offset == 0 ? record.afterImages.first : record.afterImages.second;
}

}  // namespace keydata
