// How a backup's file name ends, for the save dialogs' filters and default extension. The
// dialogs' words are in the text table (Texts.hpp).
#pragma once

#include "util/ProgramNames.hpp"

namespace keydata {

// The backup filter's pattern; the last filter's is each toolkit's own for every file ("*" or
// "*.*").
inline constexpr char kBackupFilterPattern[] = "*" VEILBOX_BACKUP_EXTENSION;

}  // namespace keydata
