// Rewrites the two key blocks of a volume file in place; touches no other byte and never changes
// the file's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "keydata/Failure.hpp"
#include "keydata/KeyBlockAction.hpp"

namespace keydata {

inline constexpr std::size_t KeyBlockSize = 1056;
inline constexpr std::uint64_t SecondKeyBlockOffset = 6144;
inline constexpr std::uint64_t MinimumVolumeSize = 7200;  // the end of the second key block

// Shows one text to the user and returns when the user has dismissed it. A text may hold a CR LF
// line break.
using NotifyUser = std::function<void(const std::string& text)>;

struct Modification {
  std::string volumePath;  // passed to the OS unchanged
  KeyBlockAction action = KeyBlockAction::SwapKeyBlocks;
  std::string dataFilePath;  // read only for RandomFromFile
  std::string backupPath;    // when set, a backup is made there before the first write
};

// Applies the modification in one session: the volume is held from its first read to its last
// write, and signals that would end the process wait until the blocks are stored. A backup asked
// for is made and flushed in the same session before the first write; if it cannot be made, the
// volume is not touched. Succeeds only when both blocks were written and flushed to storage and
// the volume closed. On failure the volume is left as it was wherever the disk allows (a failed
// write is undone on a best-effort basis).
[[nodiscard]] Outcome RunModification(const Modification& modification);

// What RunModification would find wrong before its first write (the volume, the data file, the
// backup path), without writing anything, so a front end never asks to confirm a run that must
// fail. The run checks all of it again.
[[nodiscard]] Outcome CheckModification(const Modification& modification);

// The same, for the window: on failure `notify` is called exactly once, with the message alone.
// Returns true on success.
[[nodiscard]] bool ModifyKeyBlocks(const std::string& volumePath, KeyBlockAction action,
                                   const std::string& dataFilePath, const NotifyUser& notify);

}  // namespace keydata
