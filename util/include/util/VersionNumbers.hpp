// The four version numbers of an executable, read from its package metadata note (Windows: its
// version resource). Free of Qt, so that a program can read its own version without loading Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace util {

struct VersionNumbers {
  std::uint16_t major;
  std::uint16_t minor;
  std::uint16_t release;
  std::uint16_t build;
  friend bool operator==(const VersionNumbers&, const VersionNumbers&) = default;
};

// The "fileVersion" of the executable's version note; an empty name means the running program,
// read as OwnVersionNumbers reads it. Answers nothing for anything that is not an ELF file
// carrying such a note with exactly four numbers of 0..65535. Opens only regular files, never
// blocks on a FIFO, takes no lock, and reads at most what the headers bound.
std::optional<VersionNumbers> GetFileVersionNumbers(const std::string& fileName);

}  // namespace util
