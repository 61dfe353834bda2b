#include "keydata/KeyBlockModifier.hpp"

#include <algorithm>

#include "keydata/KeyBlocks.hpp"
#include "keydata/Messages.hpp"
#include "keydata/VolumeSession.hpp"
#include "platform/File.hpp"
#include "platform/Random.hpp"

namespace keydata {
namespace {

using platform::File;
using platform::FileAccess;

// The volume is held by this run, so a data file that is the volume itself cannot be locked
// again: its first block is then the volume's, as read at the start of the run.
Outcome ReadDataFile(const std::string& path, const VolumeSession& volume,
                     const KeyBlock& volumeFirst, KeyBlock& block) {
  File data;
  if (const std::error_code error =
          File::OpenExisting(path, FileAccess::ReadOnly, data, platform::Locking::Deferred)) {
    return messages::UnableToOpenDataFile(path, error);
  }
  if (data.Id() == volume.Id()) {
    block = volumeFirst;
    return std::nullopt;
  }
  if (const std::error_code error = data.Lock()) {
    return messages::UnableToOpenDataFile(path, error);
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

Outcome ApplyAction(const Modification& modification, const VolumeSession& volume,
                    const KeyBlocks& originals, KeyBlocks& blocks) {
  switch (modification.action) {
    case KeyBlockAction::SwapKeyBlocks:
      std::swap_ranges(blocks.first.begin(), blocks.first.end(), blocks.second.begin());
      return std::nullopt;
    case KeyBlockAction::PseudoRandomSecond:
      if (const std::error_code error = platform::FillRandomBytes(blocks.second)) {
        return messages::NoRandomData(error);
      }
      return std::nullopt;
    case KeyBlockAction::RandomFromFile:
      return ReadDataFile(modification.dataFilePath, volume, originals.first, blocks.second);
  }
  return messages::NoRandomData({});  // not reached: every action is handled above
}

}  // namespace

Outcome RunModification(const Modification& modification) {
  VolumeSession volume;
  if (Outcome failure = volume.Open(modification.volumePath)) return failure;
  KeyBlocks originals;
  if (Outcome failure = volume.ReadKeyBlocks(originals)) return failure;
  KeyBlocks blocks;
  blocks = originals;
  if (Outcome failure = ApplyAction(modification, volume, originals, blocks)) return failure;
  return volume.WriteKeyBlocks(blocks, originals);
}

bool ModifyKeyBlocks(const std::string& volumePath, KeyBlockAction action,
                     const std::string& dataFilePath, const NotifyUser& notify) {
  const Outcome failure = RunModification({volumePath, action, dataFilePath});
  if (!failure) return true;
  if (notify) notify(failure->message);
  return false;
}

}  // namespace keydata
