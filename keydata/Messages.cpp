// Every text the operations on volumes report, in one place, so each reads the same wherever it
// arises and every front end lays out the same words.
#include <string>

#include "keydata/Failure.hpp"
#include "keydata/Layout.hpp"

namespace keydata {
namespace {

// The fixed text of a message that names its file on a line of its own; null for one that names
// none or quotes it within.
const char* TextBeforePath(FailureKind kind) {
  switch (kind) {
    case FailureKind::UnableToOpenVolume:
      return "Unable to open volume file:";
    case FailureKind::UnableToReadVolume:
      return "Unable to read volume file:";
    case FailureKind::UnableToWriteVolume:
      return "Unable to write volume file:";
    case FailureKind::UnableToOpenDataFile:
      return "Unable to open file containing random data:";
    case FailureKind::UnableToReadDataFile:
      return "Unable to read file containing random data:";
    case FailureKind::UnableToCreateBackup:
      return "Unable to create backup file:";
    case FailureKind::UnableToWriteBackup:
      return "Unable to write backup file:";
    case FailureKind::UnableToOpenBackup:
      return "Unable to open backup file:";
    case FailureKind::UnableToReadBackup:
      return "Unable to read backup file:";
    case FailureKind::UnableToOpenFile:
      return "Unable to open file:";
    case FailureKind::UnableToReadFile:
      return "Unable to read file:";
    default:
      return nullptr;
  }
}

std::string TextWithoutPath(FailureKind kind) {
  switch (kind) {
    case FailureKind::VolumeTooSmall:
      return "This is not a Veilbox volume - it's WAY too small!";
    case FailureKind::DataFileTooSmall:
      return "File containing random data too small. Must be at least " +
             std::to_string(KeyBlockSize) + " bytes";
    case FailureKind::NoRandomData:
      return "Unable to obtain random data";
    case FailureKind::BackupTooSmall:
      return "Backup file too small. Must be at least " + std::to_string(BackupSize) + " bytes";
    case FailureKind::BackupOfAnotherVolume:
      return "This backup was not taken from this volume: the bytes between its key blocks differ";
    case FailureKind::FileTooSmall:
      return "File too small to hold both key blocks. Must be at least " +
             std::to_string(MinimumVolumeSize) + " bytes";
    case FailureKind::NoFingerprint:
      return "Unable to compute a fingerprint";
    case FailureKind::NoVolumeNamed:
      return "No volume file named";
    default:
      return {};
  }
}

}  // namespace

std::string Describe(const Failure& failure, std::string_view lineBreak, const ShowPath& showPath) {
  const auto shown = [&](const std::string& path) {
    if (showPath) return showPath(path);
    return path.empty() ? std::string("(no file named)") : path;
  };
  std::string text;
  if (failure.kind == FailureKind::VolumeDoesNotExist) {
    // A path the front end has changed it has quoted in a way of its own, which marks where the
    // name begins and ends: it is not put in "..." as well.
    const std::string path = shown(failure.path);
    text = path == failure.path ? "Volume file \"" + path + "\" does not exist"
                                : "Volume file " + path + " does not exist";
  } else if (failure.kind == FailureKind::VolumeIsFolder) {
    const std::string path = shown(failure.path);
    text = (path == failure.path ? "\"" + path + "\"" : path) + " is a folder, not a volume file";
  } else if (const char* before = TextBeforePath(failure.kind)) {
    text = std::string(before) + std::string(lineBreak) + shown(failure.path);
  } else {
    text = TextWithoutPath(failure.kind);
  }
  if (!failure.keptBackupPath.empty()) {
    text += std::string(lineBreak) +
            (failure.volumeMayBeDamaged
                 ? "The volume may be damaged. Its key blocks as they were are kept in:"
                 : "The backup made for this run could not be removed:") +
            std::string(lineBreak) + shown(failure.keptBackupPath);
  }
  return text;
}

std::string NotifyText(const Failure& failure) {
  return Describe(failure, "\r\n", [](const std::string& path) { return path; });
}

}  // namespace keydata
