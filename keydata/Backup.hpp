// A way back from every run: both key blocks, and what lies between them, copied to a file of
// their own, and put back from such a file.
//
// A backup holds the volume's first 7200 bytes, byte for byte as
// `dd if=VOLUME of=FILE bs=7200 count=1` would copy them, so either kind can be restored.
#pragma once

#include <cstddef>
#include <string>

#include "keydata/Failure.hpp"
#include "keydata/KeyBlockModifier.hpp"

namespace keydata {

inline constexpr std::size_t BackupSize = MinimumVolumeSize;

class VolumeSession;

// Writes the head of the volume `volume` holds to a new file at `backupPath` (never an existing
// one), mode 0600, and flushes the file and its folder entry. A failure removes what it made.
[[nodiscard]] Outcome WriteBackup(const VolumeSession& volume, const std::string& backupPath);

// The same in a session of its own.
[[nodiscard]] Outcome BackUpKeyBlocks(const std::string& volumePath, const std::string& backupPath);

// Writes the blocks at offsets 0 and 6144 of the backup into the volume's two key blocks, in one
// session, with the same flush, signal guard and undo as a modification. No other byte of the
// volume is written. The backup must be at least 7200 bytes long.
[[nodiscard]] Outcome RestoreKeyBlocks(const std::string& volumePath,
                                       const std::string& backupPath);

// What RestoreKeyBlocks would find wrong before its first write, without writing anything.
[[nodiscard]] Outcome CheckRestore(const std::string& volumePath, const std::string& backupPath);

}  // namespace keydata
