#include "VolumeSession.hpp"

#include <optional>
#include <utility>

#include "keydata/Layout.hpp"
#include "keydata/Reason.hpp"
#include "platform/Errors.hpp"
#include "platform/FileExamination.hpp"
#include "platform/FileSizeLimit.hpp"
#include "platform/InUse.hpp"
#include "platform/PathInfo.hpp"
#include "platform/Sha256.hpp"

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

// The open's own answer to whether the path names a file at all, and the words for it: a path
// left empty, a folder, or nothing there (a dangling link, a name the OS cannot be handed
// unchanged: a NUL byte).
std::optional<FailureKind> NamesNoFile(const std::string& path, std::error_code error) {
  const bool noFile = error == std::errc::no_such_file_or_directory ||
                      error == std::errc::not_a_directory || error == platform::Errc::InvalidPath;
  if (path.empty() && (noFile || error == std::errc::is_a_directory)) {
    return FailureKind::NoVolumeNamed;
  }
  if (error == std::errc::is_a_directory) return FailureKind::VolumeIsFolder;
  if (noFile) return FailureKind::VolumeDoesNotExist;
  return std::nullopt;
}

Failure Fail(FailureKind kind, const std::string& path, std::error_code reason = {}) {
  return MakeFailure(kind, path, reason);
}

}  // namespace

MaybeFailure VolumeSession::OpenAs(const std::string& path, FileRole role) {
  path_ = path;
  role_ = role;
  const RoleKinds kinds = KindsOf(role);
  const bool forWriting = role == FileRole::Volume;
  std::error_code error =
      File::OpenExisting(path, forWriting ? FileAccess::ReadWrite : FileAccess::ReadOnly, file_);
  if (forWriting && DeniesWritingOnly(error)) {
    notWritable_ = error;
    error = File::OpenExisting(path, FileAccess::ReadOnly, file_);
  }
  if (error) {
    if (forWriting) {
      if (const std::optional<FailureKind> kind = NamesNoFile(path, error))
        return Fail(*kind, path);
    }
    return Fail(kinds.open, path, error);
  }
  std::uint64_t size = 0;
  if (const std::error_code sizeError = file_.Size(size)) {
    return Fail(kinds.read, path, sizeError);
  }
  if (size < MinimumVolumeSize) return Fail(kinds.tooSmall, {});
  if (platform::CurrentPathOf(file_, currentPath_)) currentPath_.clear();
  return std::nullopt;
}

MaybeFailure VolumeSession::Identity(VolumeIdentity& result) const {
  if (identity_) {
    result = *identity_;
    return std::nullopt;
  }
  VolumeIdentity identity;
  identity.blockDevice = IsBlockDevice();
  identity.id = file_.Id();
  identity.fileSystem = platform::FileSystemIdOf(file_);
  if (const std::error_code error = file_.Size(identity.size)) {
    return Fail(KindsOf(role_).read, path_, error);
  }
  SecretBytes<SecondKeyBlockOffset - KeyBlockSize> between;
  if (MaybeFailure failure = Read(KeyBlockSize, between.bytes)) return failure;
  if (const std::error_code error = platform::Sha256(between.bytes, identity.between)) {
    return Fail(FailureKind::NoFingerprint, {}, error);
  }
  identity_ = identity;
  result = identity;
  return std::nullopt;
}

MaybeFailure VolumeSession::Open(const std::string& path) { return OpenAs(path, FileRole::Volume); }

MaybeFailure VolumeSession::OpenForReading(const std::string& path) {
  return OpenAs(path, FileRole::ShownFile);
}

MaybeFailure VolumeSession::CheckWritable() const {
  if (notWritable_) return Fail(FailureKind::UnableToOpenVolume, path_, notWritable_);
  // A write past the limit would be cut short and the process sent SIGXFSZ halfway through a
  // key block; refused before anything is written.
  if (platform::FileSizeLimit() < MinimumVolumeSize) {
    return Fail(FailureKind::UnableToWriteVolume, path_, Reason::FileSizeLimit);
  }
  // A file system mounted from the volume, or a program that has it open, would see its key
  // blocks change under it.
  if (const std::error_code inUse = platform::CheckNotInUse(file_)) {
    return Fail(FailureKind::UnableToOpenVolume, path_, inUse);
  }
  return std::nullopt;
}

MaybeFailure VolumeSession::Read(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
  if (const std::error_code error = file_.ReadAt(offset, bytes)) {
    return Fail(KindsOf(role_).read, path_, error);
  }
  return std::nullopt;
}

MaybeFailure VolumeSession::ReadKeyBlocks(KeyBlocks& blocks) const {
  if (MaybeFailure failure = Read(0, blocks.first)) return failure;
  return Read(SecondKeyBlockOffset, blocks.second);
}

MaybeFailure VolumeSession::ReadSourceFile(const std::string& path, std::uint64_t minimumSize,
                                           std::span<const FilePiece> pieces, FileRole role) const {
  const RoleKinds kinds = KindsOf(role);
  // Only read, so opened without its lock: another program that holds a shared lock on it, or
  // reads it meanwhile, does not stop the run.
  File other;
  bool isVolume = false;
  if (const std::error_code error =
          File::OpenExisting(path, FileAccess::ReadOnly, other, platform::Locking::None)) {
    // On Windows the volume itself, held with no sharing, cannot be opened again: a path that
    // names it is read from the volume's own handle.
    platform::FileId named;
    if (platform::IdentityOf(path, named) || named != file_.Id()) {
      return Fail(kinds.open, path, error);
    }
    isVolume = true;
  } else if (other.Id() == file_.Id()) {
    isVolume = true;
    static_cast<void>(other.Close());  // read-only and unwritten: nothing to lose
  }
  const File& source = isVolume ? file_ : other;
  std::uint64_t size = 0;
  if (const std::error_code error = source.Size(size)) return Fail(kinds.read, path, error);
  if (size < minimumSize) return Fail(kinds.tooSmall, {});
  for (const FilePiece& piece : pieces) {
    if (const std::error_code error = source.ReadAt(piece.offset, piece.bytes)) {
      return Fail(kinds.read, path, error);
    }
  }
  if (!isVolume) {
    if (const std::error_code error = other.Close()) return Fail(kinds.read, path, error);
  }
  return std::nullopt;
}

// The lock keeps out other runs of this program, not every program; CheckNotInUse tells of the
// others that it can see.
MaybeFailure VolumeSession::CheckStillTheVolume() const {
  platform::FileId named;
  std::error_code error = platform::IdentityOf(path_, named);
  if (!error && named != file_.Id()) error = platform::Errc::FileReplaced;
  std::uint64_t size = 0;
  if (!error) error = file_.Size(size);
  if (!error && size < MinimumVolumeSize) error = Reason::FileShortened;
  if (!error) error = platform::CheckNotInUse(file_);  // since CheckWritable: a question's time
  if (error) return Fail(FailureKind::UnableToOpenVolume, path_, error);
  return std::nullopt;
}

MaybeFailure VolumeSession::Write(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (const std::error_code error = file_.WriteAt(offset, bytes)) {
    return Fail(FailureKind::UnableToWriteVolume, path_, error);
  }
  return std::nullopt;
}

MaybeFailure VolumeSession::Flush() {
  if (const std::error_code error = file_.Flush()) {
    return Fail(FailureKind::UnableToWriteVolume, path_, error);
  }
  return std::nullopt;
}

bool VolumeSession::IsBlockDevice() const { return platform::NamesBlockDevice(path_); }

}  // namespace keydata
