// Every text the operations on volumes report, in one place, so each reads the same wherever it
// arises and every front end lays out the same words. The switches have no default: a new kind
// does not compile (-Werror=switch) until it has its text.
#include <string>

#include "keydata/Failure.hpp"
#include "keydata/Layout.hpp"
#include "keydata/ModifyFlow.hpp"
#include "keydata/Reason.hpp"
#include "keydata/RunNotes.hpp"

namespace keydata {
namespace {

// A failure's fixed text, and whether its file follows on a line of its own.
struct KindText {
  std::string text;
  bool pathFollows;
};

KindText TextOf(FailureKind kind) {
  switch (kind) {
    case FailureKind::VolumeDoesNotExist:
      return {{}, false};  // quotes its path within (Describe)
    case FailureKind::UnableToOpenVolume:
      return {"Unable to open volume file:", true};
    case FailureKind::UnableToReadVolume:
      return {"Unable to read volume file:", true};
    case FailureKind::UnableToWriteVolume:
      return {"Unable to write volume file:", true};
    case FailureKind::VolumeTooSmall:
      return {"This is not a Veilbox volume - it's WAY too small!", false};
    case FailureKind::UnableToOpenDataFile:
      return {"Unable to open file containing random data:", true};
    case FailureKind::UnableToReadDataFile:
      return {"Unable to read file containing random data:", true};
    case FailureKind::DataFileTooSmall:
      return {"File containing random data too small. Must be at least " +
                  std::to_string(KeyBlockSize) + " bytes",
              false};
    case FailureKind::NoRandomData:
      return {"Unable to obtain random data", false};
    case FailureKind::UnableToCreateBackup:
      return {"Unable to create backup file:", true};
    case FailureKind::UnableToWriteBackup:
      return {"Unable to write backup file:", true};
    case FailureKind::UnableToOpenBackup:
      return {"Unable to open backup file:", true};
    case FailureKind::UnableToReadBackup:
      return {"Unable to read backup file:", true};
    case FailureKind::BackupTooSmall:
      return {"Backup file too small. Must be at least " + std::to_string(BackupSize) + " bytes",
              false};
    case FailureKind::BackupOfAnotherVolume:
      return {"This backup was not taken from this volume: the bytes between its key blocks differ",
              false};
    case FailureKind::UnableToOpenFile:
      return {"Unable to open file:", true};
    case FailureKind::UnableToReadFile:
      return {"Unable to read file:", true};
    case FailureKind::FileTooSmall:
      return {"File too small to hold both key blocks. Must be at least " +
                  std::to_string(MinimumVolumeSize) + " bytes",
              false};
    case FailureKind::NoFingerprint:
      return {"Unable to compute a fingerprint", false};
    case FailureKind::NoVolumeNamed:
      return {"No volume file named", false};
    case FailureKind::VolumeIsFolder:
      return {{}, false};  // quotes its path within (Describe)
    case FailureKind::UnableToCreateJournal:
      return {"Unable to create journal file:", true};
    case FailureKind::UnableToWriteJournal:
      return {"Unable to write journal file:", true};
    case FailureKind::UnableToReadJournal:
      return {"Unable to read journal file:", true};
    case FailureKind::UnableToRemoveJournal:
      return {"Unable to remove journal file:", true};
    case FailureKind::JournalDoesNotMatch:
      return {
          "The volume may be damaged: its key blocks match neither the state before nor the "
          "state after the interrupted run that this journal records, so it was not applied:",
          true};
  }
  return {{}, false};
}

class Reasons final : public std::error_category {
 public:
  const char* name() const noexcept override { return "keydata"; }
  std::string message(int value) const override {
    switch (static_cast<Reason>(value)) {
      case Reason::FileShortened:
        return "the file was made shorter meanwhile";
      case Reason::FileSizeLimit:
        return "the file size limit of this process is below the end of the second key block";
    }
    return "unknown reason";
  }
};

}  // namespace

const std::error_category& ReasonCategory() noexcept {
  static const Reasons category;
  return category;
}

std::string Describe(const Failure& failure, std::string_view lineBreak, const ShowPath& showPath,
                     std::string_view reason) {
  const auto shown = [&](const std::string& path) {
    if (showPath) return showPath(path);
    return path.empty() ? std::string(kNoFileNamed) : path;
  };
  // A path the front end has put in quotation marks of its own (the terminal's shell quoting,
  // which marks where the name begins and ends) is not put in "..." as well.
  const auto within = [&](const std::string& path) {
    const std::string form = shown(path);
    const bool quoted = form != path && (form.front() == '\'' || form.front() == '"');
    return quoted ? form : "\"" + form + "\"";
  };
  const std::string br(lineBreak);
  std::string text;
  const KindText kind = TextOf(failure.kind);
  if (failure.kind == FailureKind::VolumeDoesNotExist) {
    text = "Volume file " + within(failure.path) + " does not exist";
  } else if (failure.kind == FailureKind::VolumeIsFolder) {
    text = within(failure.path) + " is a folder, not a volume file";
  } else if (kind.pathFollows) {
    text = kind.text + br + shown(failure.path);
  } else {
    text = kind.text;
  }
  if (!reason.empty()) text += br + std::string(reason);
  if (failure.kind == FailureKind::JournalDoesNotMatch) {
    text += br +
            "Some other program has changed them since. Check the volume: if it is as it should "
            "be, remove the journal; if not, restore its key blocks from a backup, then remove "
            "the journal.";
  }
  if (failure.stateUnknown && !failure.keptJournalPath.empty()) {
    text += br + "The key blocks' state on the disk could not be confirmed. The way back is kept" +
            " in the journal:" + br + shown(failure.keptJournalPath);
    if (!failure.keptBackupPath.empty()) {
      text += br + "and in the backup made for this run:" + br + shown(failure.keptBackupPath);
    }
    text += br +
            "Once the disk is sound, the next run on this volume completes this run from the "
            "journal.";
  } else if (failure.stateUnknown) {
    text += br + "The volume was not written in place, but what the disk holds of this file could" +
            " not be confirmed.";
    if (!failure.keptBackupPath.empty()) {
      text += br + "The backup made for this run is kept in:" + br + shown(failure.keptBackupPath);
    }
  } else if (!failure.keptBackupPath.empty()) {
    text += br + "The backup made for this run could not be removed:" + br +
            shown(failure.keptBackupPath);
  }
  return text;
}

std::string NotifyText(const Failure& failure) {
  return Describe(failure, "\r\n", [](const std::string& path) { return path; });
}

std::string Describe(const Warning& warning, std::string_view lineBreak, const ShowPath& showPath) {
  const auto shown = [&](const std::string& path) { return showPath ? showPath(path) : path; };
  switch (warning.kind) {
    case WarningKind::BackupFolderNotFlushed:
      return "The backup is whole, but its folder could not be flushed to the disk (" +
             warning.reason.message() + "): a power cut in the next minute could lose its name.";
    case WarningKind::BackupModeNotKept:
      return "The backup is whole, but its file system keeps no file modes (" +
             warning.reason.message() +
             "), so it could not be made readable by you alone:" + std::string(lineBreak) +
             shown(warning.path) + std::string(lineBreak) +
             "Whoever may read that folder may read the backup.";
    case WarningKind::JournalNotRemoved:
      return "The run is done, but its journal could not be removed (" + warning.reason.message() +
             "):" + std::string(lineBreak) + shown(warning.path) + std::string(lineBreak) +
             "The next run on this volume removes it.";
  }
  return {};
}

std::string WarningsText(const std::vector<Warning>& warnings, std::string_view lineBreak,
                         const ShowPath& showPath) {
  std::string text;
  for (const Warning& warning : warnings) {
    if (!text.empty()) text += lineBreak;
    text += Describe(warning, lineBreak, showPath);
  }
  return text;
}

std::string CompletionNotice(const std::string& volumePath, const ShowPath& showPath) {
  return "An interrupted run on " + (showPath ? showPath(volumePath) : "\"" + volumePath + "\"") +
         " has now been completed from its journal.";
}

}  // namespace keydata
