// How an operation on a volume ends when it does not succeed: what happened, the file it
// happened to, and the OS's reason. A failure's text is made from these by Describe
// (Messages.cpp), its kind the text's id, and each front end lays it out for its own medium.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace keydata {

enum class FailureKind {
  VolumeDoesNotExist,  // the path names nothing
  UnableToOpenVolume,
  UnableToReadVolume,
  UnableToWriteVolume,
  VolumeTooSmall,
  UnableToOpenDataFile,
  UnableToReadDataFile,
  DataFileTooSmall,
  NoRandomData,
  UnableToCreateBackup,
  UnableToWriteBackup,
  UnableToOpenBackup,
  UnableToReadBackup,
  BackupTooSmall,
  BackupOfAnotherVolume,  // the bytes between the key blocks differ from the volume's
  UnableToOpenFile,       // show: a volume or a backup
  UnableToReadFile,
  FileTooSmall,
  NoFingerprint,
  UnableToCreateJournal,
  UnableToWriteJournal,
  UnableToReadJournal,
  UnableToRemoveJournal,
  JournalDoesNotMatch,   // a trusted journal whose volume holds neither image in some sector
  JournalNotTrusted,     // a journal of the volume that another account could have written
  JournalOfAnotherFile,  // a journal at the volume's name, made for another file
  JournalDamaged,        // a journal that fails its checksum, set aside
  JournalPending,        // a run that only reads (backup) over a journal to complete first
  NoPendingJournal,      // recover --force with nothing to force
  NoPlaceForJournal,     // a block device, and no state folder for its journal
  NoVolumeNamed,         // the volume's path is empty: a box left empty
  VolumeIsFolder,        // the volume's path names a folder
};

// Whether the volume's path names no file that could be opened at all: empty, a folder, or
// nothing there.
inline bool NamesNoVolume(FailureKind kind) {
  return kind == FailureKind::VolumeDoesNotExist || kind == FailureKind::NoVolumeNamed ||
         kind == FailureKind::VolumeIsFolder;
}

struct Failure {
  FailureKind kind = FailureKind::UnableToOpenVolume;
  std::string path;        // the file the message names; empty when it names none
  std::error_code reason;  // empty when the message says all there is
  // A write or flush of the volume, the journal or a backup failed: what the disk holds could
  // not be confirmed (a failed flush proves nothing afterwards, and a read would only show the
  // cache). Nothing that may be a way back is removed then.
  bool stateUnknown = false;
  // The journal of this run, kept: the next run on the volume completes the run from it.
  std::string keptJournalPath;
  // A backup made for the run, kept: because the state is unknown, or because it could not be
  // removed again after a run that wrote nothing; empty otherwise.
  std::string keptBackupPath;
  // The volume's key blocks hold neither the before nor the after image of its journal.
  bool volumeMayBeDamaged = false;
  // For a journal's failures: the account that owns the file (when it is not the user's own),
  // and the volume, for the command the message suggests.
  std::string owner;
  std::string volume;
  // Where the run's journal could go neither beside the volume (the failure above) nor in the
  // state folder: why not the state folder, and the folder to name (empty where there is none).
  std::error_code stateFolderReason;
  std::string stateFolder;
};

inline Failure MakeFailure(FailureKind kind, std::string path = {}, std::error_code reason = {}) {
  Failure failure;
  failure.kind = kind;
  failure.path = std::move(path);
  failure.reason = reason;
  return failure;
}

// Empty when the operation succeeded.
using MaybeFailure = std::optional<Failure>;

// How a front end shows a path: as it is, quoted for a terminal, or isolated for a window's box
// (util::IsolatedPath). A path it puts in quotation marks of its own gets none from a message
// that quotes the path within its text.
using ShowPath = std::function<std::string(const std::string& path)>;

// The failure's message, the path laid out in it: after the fixed text on a line of its own
// ("Unable to open volume file:" + lineBreak + path), where a path left empty reads
// TextId::NoFileNamed's text unless `showPath` shows it; or quoted within it for a volume that does
// not exist or is a folder. An unknown state adds what was kept and what the next run does; a
// backup kept otherwise adds a line that names it. A `reason` given (the OS's, as text) goes on a
// line of its own right after the text it belongs to, before what was kept. A journal that could
// go in the state folder neither adds why, with the folder, on lines of their own.
std::string Describe(const Failure& failure, std::string_view lineBreak,
                     const ShowPath& showPath = {}, std::string_view reason = {});

// The message as the window's notifier takes it: the path after a CR LF, as it is (an empty one
// as nothing at all).
std::string NotifyText(const Failure& failure);

}  // namespace keydata
