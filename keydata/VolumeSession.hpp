// One run's hold on a volume: the volume is opened once, and locked from the first read to the
// last write, so no other run of this program reads or writes its key blocks in between.
//
// Promises: the open itself tells a path that names nothing (or a folder) from one that cannot
// be opened; it asks for write access too, but a volume that may only be read still opens, and
// is refused only when a write is asked for, with the reason the OS gave.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "FileRole.hpp"
#include "JournalRecord.hpp"
#include "KeyBlocks.hpp"
#include "keydata/Failure.hpp"
#include "platform/File.hpp"

namespace keydata {

// A span of another file to read: `bytes.size()` bytes at `offset`.
struct FilePiece {
  std::uint64_t offset;
  std::span<std::uint8_t> bytes;
};

class VolumeSession {
 public:
  // Opens and locks the volume, and checks that it is long enough to hold both key blocks.
  [[nodiscard]] MaybeFailure Open(const std::string& path);
  // The same for a file that is only read (a volume or a backup to show).
  [[nodiscard]] MaybeFailure OpenForReading(const std::string& path);

  const std::string& Path() const { return path_; }
  // The path the OS gives the open volume, links resolved; empty where it cannot tell.
  const std::string& CurrentPath() const { return currentPath_; }

  // Fails as a write would fail at once: the volume may be read but not written, or the
  // process may not write as far as the second key block's end (a file size limit); and when
  // the volume is in use outside this run (platform/InUse.hpp: a loop device over it, or
  // another program that has it open).
  [[nodiscard]] MaybeFailure CheckWritable() const;

  [[nodiscard]] MaybeFailure Read(std::uint64_t offset, std::span<std::uint8_t> bytes) const;
  [[nodiscard]] MaybeFailure ReadKeyBlocks(KeyBlocks& blocks) const;

  // Reads `pieces` of the file a run takes bytes from (a data file or a backup: `role`) while
  // the volume is held, locked as the volume is, after checking that it is at least
  // `minimumSize` bytes long. A file that is the volume itself cannot be locked twice: its
  // pieces are then read from the volume.
  [[nodiscard]] MaybeFailure ReadSourceFile(const std::string& path, std::uint64_t minimumSize,
                                            std::span<const FilePiece> pieces, FileRole role) const;

  // Before writing: the path still names the file held, it is still long enough for the
  // writes not to extend it, and it is still not in use outside this run.
  [[nodiscard]] MaybeFailure CheckStillTheVolume() const;

  // Writes `bytes` in place at `offset`, and flushes the volume. Nothing is ever undone: after a
  // failed write or flush what the disk holds is unknown, and a write back could only make it
  // worse; the journal is the way forward.
  [[nodiscard]] MaybeFailure Write(std::uint64_t offset, std::span<const std::uint8_t> bytes);
  [[nodiscard]] MaybeFailure Flush();

  platform::FileId Id() const { return file_.Id(); }
  bool IsBlockDevice() const;
  const platform::File& Handle() const { return file_; }
  // What a journal records of the volume to know it again (JournalRecord.hpp): read once a
  // session, since no run writes what it is made of.
  [[nodiscard]] MaybeFailure Identity(VolumeIdentity& identity) const;

  // Lets the volume go: for a run that ended before its writes, or after their flush (a close
  // cannot then change what is stored).
  void Release() { file_ = platform::File(); }

 private:
  [[nodiscard]] MaybeFailure OpenAs(const std::string& path, FileRole role);

  std::string path_;
  std::string currentPath_;
  FileRole role_ = FileRole::Volume;  // or the shown file of a run that only reads
  platform::File file_;
  std::error_code notWritable_;  // why the volume was opened for reading only
  mutable std::optional<VolumeIdentity> identity_;
};

}  // namespace keydata
