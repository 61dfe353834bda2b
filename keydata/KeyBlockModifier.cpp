#include "keydata/KeyBlockModifier.hpp"

#include <algorithm>

#include "keydata/Backup.hpp"
#include "keydata/KeyBlocks.hpp"
#include "keydata/Messages.hpp"
#include "keydata/VolumeSession.hpp"
#include "platform/File.hpp"
#include "platform/PathInfo.hpp"
#include "platform/Random.hpp"

namespace keydata {
namespace {

using platform::File;

// A check makes no random bytes: they would be thrown away, and a failure to get them says
// nothing about the files.
enum class Purpose { Check, Run };

// The volume is held by this run, so a data file that is the volume itself cannot be locked
// again: its first block is then the volume's, as read at the start of the run.
Outcome ReadDataFile(const std::string& path, const VolumeSession& volume,
                     const KeyBlock& volumeFirst, KeyBlock& block) {
  File data;
  bool isVolume = false;
  if (const std::error_code error = volume.OpenOtherFile(path, data, isVolume)) {
    return messages::UnableToOpenDataFile(path, error);
  }
  if (isVolume) {
    block = volumeFirst;
    return std::nullopt;
  }
  std::uint64_t size = 0;
  if (const std::error_code error = data.Size(size)) {
    return messages::UnableToReadDataFile(path, error);
  }
  if (size < KeyBlockSize) return messages::DataFileTooSmall();
  std::error_code error = data.ReadAt(0, block);
  if (!error) error = data.Close();
  if (error) return messages::UnableToReadDataFile(path, error);
  return std::nullopt;
}

Outcome ApplyAction(const Modification& modification, Purpose purpose, const VolumeSession& volume,
                    const KeyBlocks& originals, KeyBlocks& blocks) {
  switch (modification.action) {
    case KeyBlockAction::SwapKeyBlocks:
      std::swap_ranges(blocks.first.begin(), blocks.first.end(), blocks.second.begin());
      return std::nullopt;
    case KeyBlockAction::PseudoRandomSecond:
      if (purpose == Purpose::Check) return std::nullopt;
      if (const std::error_code error = platform::FillRandomBytes(blocks.second)) {
        return messages::NoRandomData(error);
      }
      return std::nullopt;
    case KeyBlockAction::RandomFromFile:
      return ReadDataFile(modification.dataFilePath, volume, originals.first, blocks.second);
  }
  return messages::NoRandomData({});  // not reached: every action is handled above
}

// Everything a modification does before it writes: open and read the volume, make the new blocks.
Outcome Prepare(const Modification& modification, Purpose purpose, VolumeSession& volume,
                KeyBlocks& originals, KeyBlocks& blocks) {
  if (Outcome failure = volume.Open(modification.volumePath)) return failure;
  if (Outcome failure = volume.ReadKeyBlocks(originals)) return failure;
  blocks = originals;
  return ApplyAction(modification, purpose, volume, originals, blocks);
}

}  // namespace

Outcome RunModification(const Modification& modification) {
  VolumeSession volume;
  KeyBlocks originals;
  KeyBlocks blocks;
  if (Outcome failure = Prepare(modification, Purpose::Run, volume, originals, blocks)) {
    return failure;
  }
  if (!modification.backupPath.empty()) {
    if (Outcome failure = WriteBackup(volume, modification.backupPath)) return failure;
  }
  return volume.WriteKeyBlocks(blocks, originals);
}

Outcome CheckModification(const Modification& modification) {
  VolumeSession volume;
  KeyBlocks originals;
  KeyBlocks blocks;
  if (Outcome failure = Prepare(modification, Purpose::Check, volume, originals, blocks)) {
    return failure;
  }
  if (Outcome failure = volume.CheckWritable()) return failure;
  platform::FileId existing;
  if (!modification.backupPath.empty() &&
      !platform::IdentityOf(modification.backupPath, existing)) {
    return messages::UnableToCreateBackup(modification.backupPath,
                                          std::make_error_code(std::errc::file_exists));
  }
  return std::nullopt;
}

bool ModifyKeyBlocks(const std::string& volumePath, KeyBlockAction action,
                     const std::string& dataFilePath, const NotifyUser& notify) {
  Modification modification;
  modification.volumePath = volumePath;
  modification.action = action;
  modification.dataFilePath = dataFilePath;
  const Outcome failure = RunModification(modification);
  if (!failure) return true;
  if (notify) notify(failure->message);
  return false;
}

}  // namespace keydata
