// A way back from every run: both key blocks, and what lies between them, copied to a file of
// their own. Putting them back is a prepared run (PreparedRun::Prepare with a Restoration).
//
// A backup holds the volume's first 7200 bytes, byte for byte as
// `dd if=VOLUME of=FILE bs=7200 count=1` would copy them, so either kind can be restored.
#pragma once

#include <string>
#include <system_error>

#include "keydata/Failure.hpp"
#include "keydata/RunNotes.hpp"

namespace keydata {

// Never writes the volume: refused (JournalPending) where the journal of an interrupted run is
// to be completed first. Writes the volume's head to a new file at `backupPath` (never an existing
// one), mode 0600, whole or not at all: the name appears only once the file is written and flushed.
// A folder entry that could not be flushed is a warning in `notes`.
[[nodiscard]] MaybeFailure BackUpKeyBlocks(const std::string& volumePath,
                                           const std::string& backupPath, RunNotes& notes);

}  // namespace keydata
