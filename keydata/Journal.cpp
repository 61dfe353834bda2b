// Writing a journal: where it goes, and the write that makes it durable before the volume is
// touched (Journal.hpp).
#include "Journal.hpp"

#include <cstdio>
#include <ctime>

#include "FileRole.hpp"
#include "JournalPlaces.hpp"
#include "VolumeSession.hpp"
#include "keydata/Layout.hpp"
#include "platform/Errors.hpp"
#include "platform/Inspection.hpp"
#include "platform/SecureWipe.hpp"
#include "platform/StateFolder.hpp"

namespace keydata {
namespace {

// Errors that say the journal cannot be made in that folder, so the next place is tried.
bool CannotWriteHere(std::error_code error) {
  return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
         error == std::errc::read_only_file_system;
}

// Who owns the file at `path`, for a message; empty where it cannot be told.
std::string OwnerOfFileAt(const VolumeSession& volume, const std::string& path) {
  platform::File file;
  platform::Ownership ownership;
  if (platform::OpenToInspect(path, file) ||
      platform::OwnershipOf(file, volume.Handle(), ownership)) {
    return {};
  }
  return ownership.owner;
}

}  // namespace

JournalBytes::~JournalBytes() { platform::SecureWipe(bytes); }

MaybeFailure MakeJournalRecord(const VolumeSession& volume, const KeyBlocks& before,
                               const KeyBlocks& after, bool first, JournalCommand command,
                               JournalRecord& record) {
  record = JournalRecord();
  if (MaybeFailure failure = volume.Identity(record.volume)) return failure;
  record.command = command;
  record.started = static_cast<std::int64_t>(std::time(nullptr));
  record.volumePath = volume.Path();
  record.afterImages = after;
  const auto add = [&](std::uint64_t offset, const KeyBlock& old, const KeyBlock& now) {
    JournalBlock block;
    block.offset = offset;
    std::error_code error = HashSectors(old, block.before);
    if (!error) error = HashSectors(now, block.after);
    record.blocks.push_back(block);
    return error;
  };
  std::error_code error;
  if (first) error = add(0, before.first, after.first);
  if (!error) error = add(SecondKeyBlockOffset, before.second, after.second);
  if (error) return MakeFailure(FailureKind::NoFingerprint, {}, error);
  return std::nullopt;
}

MaybeFailure WriteJournal(const VolumeSession& volume, const JournalRecord& record,
                          platform::NewFile& journal, RunNotes& notes) {
  JournalBytes bytes;
  if (const std::error_code error = EncodeJournal(record, bytes.bytes)) {
    return MakeFailure(FailureKind::NoFingerprint, {}, error);
  }
  const JournalPlaces places = PlacesOf(volume, &record.volume);
  MaybeFailure failure;
  for (const std::string& path : places.toWrite) {
    const bool inStateFolder = path != places.beside;
    if (inStateFolder) {
      std::string folder;
      std::string culprit;
      if (const std::error_code error = platform::StateFolder(kJournalProgram, folder, culprit)) {
        // The folder that failed the check is the one to name: the run says why it is not used.
        if (failure && error != platform::Errc::StateFolderNotTrusted) return failure;
        return MakeFailure(KindsOf(FileRole::Journal).create, culprit.empty() ? folder : culprit,
                           error);
      }
    }
    if (const std::error_code error = platform::NewFile::Create(path, journal)) {
      failure = MakeFailure(KindsOf(FileRole::Journal).create, path, error);
      if (inStateFolder) return failure;
      if (error == std::errc::file_exists) {
        // Not this volume's journal (the run found none to complete), and not the run's to
        // remove: it is kept, and the journal goes where only the user may write.
        notes.warnings.push_back(
            {WarningKind::JournalNameTaken, path, error, OwnerOfFileAt(volume, path)});
        continue;
      }
      if (CannotWriteHere(error)) continue;
      return failure;
    }
    std::error_code error = journal.WriteAt(0, bytes.bytes);
    if (!error) error = journal.Flush();
    if (error) {
      journal = platform::NewFile();  // it never had a name
      failure = MakeFailure(KindsOf(FileRole::Journal).write, path, error);
      failure->stateUnknown = true;
      return failure;
    }
    std::error_code folderError;
    if ((error = journal.Name(folderError))) {
      journal = platform::NewFile();
      return MakeFailure(KindsOf(FileRole::Journal).create, path, error);
    }
    if (!folderError) return std::nullopt;
    // A folder that may be written but not opened: the name would not last a power cut, and
    // the volume is not written yet, so the journal is taken back and made elsewhere.
    if (CannotWriteHere(folderError) && !inStateFolder && !journal.Remove()) {
      failure = MakeFailure(KindsOf(FileRole::Journal).create, path, folderError);
      continue;
    }
    failure = MakeFailure(KindsOf(FileRole::Journal).write, path, folderError);
    failure->stateUnknown = true;
    failure->keptJournalPath = path;
    return failure;
  }
  if (!failure) {
    // No place at all: a block device, and no state folder.
    std::string folder;
    const std::error_code error = platform::StateFolderPath(kJournalProgram, folder);
    failure = MakeFailure(KindsOf(FileRole::Journal).create, folder, error);
  }
  return failure;
}

MaybeFailure ApplyJournal(VolumeSession& volume, const JournalRecord& record) {
  for (const JournalBlock& block : record.blocks) {
    if (MaybeFailure failure = volume.Write(block.offset, AfterImage(record, block)))
      return failure;
  }
  return volume.Flush();
}

}  // namespace keydata
