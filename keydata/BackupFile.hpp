// The backup a run makes: the volume's head written to a new file that has no name until the
// run names it.
#pragma once

#include <string>
#include <vector>

#include "keydata/Failure.hpp"
#include "keydata/RunNotes.hpp"
#include "platform/NewFile.hpp"

namespace keydata {

class VolumeSession;

// Reads the head of the volume `volume` holds and writes it, flushed, to an unnamed file that
// will be named `path`; fails at once if `path` names anything.
[[nodiscard]] MaybeFailure WriteUnnamedBackup(const VolumeSession& volume, const std::string& path,
                                              platform::NewFile& backup);

// Gives the written backup its name, never replacing a file; a folder entry that could not be
// flushed is added to `warnings`.
[[nodiscard]] MaybeFailure NameBackup(platform::NewFile& backup, std::vector<Warning>& warnings);

}  // namespace keydata
