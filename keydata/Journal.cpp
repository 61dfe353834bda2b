#include "Journal.hpp"

#include <cstdio>
#include <deque>

#include "FileRole.hpp"
#include "VolumeSession.hpp"
#include "keydata/Layout.hpp"
#include "platform/RemoveFile.hpp"
#include "platform/SecureWipe.hpp"
#include "platform/SignalGuard.hpp"
#include "platform/StateFolder.hpp"

namespace keydata {
namespace {

constexpr char kProgram[] = "veilbox-keydata";
constexpr char kSuffix[] = ".kdjournal";
// Far more than any journal of this version; a bigger file is not one.
constexpr std::uint64_t kMaxJournalSize = 65536;

#if defined(_WIN32)
constexpr char kDelimiter = '\\';
#else
constexpr char kDelimiter = '/';
#endif

// The journal's bytes, wiped when they go: they hold key material.
struct JournalBytes {
  std::vector<std::uint8_t> bytes;
  ~JournalBytes() {
    if (!bytes.empty()) platform::SecureWipe(bytes);  // an empty one has no storage to wipe
  }
};

std::string IdentityName(const platform::FileId& id) {
  char name[64];
  std::snprintf(name, sizeof name, "%llx-%llx%s", static_cast<unsigned long long>(id.device),
                static_cast<unsigned long long>(id.inode), kSuffix);
  return name;
}

// Where a journal of the volume may be, beside it first; the state folder only as a path.
std::vector<std::string> Places(const VolumeSession& volume) {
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

// Errors that say the journal cannot be made in that folder, so the next place is tried.
bool CannotWriteHere(std::error_code error) {
  return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
         error == std::errc::read_only_file_system;
}

enum class Found { None, Invalid, Valid };

// Reads the journal at `path`, if there is one. A state folder this account may not enter is
// another account's (a HOME kept across a change of user): no journal of this account's is there.
Outcome ReadJournal(const std::string& path, bool inStateFolder, Found& found,
                    JournalRecord& record, platform::FileId& id) {
  found = Found::None;
  platform::File file;
  if (const std::error_code error =
          platform::File::OpenExisting(path, platform::FileAccess::ReadOnly, file)) {
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
        (inStateFolder && error == std::errc::permission_denied)) {
      return std::nullopt;
    }
    return MakeFailure(KindsOf(FileRole::Journal).read, path, error);
  }
  id = file.Id();
  std::uint64_t size = 0;
  if (const std::error_code error = file.Size(size)) {
    return MakeFailure(KindsOf(FileRole::Journal).read, path, error);
  }
  found = Found::Invalid;
  if (size > kMaxJournalSize) return std::nullopt;
  JournalBytes bytes;
  bytes.bytes.resize(static_cast<std::size_t>(size));
  if (const std::error_code error = file.ReadAt(0, bytes.bytes)) {
    return MakeFailure(KindsOf(FileRole::Journal).read, path, error);
  }
  static_cast<void>(file.Close());  // only read
  if (DecodeJournal(bytes.bytes, record)) found = Found::Valid;
  return std::nullopt;
}

// Whether every sector of the journaled blocks holds the before or the after image.
Outcome Matches(const VolumeSession& volume, const JournalRecord& record, bool& matches) {
  matches = true;
  for (const JournalBlock& block : record.blocks) {
    KeyBlocks now;
    if (Outcome failure = volume.Read(block.offset, now.first)) return failure;
    SectorHashes hashes{};
    if (const std::error_code error = HashSectors(now.first, hashes)) {
      return MakeFailure(FailureKind::NoFingerprint, {}, error);
    }
    for (std::size_t i = 0; i < kSectorsPerBlock; ++i) {
      if (hashes[i] != block.before[i] && hashes[i] != block.after[i]) matches = false;
    }
  }
  return std::nullopt;
}

}  // namespace

Outcome MakeJournalRecord(const VolumeSession& volume, const KeyBlocks& before,
                          const KeyBlocks& after, bool first, bool second, JournalRecord& record) {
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
  if (second && !error) error = add(SecondKeyBlockOffset, before.second, after.second);
  if (error) return MakeFailure(FailureKind::NoFingerprint, {}, error);
  return std::nullopt;
}

Outcome WriteJournal(const VolumeSession& volume, const JournalRecord& record,
                     platform::NewFile& journal) {
  JournalBytes bytes;
  if (const std::error_code error = EncodeJournal(record, bytes.bytes)) {
    return MakeFailure(FailureKind::NoFingerprint, {}, error);
  }
  const std::vector<std::string> places = Places(volume);
  Outcome failure = MakeFailure(KindsOf(FileRole::Journal).create, volume.Path() + kSuffix,
                                std::make_error_code(std::errc::no_such_file_or_directory));
  for (const std::string& path : places) {
    const bool inStateFolder = InStateFolder(volume, path);
    if (inStateFolder) {
      std::string folder;
      if (const std::error_code error = platform::StateFolder(kProgram, folder)) {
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

namespace {

// A journal found for the volume, and what the next run that writes does with it.
struct FoundJournal {
  std::string path;
  platform::FileId id;
  JournalVerdict verdict = JournalVerdict::None;
  JournalRecord record;
};

// A deque: a record holds key blocks, which are never copied or moved.
using FoundJournals = std::deque<FoundJournal>;

Outcome FindJournals(const VolumeSession& volume, FoundJournals& journals) {
  for (const std::string& path : Places(volume)) {
    Found found = Found::None;
    FoundJournal& journal = journals.emplace_back();
    journal.path = path;
    if (Outcome failure =
            ReadJournal(path, InStateFolder(volume, path), found, journal.record, journal.id)) {
      return failure;
    }
    if (found == Found::None) {
      journals.pop_back();
      continue;
    }
    journal.verdict = JournalVerdict::Remove;
    if (found == Found::Valid) {
      bool matches = false;
      if (Outcome failure = Matches(volume, journal.record, matches)) return failure;
      journal.verdict = matches ? JournalVerdict::Complete : JournalVerdict::Refuse;
    }
  }
  return std::nullopt;
}

}  // namespace

Outcome CompleteInterruptedRun(VolumeSession& volume, RunNotes& notes) {
  FoundJournals journals;
  if (Outcome failure = FindJournals(volume, journals)) return failure;
  for (const FoundJournal& journal : journals) {
    if (journal.verdict == JournalVerdict::Refuse) {
      Failure failure = MakeFailure(FailureKind::JournalDoesNotMatch, journal.path);
      failure.volumeMayBeDamaged = true;
      return failure;
    }
    const bool complete = journal.verdict == JournalVerdict::Complete;
    if (complete) {
      if (Outcome failure = volume.CheckWritable()) return failure;
    }
    const platform::SignalGuard holdSignals;
    if (complete) {
      // Written again even where the volume seems to hold them: a page a failed flush left
      // marked clean would otherwise never reach the disk.
      if (Outcome failure = ApplyJournal(volume, journal.record)) {
        failure->stateUnknown = true;
        failure->keptJournalPath = journal.path;
        return failure;
      }
      notes.completedJournal = journal.path;
    }
    std::error_code folderError;
    if (const std::error_code error = platform::RemoveFile(journal.path, journal.id, folderError)) {
      if (!complete) return MakeFailure(FailureKind::UnableToRemoveJournal, journal.path, error);
      notes.warnings.push_back({WarningKind::JournalNotRemoved, journal.path, error});
    }
  }
  return std::nullopt;
}

Outcome InspectJournal(const VolumeSession& volume, PendingJournal& pending) {
  pending = {};
  FoundJournals journals;
  if (Outcome failure = FindJournals(volume, journals)) return failure;
  if (!journals.empty()) pending = {journals.front().path, journals.front().verdict};
  return std::nullopt;
}

}  // namespace keydata
