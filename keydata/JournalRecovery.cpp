// Every later run's side of the journal, steps 5 to 7 of Journal.hpp in order: the journals of a
// volume found, judged (trusted or not, made for it or not, matched sector by sector), and
// completed, removed, set aside or refused; and the same look for a run that only shows.
#include <algorithm>

#include "FileRole.hpp"
#include "Journal.hpp"
#include "VolumeSession.hpp"
#include "platform/Errors.hpp"
#include "platform/FileExamination.hpp"
#include "platform/RemoveFile.hpp"
#include "platform/SignalGuard.hpp"

namespace keydata {
namespace {

// --- 5. Find ---------------------------------------------------------------------------------

// Far more than any journal this program writes; a bigger file is not one.
constexpr std::uint64_t kMaxJournalSize = 65536;

// What a file at a journal's name holds.
enum class Content { Missing, Unreadable, Empty, NotAJournal, Damaged, Whole };

struct Candidate {
  std::string path;
  bool ownName = false;  // a name this volume's journal has beside it
};

std::vector<Candidate> CandidatesOf(const JournalPlaces& places) {
  std::vector<Candidate> candidates;
  const auto add = [&](const std::string& path, bool own) {
    for (Candidate& candidate : candidates) {
      if (candidate.path == path) {
        candidate.ownName = candidate.ownName || own;
        return;
      }
    }
    candidates.push_back({path, own});
  };
  for (const std::string& name : places.ownNames) {
    add(name, true);
    add(name + kDamagedSuffix, true);
  }
  for (const std::string& folder : places.folders) {
    std::vector<std::string> names;
    // A folder that cannot be listed hides no journal of this account's: one it wrote there it
    // could list. Its own names above are tried all the same.
    if (platform::NamesEndingIn(folder.empty() ? "." : folder, kJournalSuffix, names)) continue;
    for (const std::string& name : names) add(folder + name, false);
  }
  return candidates;
}

// Reads the file at `path` without following a link; `ownership` says who could have written it.
MaybeFailure ReadCandidate(const VolumeSession& volume, const std::string& path, Content& content,
                           JournalRecord& record, platform::FileId& id,
                           platform::Ownership& ownership, std::error_code& reason) {
  content = Content::Missing;
  platform::File file;
  if (const std::error_code error = platform::OpenToExamine(path, file)) {
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
      return std::nullopt;
    }
    reason = error;
    if (error == std::errc::permission_denied) {
      // Whose it is says whether it may be a journal of the volume that this account may not
      // read (a colleague's volume), or another account's file in the way.
      content = Content::Unreadable;
      if (platform::OwnershipAt(path, volume.Handle(), ownership)) ownership = {};
      return std::nullopt;
    }
    // A link, a folder, a device or a FIFO: no journal, whatever it points to.
    if (error == std::errc::too_many_symbolic_link_levels ||
        error == platform::Errc::UnsupportedFileType || error == std::errc::is_a_directory) {
      content = Content::NotAJournal;
      return std::nullopt;
    }
    return MakeFailure(KindsOf(FileRole::Journal).read, path, error);
  }
  id = file.Id();
  if (const std::error_code error = platform::OwnershipOf(file, volume.Handle(), ownership)) {
    return MakeFailure(KindsOf(FileRole::Journal).read, path, error);
  }
  std::uint64_t size = 0;
  if (const std::error_code error = file.Size(size)) {
    return MakeFailure(KindsOf(FileRole::Journal).read, path, error);
  }
  if (size == 0) {
    content = Content::Empty;
    return std::nullopt;
  }
  content = Content::NotAJournal;
  if (size > kMaxJournalSize) return std::nullopt;
  JournalBytes bytes;
  bytes.bytes.resize(static_cast<std::size_t>(size));
  if (const std::error_code error = file.ReadAt(0, bytes.bytes)) {
    return MakeFailure(KindsOf(FileRole::Journal).read, path, error);
  }
  static_cast<void>(file.Close());  // only read
  if (!HasJournalMagic(bytes.bytes)) return std::nullopt;
  content = DecodeJournal(bytes.bytes, record) ? Content::Whole : Content::Damaged;
  return std::nullopt;
}

// --- 6. Judge --------------------------------------------------------------------------------

// Whether the journal was made for this volume: by what outlasts a rename, a second name and a
// restart. A file by its inode and the bytes between its key blocks, on its device or file
// system (or, for a journal beside it, on the file system they share now); a disk by those bytes
// and its size (so a byte-for-byte copy of a disk, of the same size, is taken for the disk: no
// identity of a disk's own is readable by every account). An older journal by device and inode.
bool MadeFor(const JournalRecord& record, const VolumeIdentity& volume, platform::FileId journal) {
  if (record.version < 2) return !volume.blockDevice && record.volume.id == volume.id;
  const VolumeIdentity& made = record.volume;
  if (made.blockDevice != volume.blockDevice || made.between != volume.between) return false;
  if (volume.blockDevice) return made.size == volume.size;
  const bool sameFileSystem = made.id.device == volume.id.device ||
                              (made.fileSystem != 0 && made.fileSystem == volume.fileSystem) ||
                              journal.device == volume.id.device;
  return made.id.inode == volume.id.inode && sameFileSystem;
}

// Whether every sector of the journaled blocks holds the before or the after image.
MaybeFailure Matches(const VolumeSession& volume, const JournalRecord& record, bool& matches) {
  matches = true;
  for (const JournalBlock& block : record.blocks) {
    KeyBlocks now;
    if (MaybeFailure failure = volume.Read(block.offset, now.first)) return failure;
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

// The verdict on a file at a journal's name: what `content` it has, who could have written it,
// whether it was made for the volume, and what the volume holds of it.
MaybeFailure Judge(const VolumeSession& volume, const VolumeIdentity& identity,
                   const Candidate& candidate, Content content,
                   const platform::Ownership& ownership, FoundJournal& journal) {
  const bool trusted = ownership.trusted && !ownership.othersMayWrite && ownership.links == 1;
  const bool damagedName = candidate.path.ends_with(kDamagedSuffix);
  switch (content) {
    case Content::Missing:
      journal.verdict = PendingRun::None;
      break;
    case Content::Unreadable:
      // Refused only where it may be the volume's own journal: another account's file that this
      // account may not even read cannot hold its way back, and must not stop its runs.
      journal.verdict = candidate.ownName && trusted ? PendingRun::Unreadable : PendingRun::None;
      break;
    case Content::Empty:
      // A name claimed by a run cut short before its journal was whole: nothing was written in
      // place, so it goes; unless someone else's, which is never removed.
      journal.verdict =
          candidate.ownName && !damagedName && trusted ? PendingRun::Remove : PendingRun::None;
      break;
    case Content::NotAJournal:
      journal.verdict = PendingRun::None;  // kept; a run that needs the name goes elsewhere
      break;
    case Content::Damaged:
      // Set aside only where it may have been the volume's way back; another account's file is
      // never touched, and no run of this account's can rely on it.
      journal.verdict = candidate.ownName && trusted ? PendingRun::Damaged : PendingRun::None;
      break;
    case Content::Whole: {
      const bool madeFor = MadeFor(journal.record, identity, journal.id);
      if (!madeFor) {
        // At the volume's own name and naming it, yet made for another file: the volume was
        // replaced since. Elsewhere it is simply another volume's.
        const bool claimsName = candidate.ownName && !damagedName &&
                                (journal.record.volumePath == volume.Path() ||
                                 journal.record.volumePath == volume.CurrentPath() ||
                                 candidate.path == volume.Path() + kJournalSuffix ||
                                 candidate.path == volume.CurrentPath() + kJournalSuffix);
        journal.verdict = claimsName ? PendingRun::OfAnotherFile : PendingRun::None;
      } else if (!trusted) {
        journal.verdict = PendingRun::NotTrusted;
      } else if (damagedName) {
        journal.verdict = PendingRun::None;  // set aside by hand, or by an earlier release
      } else {
        bool matches = false;
        if (MaybeFailure failure = Matches(volume, journal.record, matches)) return failure;
        journal.verdict = matches ? PendingRun::Complete : PendingRun::Refuse;
      }
      break;
    }
  }
  return std::nullopt;
}

}  // namespace

MaybeFailure FindJournals(const VolumeSession& volume, FoundJournals& journals) {
  VolumeIdentity identity;
  if (MaybeFailure failure = volume.Identity(identity)) return failure;
  const JournalPlaces places = PlacesOf(volume, nullptr);
  for (const Candidate& candidate : CandidatesOf(places)) {
    FoundJournal& journal = journals.emplace_back();
    journal.path = candidate.path;
    Content content = Content::Missing;
    platform::Ownership ownership;
    if (MaybeFailure failure = ReadCandidate(volume, candidate.path, content, journal.record,
                                             journal.id, ownership, journal.reason)) {
      return failure;
    }
    journal.owner = ownership.owner;
    // One file under two of the names looked at (a relative name and the file's own, or a
    // folder reached two ways) is one journal: judged, completed and removed once.
    const bool seen =
        content != Content::Missing && content != Content::Unreadable &&
        std::any_of(journals.begin(), journals.end() - 1,
                    [&](const FoundJournal& other) { return other.id == journal.id; });
    if (seen) {
      journals.pop_back();
      continue;
    }
    if (MaybeFailure failure = Judge(volume, identity, candidate, content, ownership, journal)) {
      return failure;
    }
    if (journal.verdict == PendingRun::None) journals.pop_back();
  }
  return std::nullopt;
}

// --- 7. Complete or refuse -------------------------------------------------------------------

namespace {

// Sets a damaged journal aside under a name that says so, never over another file; where it
// cannot be moved it is kept where it is, and named as it is.
std::string SetAside(const FoundJournal& journal) {
  const std::string aside = journal.path + kDamagedSuffix;
  if (journal.path.ends_with(kDamagedSuffix)) return journal.path;
  if (platform::MoveAside(journal.path, journal.id, aside)) return journal.path;
  return aside;
}

}  // namespace

MaybeFailure RefusalOf(const VolumeSession& volume, const FoundJournal& journal) {
  FailureKind kind = FailureKind::JournalDoesNotMatch;
  std::error_code reason;
  switch (journal.verdict) {
    case PendingRun::None:
    case PendingRun::Remove:
    case PendingRun::Complete:
      return std::nullopt;
    case PendingRun::Refuse:
      kind = FailureKind::JournalDoesNotMatch;
      break;
    case PendingRun::NotTrusted:
      kind = FailureKind::JournalNotTrusted;
      break;
    case PendingRun::OfAnotherFile:
      kind = FailureKind::JournalOfAnotherFile;
      break;
    case PendingRun::Damaged:
      kind = FailureKind::JournalDamaged;
      break;
    case PendingRun::Unreadable:
      kind = FailureKind::UnableToReadJournal;
      reason = journal.reason;
      break;
  }
  Failure failure = MakeFailure(kind, journal.path, reason);
  failure.owner = journal.owner;
  failure.volume = volume.Path();
  failure.volumeMayBeDamaged =
      journal.verdict == PendingRun::Refuse || journal.verdict == PendingRun::Damaged;
  return failure;
}

void RemoveJournal(const FoundJournal& journal, RunNotes& notes) {
  std::error_code folderError;
  if (const std::error_code error = platform::RemoveFile(journal.path, journal.id, folderError)) {
    notes.warnings.push_back({WarningKind::JournalNotRemoved, journal.path, error, {}});
  }
}

MaybeFailure CompleteJournal(VolumeSession& volume, const FoundJournal& journal, RunNotes& notes) {
  const platform::SignalGuard holdSignals;
  // Written again even where the volume seems to hold them: a page a failed flush left marked
  // clean would otherwise never reach the disk.
  if (MaybeFailure failure = ApplyJournal(volume, journal.record)) {
    failure->stateUnknown = true;
    failure->keptJournalPath = journal.path;
    return failure;
  }
  notes.completedJournal = journal.path;
  notes.interruptedCommand = CommandName(journal.record.command);
  notes.interruptedStarted = journal.record.started;
  RemoveJournal(journal, notes);
  return std::nullopt;
}

MaybeFailure CompleteInterruptedRun(VolumeSession& volume, RunNotes& notes, JournalUse use,
                                    FoundJournals* superseded) {
  FoundJournals journals;
  if (MaybeFailure failure = FindJournals(volume, journals)) return failure;
  // Every refusal first: a run goes on, or completes anything, only where nothing is in doubt.
  for (FoundJournal& journal : journals) {
    // A damaged journal is set aside whatever the run, so that no later run takes it for one
    // that is whole; only restore goes on past it.
    if (journal.verdict == PendingRun::Damaged) journal.path = SetAside(journal);
    const bool supersede = use == JournalUse::Restore && (journal.verdict == PendingRun::Refuse ||
                                                          journal.verdict == PendingRun::Damaged);
    if (supersede) continue;
    if (MaybeFailure refusal = RefusalOf(volume, journal)) return refusal;
  }
  for (const FoundJournal& journal : journals) {
    if (journal.verdict == PendingRun::Remove) {
      std::error_code folderError;
      if (const std::error_code error =
              platform::RemoveFile(journal.path, journal.id, folderError)) {
        return MakeFailure(FailureKind::UnableToRemoveJournal, journal.path, error);
      }
      continue;
    }
    if (journal.verdict == PendingRun::Refuse && superseded) {
      superseded->emplace_back() = journal;
      continue;
    }
    if (journal.verdict != PendingRun::Complete) continue;
    // Checked before anything is written: a volume that may only be read says why, not how a
    // write failed.
    if (MaybeFailure failure = volume.CheckWritable()) return failure;
    if (MaybeFailure failure = CompleteJournal(volume, journal, notes)) return failure;
  }
  return std::nullopt;
}

}  // namespace keydata
