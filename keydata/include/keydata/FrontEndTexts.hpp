// How a backup's file name ends, for the save dialogs' filters and default extension. The
// dialogs' words are in the text table (Texts.hpp).
#pragma once

namespace keydata {

// The last filter's pattern is each toolkit's own for every file ("*" or "*.*").
inline constexpr char kBackupFilterPattern[] = "*.keys";
inline constexpr char kBackupExtension[] = "keys";

}  // namespace keydata
