#include "keydata/Backup.hpp"

#include "keydata/KeyBlocks.hpp"
#include "keydata/Messages.hpp"
#include "keydata/VolumeSession.hpp"
#include "platform/Directory.hpp"
#include "platform/File.hpp"

namespace keydata {
namespace {

using platform::File;

// The backup's two blocks, from the file itself, or from the volume when the backup is the
// volume (it is held by this run and cannot be locked twice).
Outcome ReadBackup(const std::string& path, const VolumeSession& volume,
                   const KeyBlocks& volumeBlocks, KeyBlocks& blocks) {
  File backup;
  bool isVolume = false;
  if (const std::error_code error = volume.OpenOtherFile(path, backup, isVolume)) {
    return messages::UnableToOpenBackup(path, error);
  }
  if (isVolume) {
    blocks = volumeBlocks;
    return std::nullopt;
  }
  std::uint64_t size = 0;
  if (const std::error_code error = backup.Size(size)) {
    return messages::UnableToReadBackup(path, error);
  }
  if (size < BackupSize) return messages::BackupTooSmall();
  std::error_code error = backup.ReadAt(0, blocks.first);
  if (!error) error = backup.ReadAt(SecondKeyBlockOffset, blocks.second);
  if (!error) error = backup.Close();
  if (error) return messages::UnableToReadBackup(path, error);
  return std::nullopt;
}

// Everything a restore does before its first write.
Outcome PrepareRestore(const std::string& volumePath, const std::string& backupPath,
                       VolumeSession& volume, KeyBlocks& originals, KeyBlocks& blocks) {
  if (Outcome failure = volume.Open(volumePath)) return failure;
  if (Outcome failure = volume.ReadKeyBlocks(originals)) return failure;
  return ReadBackup(backupPath, volume, originals, blocks);
}

}  // namespace

Outcome WriteBackup(const VolumeSession& volume, const std::string& backupPath) {
  SecretBytes<BackupSize> head;
  if (Outcome failure = volume.Read(0, head.bytes)) return failure;
  File backup;
  if (const std::error_code error = File::CreateNew(backupPath, backup)) {
    return messages::UnableToCreateBackup(backupPath, error);
  }
  const platform::FileId id = backup.Id();
  std::error_code error = backup.WriteAt(0, head.bytes);
  if (!error) error = backup.Flush();
  if (!error) error = backup.Close();
  if (!error) error = platform::SyncFolderOf(backupPath);
  if (error) {
    static_cast<void>(backup.Close());
    // A partial backup could later be taken for a good one.
    static_cast<void>(platform::RemoveCreatedFile(backupPath, id));
    return messages::UnableToWriteBackup(backupPath, error);
  }
  return std::nullopt;
}

Outcome BackUpKeyBlocks(const std::string& volumePath, const std::string& backupPath) {
  VolumeSession volume;
  if (Outcome failure = volume.Open(volumePath)) return failure;
  return WriteBackup(volume, backupPath);
}

Outcome RestoreKeyBlocks(const std::string& volumePath, const std::string& backupPath) {
  VolumeSession volume;
  KeyBlocks originals;
  KeyBlocks blocks;
  if (Outcome failure = PrepareRestore(volumePath, backupPath, volume, originals, blocks)) {
    return failure;
  }
  return volume.WriteKeyBlocks(blocks, originals);
}

Outcome CheckRestore(const std::string& volumePath, const std::string& backupPath) {
  VolumeSession volume;
  KeyBlocks originals;
  KeyBlocks blocks;
  if (Outcome failure = PrepareRestore(volumePath, backupPath, volume, originals, blocks)) {
    return failure;
  }
  return volume.CheckWritable();
}

}  // namespace keydata
