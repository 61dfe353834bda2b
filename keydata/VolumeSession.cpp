#include "keydata/VolumeSession.hpp"

#include <utility>

#include "keydata/Messages.hpp"
#include "platform/Errors.hpp"
#include "platform/PathInfo.hpp"
#include "platform/SignalGuard.hpp"

namespace keydata {
namespace {

using platform::File;
using platform::FileAccess;

// Errors that deny write access but may leave read access: a read-only file, file system or
// immutable file, and a running program's file.
bool DeniesWritingOnly(std::error_code error) {
  return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
         error == std::errc::read_only_file_system || error == std::errc::text_file_busy;
}

// Best effort after a failed write: the run is reported as failed whatever this achieves.
void WriteOriginals(File& volume, const KeyBlocks& originals) {
  static_cast<void>(volume.WriteAt(0, originals.first));
  static_cast<void>(volume.WriteAt(SecondKeyBlockOffset, originals.second));
  static_cast<void>(volume.Flush());
  static_cast<void>(volume.Close());
}

}  // namespace

Outcome VolumeSession::Open(const std::string& path) {
  path_ = path;
  std::error_code error = File::OpenExisting(path, FileAccess::ReadWrite, file_);
  if (DeniesWritingOnly(error)) {
    notWritable_ = error;
    error = File::OpenExisting(path, FileAccess::ReadOnly, file_);
  }
  if (error) return messages::UnableToOpenVolume(path, error);
  std::uint64_t size = 0;
  if (const std::error_code sizeError = file_.Size(size)) {
    return messages::UnableToReadVolume(path, sizeError);
  }
  if (size < MinimumVolumeSize) return messages::VolumeTooSmall();
  return std::nullopt;
}

std::error_code VolumeSession::OpenOtherFile(const std::string& path, File& file,
                                             bool& isVolume) const {
  isVolume = false;
  File other;
  if (const std::error_code error =
          File::OpenExisting(path, FileAccess::ReadOnly, other, platform::Locking::Deferred)) {
    return error;
  }
  if (other.Id() == file_.Id()) {
    isVolume = true;
    return {};
  }
  if (const std::error_code error = other.Lock()) return error;
  file = std::move(other);
  return {};
}

Outcome VolumeSession::CheckWritable() const {
  if (notWritable_) return messages::UnableToOpenVolume(path_, notWritable_);
  return std::nullopt;
}

Outcome VolumeSession::Read(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
  if (const std::error_code error = file_.ReadAt(offset, bytes)) {
    return messages::UnableToReadVolume(path_, error);
  }
  return std::nullopt;
}

Outcome VolumeSession::ReadKeyBlocks(KeyBlocks& blocks) const {
  if (Outcome failure = Read(0, blocks.first)) return failure;
  return Read(SecondKeyBlockOffset, blocks.second);
}

// The lock keeps out other runs of this program, not every program: before writing, make sure
// the path still names the file held, and that it is still long enough for the writes not to
// extend it.
std::error_code VolumeSession::CheckStillTheVolume() const {
  platform::FileId named;
  if (const std::error_code error = platform::IdentityOf(path_, named)) return error;
  if (named != file_.Id()) return platform::Errc::FileReplaced;
  std::uint64_t size = 0;
  if (const std::error_code error = file_.Size(size)) return error;
  if (size < MinimumVolumeSize) return platform::Errc::FileShortened;
  return {};
}

Outcome VolumeSession::WriteKeyBlocks(const KeyBlocks& blocks, const KeyBlocks& originals) {
  if (Outcome failure = CheckWritable()) return failure;
  if (const std::error_code error = CheckStillTheVolume()) {
    return messages::UnableToOpenVolume(path_, error);
  }

  // From the first write until the blocks are stored, or the originals back, a signal would
  // leave one block new and one old.
  const platform::SignalGuard holdSignals;
  std::error_code error = file_.WriteAt(0, blocks.first);
  if (!error) error = file_.WriteAt(SecondKeyBlockOffset, blocks.second);
  if (!error) error = file_.Flush();
  if (error) {
    WriteOriginals(file_, originals);
    return messages::UnableToWriteVolume(path_, error);
  }
  const platform::FileId id = file_.Id();
  if (const std::error_code closeError = file_.Close()) {
    // The handle is gone, and with it any certainty that the new blocks are stored: put the old
    // ones back through a fresh handle, if it reaches the same file.
    File again;
    if (!File::OpenExisting(path_, FileAccess::ReadWrite, again) && again.Id() == id) {
      WriteOriginals(again, originals);
    }
    return messages::UnableToWriteVolume(path_, closeError);
  }
  return std::nullopt;
}

}  // namespace keydata
