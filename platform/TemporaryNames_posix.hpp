// The temporary names that stand in for unnamed files where the file system has none: a signal
// that ends the process removes them first, so no copy of key data is left under a hidden name.
// A SIGKILL or a power cut still can leave one.
#pragma once

#include <string>

namespace platform::posix {

// Makes a new file, mode 0600, under `pattern` (ending in "XXXXXX", which becomes a unique
// suffix), as mkostemp does, and records its name until Forget; while any name is recorded, an
// ending signal removes it before the process ends. Returns the descriptor, or -1 with errno
// (EMFILE when too many are recorded at once).
int CreateTemporary(std::string& pattern) noexcept;

// Stops recording `name`: it was renamed or removed.
void ForgetTemporary(const std::string& name) noexcept;

}  // namespace platform::posix
