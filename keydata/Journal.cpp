#include "Journal.hpp"

#include <cstdio>

#include "FileRole.hpp"
#include "VolumeSession.hpp"
#include "keydata/Layout.hpp"
#include "platform/SecureWipe.hpp"
#include "platform/StateFolder.hpp"

namespace keydata {
namespace {

constexpr char kProgram[] = "veilbox-keydata";
constexpr char kSuffix[] = ".kdjournal";

#if defined(_WIN32)
constexpr char kDelimiter = '\\';
#else
constexpr char kDelimiter = '/';
#endif

std::string IdentityName(const platform::FileId& id) {
  char name[64];
  std::snprintf(name, sizeof name, "%llx-%llx%s", static_cast<unsigned long long>(id.device),
                static_cast<unsigned long long>(id.inode), kSuffix);
  return name;
}

// Errors that say the journal cannot be made in that folder, so the next place is tried.
bool CannotWriteHere(std::error_code error) {
  return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
         error == std::errc::read_only_file_system;
}

}  // namespace

JournalBytes::~JournalBytes() { platform::SecureWipe(bytes); }

// Where a journal of the volume may be, beside it first; the state folder only as a path.
std::vector<std::string> JournalPlaces(const VolumeSession& volume) {
  std::vector<std::string> places;
  if (!volume.IsBlockDevice()) places.push_back(volume.Path() + kSuffix);
  std::string folder;
  if (!platform::StateFolderPath(kProgram, folder)) {
    places.push_back(folder + kDelimiter + IdentityName(volume.Id()));
  }
  return places;
}

bool InStateFolder(const VolumeSession& volume, const std::string& path) {
  return path != volume.Path() + kSuffix;
}

Outcome MakeJournalRecord(const VolumeSession& volume, const KeyBlocks& before,
                          const KeyBlocks& after, bool first, JournalRecord& record) {
  record.volume = volume.Id();
  record.volumePath = volume.Path();
  record.blocks.clear();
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

Outcome WriteJournal(const VolumeSession& volume, const JournalRecord& record,
                     platform::NewFile& journal) {
  JournalBytes bytes;
  if (const std::error_code error = EncodeJournal(record, bytes.bytes)) {
    return MakeFailure(FailureKind::NoFingerprint, {}, error);
  }
  const std::vector<std::string> places = JournalPlaces(volume);
  Outcome failure = MakeFailure(KindsOf(FileRole::Journal).create, volume.Path() + kSuffix,
                                std::make_error_code(std::errc::no_such_file_or_directory));
  for (const std::string& path : places) {
    const bool inStateFolder = InStateFolder(volume, path);
    if (inStateFolder) {
      std::string folder;
      std::string culprit;
      if (const std::error_code error = platform::StateFolder(kProgram, folder, culprit)) {
        return MakeFailure(KindsOf(FileRole::Journal).create, folder, error);
      }
    }
    if (const std::error_code error = platform::NewFile::Create(path, journal)) {
      failure = MakeFailure(KindsOf(FileRole::Journal).create, path, error);
      if (CannotWriteHere(error) && !inStateFolder) continue;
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
  return failure;
}

Outcome ApplyJournal(VolumeSession& volume, const JournalRecord& record) {
  for (const JournalBlock& block : record.blocks) {
    if (Outcome failure = volume.Write(block.offset, AfterImage(record, block))) return failure;
  }
  return volume.Flush();
}

}  // namespace keydata
