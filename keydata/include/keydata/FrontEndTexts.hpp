// The words both windows use around a run, defined once so the two cannot drift apart. Each
// window turns them into its toolkit's form; in both, an '&' marks the access key. (The
// question's own text and "Finished." are made with the flow, in ModifyFlow.hpp.)
#pragma once

#include "util/ProgramNames.hpp"

namespace keydata {

// The question's buttons, left to right; Cancel is the one Enter presses at first.
inline constexpr char kBackUpAndOverwriteCaption[] = "&Back Up and Overwrite\u2026";
inline constexpr char kOverwriteCaption[] = "&Overwrite";
inline constexpr char kCancelCaption[] = "Cancel";

// The save dialog for the backup: its title, and its filters, the first chosen at first. The
// last entry's pattern is each toolkit's own for every file ("*" or "*.*").
inline constexpr char kBackupDialogTitle[] = "Back Up the Key Blocks";
inline constexpr char kBackupFilterName[] = "Key block backups (*" VEILBOX_BACKUP_EXTENSION ")";
inline constexpr char kBackupFilterPattern[] = "*" VEILBOX_BACKUP_EXTENSION;
inline constexpr char kEveryFileFilterName[] = "All files";

}  // namespace keydata
