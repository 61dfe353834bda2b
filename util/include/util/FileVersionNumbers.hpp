// An executable's version numbers, read from its file: the running program's as OwnVersion reads
// them, any other's through its package note (ElfNotes; Windows: its version resource).
#pragma once

#include <optional>
#include <string>

#include "util/VersionNumbers.hpp"

namespace util {

// The "fileVersion" of the executable's version note; an empty name means the running program,
// read as OwnVersionNumbers reads it. Answers nothing for anything that is not an ELF file
// carrying such a note with exactly four numbers of 0..65535. Opens only regular files, never
// blocks on a FIFO, takes no lock, and reads at most what the headers bound.
std::optional<VersionNumbers> GetFileVersionNumbers(const std::string& fileName);

}  // namespace util
