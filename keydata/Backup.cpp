#include "keydata/Backup.hpp"

#include "BackupFile.hpp"
#include "Journal.hpp"
#include "KeyBlocks.hpp"
#include "VolumeSession.hpp"
#include "keydata/Layout.hpp"
#include "keydata/Reason.hpp"
#include "platform/FileSizeLimit.hpp"
#include "platform/SignalGuard.hpp"

namespace keydata {

MaybeFailure WriteUnnamedBackup(const VolumeSession& volume, const std::string& path,
                                platform::NewFile& backup) {
  // Past the limit the write would be cut short and the process sent SIGXFSZ.
  if (platform::FileSizeLimit() < BackupSize) {
    return MakeFailure(FailureKind::UnableToWriteBackup, path, Reason::FileSizeLimit);
  }
  SecretBytes<BackupSize> head;
  if (MaybeFailure failure = volume.Read(0, head.bytes)) return failure;
  if (const std::error_code error = platform::NewFile::Create(path, backup)) {
    return MakeFailure(FailureKind::UnableToCreateBackup, path, error);
  }
  std::error_code error = backup.WriteAt(0, head.bytes);
  if (!error) error = backup.Flush();
  if (error) {
    backup = platform::NewFile();  // discarded: it never had a name
    Failure failure = MakeFailure(FailureKind::UnableToWriteBackup, path, error);
    failure.stateUnknown = true;
    return failure;
  }
  return std::nullopt;
}

MaybeFailure NameBackup(platform::NewFile& backup, std::vector<Warning>& warnings) {
  const std::string path = backup.Path();
  const std::error_code modeNotKept = backup.ModeNotKept();
  std::error_code folderError;
  if (const std::error_code error = backup.Name(folderError)) {
    backup = platform::NewFile();
    return MakeFailure(FailureKind::UnableToCreateBackup, path, error);
  }
  if (modeNotKept) warnings.push_back({WarningKind::BackupModeNotKept, path, modeNotKept, {}});
  if (folderError) warnings.push_back({WarningKind::BackupFolderNotFlushed, path, folderError, {}});
  return std::nullopt;
}

MaybeFailure BackUpKeyBlocks(const std::string& volumePath, const std::string& backupPath,
                             RunNotes& notes) {
  notes = {};
  VolumeSession volume;
  if (MaybeFailure failure = volume.Open(volumePath)) return failure;
  // A backup never writes the volume, and a backup of a volume with a run to complete would keep
  // what that run left half done.
  FoundJournals journals;
  if (MaybeFailure failure = FindJournals(volume, journals)) return failure;
  for (const FoundJournal& journal : journals) {
    if (MaybeFailure refusal = RefusalOf(volume, journal)) return refusal;
    if (journal.verdict == PendingRun::Complete) {
      Failure failure = MakeFailure(FailureKind::JournalPending, journal.path);
      failure.volume = volumePath;
      return failure;
    }
  }
  // Where a temporary name stands in for an unnamed file, a signal must not leave it behind.
  const platform::SignalGuard holdSignals;
  platform::NewFile backup;
  if (MaybeFailure failure = WriteUnnamedBackup(volume, backupPath, backup)) return failure;
  return NameBackup(backup, notes.warnings);
}

}  // namespace keydata
