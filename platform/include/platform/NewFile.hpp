// A new file that is whole or absent: written and flushed under no name (Linux: O_TMPFILE in the
// target's folder; elsewhere, or where the file system lacks it, a temporary name beside it),
// then given its name without replacing anything.
//
// Promises: the target name never names a partial file, whatever ends the process; the file is
// readable and writable by its owner alone (mode 0600 whatever the umask; Windows: a DACL for
// the owner), except on a file system that keeps no modes, which ModeNotKept() then tells; one
// that never got its name is gone when the object goes, and when a signal ends the process
// (SIGKILL included with O_TMPFILE; where O_TMPFILE is missing, a temporary name can outlive a
// SIGKILL or a power cut). The name is never given by replacing a file that took it meanwhile.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <system_error>

#include "platform/File.hpp"

namespace platform {

class NewFile {
 public:
  NewFile() noexcept = default;
  ~NewFile();  // discards the file unless it was named
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&& other) noexcept;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Makes the unnamed file in the folder of `path`; fails with file_exists if `path` names
  // anything now (a dangling link included), so a name that is taken fails before any writing.
  [[nodiscard]] static std::error_code Create(const std::string& path, NewFile& result) noexcept;

  [[nodiscard]] std::error_code WriteAt(std::uint64_t offset,
                                        std::span<const std::uint8_t> bytes) noexcept;
  // Waits until the written data has reached stable storage.
  [[nodiscard]] std::error_code Flush() noexcept;

  // Gives the flushed file its name, failing with file_exists rather than replace anything, and
  // closes it. `folderError` is then set if the folder entry could not be flushed (a folder that
  // may be written but not read): the file is whole and named, but a power cut soon after could
  // lose the name.
  [[nodiscard]] std::error_code Name(std::error_code& folderError) noexcept;

  // Takes a named file back: removes it, if its name still names this file.
  [[nodiscard]] std::error_code Remove() noexcept;

  const std::string& Path() const noexcept { return path_; }

  // Set by Create when the file system could not give the file its owner-only mode because it
  // keeps no modes (FAT: "Function not implemented", "Operation not permitted"): the file was
  // made all the same, and whoever may read its folder may read it. A warning to show.
  std::error_code ModeNotKept() const noexcept { return modeNotKept_; }

 private:
  // What follows the OS's own naming: the file closed, and its folder entry flushed.
  [[nodiscard]] std::error_code Named(std::error_code& folderError) noexcept;
  void Discard() noexcept;

  File file_;
  std::string path_;       // the name it gets
  std::string temporary_;  // where a temporary name stands in for O_TMPFILE; else empty
  FileId id_;
  std::error_code modeNotKept_;
  bool named_ = false;
};

}  // namespace platform
