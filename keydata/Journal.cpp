// A run's side of the journal, steps 1 to 4 of Journal.hpp in order: where the journal goes, what
// it records, the write that makes it durable before the volume is touched, and the write in
// place from it.
#include "Journal.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "FileRole.hpp"
#include "VolumeSession.hpp"
#include "keydata/Layout.hpp"
#include "platform/Errors.hpp"
#include "platform/FileExamination.hpp"
#include "platform/NewFile.hpp"
#include "platform/Path.hpp"
#include "platform/SecureWipe.hpp"
#include "platform/StateFolder.hpp"

namespace keydata {

JournalBytes::~JournalBytes() { platform::SecureWipe(bytes); }

// --- 1. Place --------------------------------------------------------------------------------

namespace {

#if defined(_WIN32)
constexpr char kDelimiter = '\\';
#else
constexpr char kDelimiter = '/';
#endif

void AddOnce(std::vector<std::string>& list, std::string item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

// A name in the state folder that is the volume's for as long as it lasts: a file by its device
// and inode, a disk by the bytes between its key blocks (a device node's inode is new
// after every restart). Finding does not rely on it: every journal there is read and matched.
std::string StateFolderName(const VolumeIdentity& identity) {
  char name[96];
  if (identity.blockDevice) {
    std::snprintf(name, sizeof name, "disk-%02x%02x%02x%02x%02x%02x%02x%02x%s", identity.between[0],
                  identity.between[1], identity.between[2], identity.between[3],
                  identity.between[4], identity.between[5], identity.between[6],
                  identity.between[7], kJournalSuffix);
  } else {
    std::snprintf(name, sizeof name, "%llx-%llx%s",
                  static_cast<unsigned long long>(identity.id.device),
                  static_cast<unsigned long long>(identity.id.inode), kJournalSuffix);
  }
  return name;
}

}  // namespace

JournalPlaces PlacesOf(const VolumeSession& volume, const VolumeIdentity* identity) {
  JournalPlaces places;
  const bool device = volume.IsBlockDevice();
  for (const std::string& path : {volume.Path(), volume.CurrentPath()}) {
    if (path.empty()) continue;
    AddOnce(places.folders, platform::SplitPath(path).folder);
    if (!device) AddOnce(places.ownNames, path + kJournalSuffix);
  }
  if (!device) {
    // Beside the file itself, so that a run through a link and a run through the file's own name
    // meet. On Windows, where links to volumes are rare, the name as given: the OS's own form of
    // it may differ in case or in short names from what the user typed and sees.
#if defined(_WIN32)
    const std::string& file = volume.Path();
#else
    const std::string& file = volume.CurrentPath().empty() ? volume.Path() : volume.CurrentPath();
#endif
    places.beside = file + kJournalSuffix;
    places.toWrite.push_back(places.beside);
  }
  std::string folder;
  if (!platform::StateFolderPath(kJournalProgram, folder)) {
    if (identity) places.toWrite.push_back(folder + kDelimiter + StateFolderName(*identity));
    // Only a state folder no other account could have changed is read at all; a run that
    // writes its journal does not look again.
    std::string checked, culprit;
    if (!identity && !platform::CheckStateFolder(kJournalProgram, checked, culprit)) {
      AddOnce(places.folders, checked + kDelimiter);
    }
  }
  return places;
}

// --- 2. Record -------------------------------------------------------------------------------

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

// --- 3 and 4. Write, apply and remove --------------------------------------------------------

namespace {

// Errors that say the journal cannot be made in that folder, so the next place is tried.
bool CannotWriteHere(std::error_code error) {
  return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
         error == std::errc::read_only_file_system;
}

// Who owns the file at `path`, for a message; empty where it cannot be told.
std::string OwnerOfFileAt(const VolumeSession& volume, const std::string& path) {
  platform::Ownership ownership;
  if (platform::OwnershipAt(path, volume.Handle(), ownership)) return {};
  return ownership.owner;
}

// Step 3: creates the journal, writes and flushes it, names it and flushes its folder. A failed
// write or flush leaves the state unknown.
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
        // The folder that failed the check is the one to name: the run says why it is not used,
        // after why the volume's folder was not, where that was tried first.
        const std::string named = culprit.empty() ? folder : culprit;
        if (!failure) return MakeFailure(KindsOf(FileRole::Journal).create, named, error);
        failure->stateFolderReason = error;
        failure->stateFolder = named;
        return failure;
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
  // Only where there is no state folder at all is it never tried: a block device then has no
  // place, and a file's failure beside it says that there is none either.
  std::string folder;
  const std::error_code error = platform::StateFolderPath(kJournalProgram, folder);
  if (!failure) return MakeFailure(FailureKind::NoPlaceForJournal, {}, error);
  failure->stateFolderReason = error;
  return failure;
}

}  // namespace

MaybeFailure ApplyJournal(VolumeSession& volume, const JournalRecord& record) {
  for (const JournalBlock& block : record.blocks) {
    if (MaybeFailure failure = volume.Write(block.offset, AfterImage(record, block)))
      return failure;
  }
  return volume.Flush();
}

MaybeFailure WriteThroughJournal(VolumeSession& volume, const JournalRecord& record,
                                 const FoundJournals& superseded, RunNotes& notes) {
  platform::NewFile journal;
  if (MaybeFailure failure = WriteJournal(volume, record, journal, notes)) return failure;
  // This run's journal is whole: the journals it supersedes are no way back any more.
  for (const FoundJournal& old : superseded) RemoveJournal(old, notes);
  if (MaybeFailure failure = ApplyJournal(volume, record)) {
    failure->stateUnknown = true;
    failure->keptJournalPath = journal.Path();
    return failure;
  }
  if (const std::error_code error = journal.Remove()) {
    notes.warnings.push_back({WarningKind::JournalNotRemoved, journal.Path(), error, {}});
  }
  return std::nullopt;
}

}  // namespace keydata
