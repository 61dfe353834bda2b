// Every run's first step on a volume: the journal of an interrupted run, looked for, and
// completed, removed or refused (Journal.hpp); and the same look for a run that only shows.
#include <deque>

#include "FileRole.hpp"
#include "Journal.hpp"
#include "VolumeSession.hpp"
#include "platform/RemoveFile.hpp"
#include "platform/SignalGuard.hpp"

namespace keydata {
namespace {

// Far more than any journal of this version; a bigger file is not one.
constexpr std::uint64_t kMaxJournalSize = 65536;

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
  for (const std::string& path : JournalPlaces(volume)) {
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
