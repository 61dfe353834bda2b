// Which failure a step gives, from one table of what each file is to the run.
#pragma once

#include "keydata/Failure.hpp"

namespace keydata {

enum class FileRole { Volume, DataFile, Backup, ShownFile, Journal };

// The kinds a role's steps fail with. A role whose file the run never makes or writes (a data
// file, a shown file) has those two as its open and read.
struct RoleKinds {
  FailureKind open;
  FailureKind read;
  FailureKind tooSmall;
  FailureKind create;
  FailureKind write;
};

constexpr RoleKinds KindsOf(FileRole role) {
  using K = FailureKind;
  switch (role) {
    case FileRole::Volume:
      return {K::UnableToOpenVolume, K::UnableToReadVolume, K::VolumeTooSmall,
              K::UnableToOpenVolume, K::UnableToWriteVolume};
    case FileRole::DataFile:
      return {K::UnableToOpenDataFile, K::UnableToReadDataFile, K::DataFileTooSmall,
              K::UnableToOpenDataFile, K::UnableToReadDataFile};
    case FileRole::Backup:
      return {K::UnableToOpenBackup, K::UnableToReadBackup, K::BackupTooSmall,
              K::UnableToCreateBackup, K::UnableToWriteBackup};
    case FileRole::ShownFile:
      return {K::UnableToOpenFile, K::UnableToReadFile, K::FileTooSmall, K::UnableToOpenFile,
              K::UnableToReadFile};
    case FileRole::Journal:
      return {K::UnableToReadJournal, K::UnableToReadJournal, K::UnableToReadJournal,
              K::UnableToCreateJournal, K::UnableToWriteJournal};
  }
  return {K::UnableToOpenFile, K::UnableToReadFile, K::FileTooSmall, K::UnableToOpenFile,
          K::UnableToReadFile};
}

}  // namespace keydata
