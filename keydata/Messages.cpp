// The texts of the failures, warnings and notices the operations on volumes report, keyed by
// their kinds, so each reads the same wherever it arises and every front end lays out the same
// words (the words around a run are in Texts.cpp, the actions' in KeyBlockAction.hpp). The
// switches have no default: a new kind does not compile (-Werror=switch) until it has its text.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "keydata/Failure.hpp"
#include "keydata/Layout.hpp"
#include "keydata/ModifyFlow.hpp"
#include "keydata/Reason.hpp"
#include "keydata/RunNotes.hpp"
#include "keydata/Texts.hpp"

namespace keydata {
namespace {

constexpr char kJournalProgramName[] = "veilbox-keydata";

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
          "The volume's key blocks differ from both states that the journal of an "
          "interrupted run records, so it was not applied:",
          true};
    case FailureKind::JournalNotTrusted:
      return {
          "A file that claims to be the journal of an interrupted run on this volume could "
          "have been written by another account, so it was not applied:",
          true};
    case FailureKind::JournalOfAnotherFile:
      return {
          "The journal of an interrupted run at this volume's name was made for another "
          "file, so it was not applied:",
          true};
    case FailureKind::JournalDamaged:
      return {
          "The journal of an interrupted run on this volume is damaged (it fails its "
          "checksum), so it was not applied. It is kept as:",
          true};
    case FailureKind::JournalPending:
      return {"An interrupted run on this volume is still to be completed from its journal:", true};
    case FailureKind::NoPendingJournal:
      return {"No interrupted run is pending on this volume: there is nothing to complete", false};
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

// The command a journal's message suggests, with the volume quoted as the front end quotes it.
std::string Command(const std::string& words, const Failure& failure,
                    const std::function<std::string(const std::string&)>& shown) {
  const std::string volume = shown(failure.volume);
  return std::string(kJournalProgramName) + " " + words + " " +
         (volume == failure.volume ? "\"" + volume + "\"" : volume);
}

// What a journal's refusal means and what to do, after its text; empty for other failures.
std::string JournalAdvice(const Failure& failure, const std::string& br,
                          const std::function<std::string(const std::string&)>& shown) {
  const std::string owner = failure.owner.empty() ? "" : " (owned by " + failure.owner + ")";
  switch (failure.kind) {
    case FailureKind::JournalDoesNotMatch:
      return br +
             "A write cut short, or another program, may have done it. Either restore the key "
             "blocks from a backup, or complete the run from the journal, overwriting what they "
             "hold now: " +
             Command("recover --force", failure, shown) + br +
             "The journal is kept until one of them runs.";
    case FailureKind::JournalNotTrusted:
      return br + "The file" + owner +
             " is not yours, root's or the volume owner's, or others may write it, or it has "
             "more than one name. Nothing was written, and it is kept. If that account ran a "
             "command on this volume that was cut short, ask it to run: " +
             Command("recover", failure, shown) + br +
             "Otherwise someone may be trying to change your key blocks: move the volume to "
             "a folder only you may write, and check it against a backup.";
    case FailureKind::JournalOfAnotherFile:
      return br +
             "The volume was replaced since (another file has its name). Nothing was written. If "
             "that was not meant, put back the file the run was on, under this name, and run "
             "the command again; if it was, remove the journal.";
    case FailureKind::JournalDamaged:
      return br +
             "The volume's key blocks may be as the interrupted run left them, half written. "
             "Check them (show) against a backup, and restore the backup if they differ: restore "
             "still runs. Then delete the journal kept above; until then every other command "
             "on this volume refuses to run.";
    case FailureKind::JournalPending:
      return br + "Complete it first, with: " + Command("recover", failure, shown) + br +
             "A backup now would keep the volume as the interrupted run left it, half done.";
    case FailureKind::UnableToReadJournal:
      if (failure.owner.empty() || failure.volume.empty()) return {};
      return br + "It belongs to " + failure.owner +
             ": ask that account to complete it, with: " + Command("recover", failure, shown);
    default:
      return {};
  }
}

// "2027-01-02 06:40:12 UTC"; empty for 0.
std::string UtcTime(std::int64_t seconds) {
  if (seconds <= 0) return {};
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
#if defined(_WIN32)
  if (gmtime_s(&parts, &time) != 0) return {};
#else
  if (!gmtime_r(&time, &parts)) return {};
#endif
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts) == 0) return {};
  return text;
}

}  // namespace

const std::error_category& ReasonCategory() noexcept {
  static const Reasons category;
  return category;
}

std::string Describe(const Failure& failure, std::string_view lineBreak, const ShowPath& showPath,
                     std::string_view reason) {
  const auto shown = [&](const std::string& path) {
    if (showPath) return showPath(path);
    return path.empty() ? Text(TextId::NoFileNamed) : path;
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
  text += JournalAdvice(failure, br, shown);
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
    case WarningKind::JournalNameTaken:
      return "A file that is not this run's journal" +
             (warning.owner.empty() ? std::string() : " (owned by " + warning.owner + ")") +
             " has the journal's name beside the volume, and was left as it is:" +
             std::string(lineBreak) + shown(warning.path) + std::string(lineBreak) +
             "This run's journal went to your state folder instead.";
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

std::string CompletionNotice(const std::string& volumePath, const RunNotes& notes, bool instead,
                             const ShowPath& showPath) {
  const std::string command =
      notes.interruptedCommand.empty() ? "run" : "run of " + notes.interruptedCommand;
  const std::string started = UtcTime(notes.interruptedStarted);
  std::string text = "An interrupted " + command + " on " +
                     (showPath ? showPath(volumePath) : "\"" + volumePath + "\"") +
                     (started.empty() ? "" : " (started " + started + ")") +
                     " has now been completed from its journal.";
  if (instead) text += " Nothing else was done: run your command again if you still want it.";
  return text;
}

}  // namespace keydata
