// One run's hold on a volume: the volume is opened once, and locked from the first read to the
// last write, so no other run of this program reads or writes its key blocks in between.
//
// Promises: the open asks for write access too, but a volume that may only be read still opens,
// and is refused only when a write is asked for, with the reason the OS gave; every write of the
// key blocks is flushed, or undone as far as the disk allows, with the signals that would end the
// process held back until then.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <system_error>

#include "keydata/Failure.hpp"
#include "keydata/KeyBlocks.hpp"
#include "platform/File.hpp"

namespace keydata {

class VolumeSession {
 public:
  // Opens and locks the volume, and checks that it is long enough to hold both key blocks.
  [[nodiscard]] Outcome Open(const std::string& path);

  platform::FileId Id() const { return file_.Id(); }

  // Opens another file to read while the volume is held, locked as the volume is. A file that is
  // the volume itself cannot be locked twice: then `isVolume` is set and `file` stays closed, and
  // the caller takes the volume's blocks as read.
  [[nodiscard]] std::error_code OpenOtherFile(const std::string& path, platform::File& file,
                                              bool& isVolume) const;

  // Fails as a write would fail at once: when the volume may be read but not written.
  [[nodiscard]] Outcome CheckWritable() const;

  [[nodiscard]] Outcome Read(std::uint64_t offset, std::span<std::uint8_t> bytes) const;
  [[nodiscard]] Outcome ReadKeyBlocks(KeyBlocks& blocks) const;

  // Writes both key blocks, flushes them and ends the session. When a step fails, `originals`
  // are written back in their place first.
  [[nodiscard]] Outcome WriteKeyBlocks(const KeyBlocks& blocks, const KeyBlocks& originals);

 private:
  [[nodiscard]] std::error_code CheckStillTheVolume() const;

  std::string path_;
  platform::File file_;
  std::error_code notWritable_;  // why the volume was opened for reading only
};

}  // namespace keydata
