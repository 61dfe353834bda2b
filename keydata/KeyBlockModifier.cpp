#include "keydata/KeyBlockModifier.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/File.hpp"
#include "platform/Random.hpp"
#include "platform/SecureWipe.hpp"

namespace keydata {
namespace {

using platform::File;
using platform::FileAccess;
using platform::FileId;

using Block = std::array<std::uint8_t, KeyBlockSize>;

// The run's working storage: the blocks to write and the blocks as read, kept to undo a failed
// write. Key material, so it is wiped on every way out.
struct Blocks {
  Block first{};
  Block second{};
  Block originalFirst{};
  Block originalSecond{};

  Blocks() = default;
  Blocks(const Blocks&) = delete;
  Blocks& operator=(const Blocks&) = delete;
  ~Blocks() {
    for (Block* block : {&first, &second, &originalFirst, &originalSecond}) {
      platform::SecureWipe(*block);
    }
  }
};

// A failed step yields the one message the user is shown.
using Failure = std::optional<std::string>;

std::string UnableToOpenVolume(const std::string& path) {
  return "Unable to open volume file:\r\n" + path;
}
std::string UnableToReadVolume(const std::string& path) {
  return "Unable to read volume file:\r\n" + path;
}
std::string UnableToWriteVolume(const std::string& path) {
  return "Unable to write volume file:\r\n" + path;
}
std::string UnableToOpenDataFile(const std::string& path) {
  return "Unable to open file containing random data:\r\n" + path;
}
std::string UnableToReadDataFile(const std::string& path) {
  return "Unable to read file containing random data:\r\n" + path;
}
const std::string kVolumeTooSmall = "This is not a Veilbox volume - it's WAY too small!";
const std::string kDataFileTooSmall = "File containing random data too small. Must be at least " +
                                      std::to_string(KeyBlockSize) + " bytes";
const std::string kNoRandomData = "Unable to obtain random data";

Failure ReadVolume(const std::string& path, Blocks& blocks, FileId& id) {
  File volume;
  if (File::OpenExisting(path, FileAccess::ReadOnly, volume)) return UnableToOpenVolume(path);
  std::uint64_t size = 0;
  if (volume.Size(size)) return UnableToReadVolume(path);
  if (size < MinimumVolumeSize) return kVolumeTooSmall;
  if (volume.ReadAt(0, blocks.first) || volume.ReadAt(SecondKeyBlockOffset, blocks.second)) {
    return UnableToReadVolume(path);
  }
  id = volume.Id();
  if (volume.Close()) return UnableToReadVolume(path);
  blocks.originalFirst = blocks.first;
  blocks.originalSecond = blocks.second;
  return std::nullopt;
}

// Opened only after the volume is closed, so the data file may be the volume itself.
Failure ReadDataFile(const std::string& path, Block& block) {
  File data;
  if (File::OpenExisting(path, FileAccess::ReadOnly, data)) return UnableToOpenDataFile(path);
  std::uint64_t size = 0;
  if (data.Size(size)) return UnableToReadDataFile(path);
  if (size < KeyBlockSize) return kDataFileTooSmall;
  if (data.ReadAt(0, block) || data.Close()) return UnableToReadDataFile(path);
  return std::nullopt;
}

Failure ApplyAction(KeyBlockAction action, const std::string& dataFilePath, Blocks& blocks) {
  switch (action) {
    case KeyBlockAction::SwapKeyBlocks:
      std::swap_ranges(blocks.first.begin(), blocks.first.end(), blocks.second.begin());
      return std::nullopt;
    case KeyBlockAction::PseudoRandomSecond:
      if (platform::FillRandomBytes(blocks.second)) return kNoRandomData;
      return std::nullopt;
    case KeyBlockAction::RandomFromFile:
      return ReadDataFile(dataFilePath, blocks.second);
  }
  return kNoRandomData;  // not reached: every action is handled above
}

// Nothing holds the volume between reading and writing, so before writing make sure the path
// still names the file that was read, and that it is still long enough for the writes not to
// extend it.
bool OpenSameVolumeForWriting(const std::string& path, const FileId& id, File& volume) {
  if (File::OpenExisting(path, FileAccess::WriteOnly, volume)) return false;
  std::uint64_t size = 0;
  return volume.Id() == id && !volume.Size(size) && size >= MinimumVolumeSize;
}

// Best effort after a failed write: the run is reported as failed whatever this achieves.
void WriteOriginals(File& volume, const Blocks& blocks) {
  static_cast<void>(volume.WriteAt(0, blocks.originalFirst));
  static_cast<void>(volume.WriteAt(SecondKeyBlockOffset, blocks.originalSecond));
  static_cast<void>(volume.Flush());
  static_cast<void>(volume.Close());
}

Failure WriteVolume(const std::string& path, const FileId& id, const Blocks& blocks) {
  File volume;
  if (!OpenSameVolumeForWriting(path, id, volume)) return UnableToOpenVolume(path);
  if (volume.WriteAt(0, blocks.first) || volume.WriteAt(SecondKeyBlockOffset, blocks.second) ||
      volume.Flush()) {
    WriteOriginals(volume, blocks);
    return UnableToWriteVolume(path);
  }
  if (volume.Close()) {
    // The handle is gone, and with it any certainty that the new blocks are stored: put the old
    // ones back through a fresh handle.
    File again;
    if (OpenSameVolumeForWriting(path, id, again)) WriteOriginals(again, blocks);
    return UnableToWriteVolume(path);
  }
  return std::nullopt;
}

}  // namespace

bool ModifyKeyBlocks(const std::string& volumePath, KeyBlockAction action,
                     const std::string& dataFilePath, const NotifyUser& notify) {
  Blocks blocks;
  FileId id;
  Failure failure = ReadVolume(volumePath, blocks, id);
  if (!failure) failure = ApplyAction(action, dataFilePath, blocks);
  if (!failure) failure = WriteVolume(volumePath, id, blocks);
  if (!failure) return true;
  if (notify) notify(*failure);
  return false;
}

}  // namespace keydata
