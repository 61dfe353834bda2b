// The texts of the failures, warnings, notices and pending journals the operations on volumes
// report, made from their kinds, so each reads the same wherever it arises and every front end
// lays out the same words. The words are the text table's (Texts.cpp); here is which of them a
// kind says and what goes in their places. The switches have no default: a new kind does not
// compile (-Werror=switch) until it has its text.
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "keydata/Failure.hpp"
#include "keydata/KeyBlockSummary.hpp"
#include "keydata/Layout.hpp"
#include "keydata/Reason.hpp"
#include "keydata/RunNotes.hpp"
#include "keydata/Texts.hpp"
#include "util/ProgramNames.hpp"

namespace keydata {
namespace {

constexpr const char* kJournalProgramName = util::kCliProgram;

// A failure's fixed text, and whether its file follows on a line of its own (those that quote
// it within are made in Describe).
struct KindText {
  TextId text;
  bool pathFollows;
};

KindText TextOf(FailureKind kind) {
  switch (kind) {
    case FailureKind::VolumeDoesNotExist:
      return {TextId::FailVolumeDoesNotExist, false};
    case FailureKind::UnableToOpenVolume:
      return {TextId::FailOpenVolume, true};
    case FailureKind::UnableToReadVolume:
      return {TextId::FailReadVolume, true};
    case FailureKind::UnableToWriteVolume:
      return {TextId::FailWriteVolume, true};
    case FailureKind::VolumeTooSmall:
      return {TextId::FailVolumeTooSmall, false};
    case FailureKind::UnableToOpenDataFile:
      return {TextId::FailOpenDataFile, true};
    case FailureKind::UnableToReadDataFile:
      return {TextId::FailReadDataFile, true};
    case FailureKind::DataFileTooSmall:
      return {TextId::FailDataFileTooSmall, false};
    case FailureKind::NoRandomData:
      return {TextId::FailNoRandomData, false};
    case FailureKind::UnableToCreateBackup:
      return {TextId::FailCreateBackup, true};
    case FailureKind::UnableToWriteBackup:
      return {TextId::FailWriteBackup, true};
    case FailureKind::UnableToOpenBackup:
      return {TextId::FailOpenBackup, true};
    case FailureKind::UnableToReadBackup:
      return {TextId::FailReadBackup, true};
    case FailureKind::BackupTooSmall:
      return {TextId::FailBackupTooSmall, false};
    case FailureKind::BackupOfAnotherVolume:
      return {TextId::FailBackupOfAnotherVolume, false};
    case FailureKind::UnableToOpenFile:
      return {TextId::FailOpenFile, true};
    case FailureKind::UnableToReadFile:
      return {TextId::FailReadFile, true};
    case FailureKind::FileTooSmall:
      return {TextId::FailFileTooSmall, false};
    case FailureKind::NoFingerprint:
      return {TextId::FailNoFingerprint, false};
    case FailureKind::NoVolumeNamed:
      return {TextId::FailNoVolumeNamed, false};
    case FailureKind::VolumeIsFolder:
      return {TextId::FailVolumeIsFolder, false};
    case FailureKind::UnableToCreateJournal:
      return {TextId::FailCreateJournal, true};
    case FailureKind::UnableToWriteJournal:
      return {TextId::FailWriteJournal, true};
    case FailureKind::UnableToReadJournal:
      return {TextId::FailReadJournal, true};
    case FailureKind::UnableToRemoveJournal:
      return {TextId::FailRemoveJournal, true};
    case FailureKind::JournalDoesNotMatch:
      return {TextId::FailJournalDoesNotMatch, true};
    case FailureKind::JournalNotTrusted:
      return {TextId::FailJournalNotTrusted, true};
    case FailureKind::JournalOfAnotherFile:
      return {TextId::FailJournalOfAnotherFile, true};
    case FailureKind::JournalDamaged:
      return {TextId::FailJournalDamaged, true};
    case FailureKind::JournalPending:
      return {TextId::FailJournalPending, true};
    case FailureKind::NoPlaceForJournal:
      return {TextId::FailNoPlaceForJournal, false};
    case FailureKind::NoPendingJournal:
      return {TextId::FailNoPendingJournal, false};
  }
  return {TextId::FailOpenVolume, true};
}

// The size a too-small failure names.
std::string SizeOf(FailureKind kind) {
  switch (kind) {
    case FailureKind::DataFileTooSmall:
      return std::to_string(KeyBlockSize);
    case FailureKind::BackupTooSmall:
      return std::to_string(BackupSize);
    case FailureKind::FileTooSmall:
      return std::to_string(MinimumVolumeSize);
    default:
      return {};
  }
}

class Reasons final : public std::error_category {
 public:
  const char* name() const noexcept override { return "keydata"; }
  std::string message(int value) const override {
    switch (static_cast<Reason>(value)) {
      case Reason::FileShortened:
        return Text(TextId::ReasonFileShortened);
      case Reason::FileSizeLimit:
        return Text(TextId::ReasonFileSizeLimit);
    }
    return Text(TextId::ReasonUnknown);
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
  const std::string owner = failure.owner.empty() ? "" : Format(TextId::OwnedBy, {failure.owner});
  switch (failure.kind) {
    case FailureKind::JournalDoesNotMatch:
      return br + Format(TextId::AdviceJournalDoesNotMatch,
                         {Command("recover --force", failure, shown)}, br);
    case FailureKind::JournalNotTrusted:
      return br + Format(TextId::AdviceJournalNotTrusted,
                         {Command("recover", failure, shown), owner}, br);
    case FailureKind::JournalOfAnotherFile:
      return br + Format(TextId::AdviceJournalOfAnotherFile, {}, br);
    case FailureKind::JournalDamaged:
      return br + Format(TextId::AdviceJournalDamaged, {}, br);
    case FailureKind::JournalPending:
      return br + Format(TextId::AdviceJournalPending, {Command("recover", failure, shown)}, br);
    case FailureKind::UnableToReadJournal:
      if (failure.owner.empty() || failure.volume.empty()) return {};
      return br + Format(TextId::AdviceJournalUnreadable,
                         {Command("recover", failure, shown), failure.owner}, br);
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

// Error categories are compared by address, so two codes with the same Reason are equal only if
// both refer to this one object. The local static is built on first use, which the language makes
// safe across threads.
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
  const KindText kind = TextOf(failure.kind);
  std::string text;
  if (failure.kind == FailureKind::VolumeDoesNotExist ||
      failure.kind == FailureKind::VolumeIsFolder) {
    text = Format(kind.text, {within(failure.path)}, br);
  } else if (kind.pathFollows) {
    text = Format(kind.text, {}, br) + br + shown(failure.path);
  } else {
    text = Format(kind.text, {SizeOf(failure.kind)}, br);
  }
  if (!reason.empty()) text += br + std::string(reason);
  if (failure.stateFolderReason) {
    text += br + Format(TextId::StateFolderRefusedToo, {}, br);
    if (!failure.stateFolder.empty()) text += br + shown(failure.stateFolder);
    text += br + failure.stateFolderReason.message();
  }
  text += JournalAdvice(failure, br, shown);
  if (failure.stateUnknown && !failure.keptJournalPath.empty()) {
    text += br + Format(TextId::KeptInJournal, {shown(failure.keptJournalPath)}, br);
    if (!failure.keptBackupPath.empty()) {
      text += br + Format(TextId::KeptAlsoInBackup, {shown(failure.keptBackupPath)}, br);
    }
    text += br + Format(TextId::NextRunCompletes, {}, br);
  } else if (failure.stateUnknown) {
    text += br + Format(TextId::NotWrittenButUnconfirmed, {}, br);
    if (!failure.keptBackupPath.empty()) {
      text += br + Format(TextId::KeptInBackup, {shown(failure.keptBackupPath)}, br);
    }
  } else if (!failure.keptBackupPath.empty()) {
    text += br + Format(TextId::BackupNotRemoved, {shown(failure.keptBackupPath)}, br);
  }
  return text;
}

// Passes a function that returns the path unchanged rather than none at all: an empty path then
// stays empty instead of becoming "(no file named)", and paths within a sentence get the plain
// double quotes.
std::string NotifyText(const Failure& failure) {
  return Describe(failure, "\r\n", [](const std::string& path) { return path; });
}

std::string Describe(const Warning& warning, std::string_view lineBreak, const ShowPath& showPath) {
  const std::string path = showPath ? showPath(warning.path) : warning.path;
  const std::string reason = warning.reason.message();
  const std::string owner = warning.owner.empty() ? "" : Format(TextId::OwnedBy, {warning.owner});
  switch (warning.kind) {
    case WarningKind::BackupFolderNotFlushed:
      return Format(TextId::WarnBackupFolderNotFlushed, {reason, path, owner}, lineBreak);
    case WarningKind::BackupModeNotKept:
      return Format(TextId::WarnBackupModeNotKept, {reason, path, owner}, lineBreak);
    case WarningKind::JournalNameTaken:
      return Format(TextId::WarnJournalNameTaken, {reason, path, owner}, lineBreak);
    case WarningKind::JournalNotRemoved:
      return Format(TextId::WarnJournalNotRemoved, {reason, path, owner}, lineBreak);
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
  const std::string command = notes.interruptedCommand.empty()
                                  ? Text(TextId::InterruptedRun)
                                  : Format(TextId::InterruptedRunOf, {notes.interruptedCommand});
  const std::string started = UtcTime(notes.interruptedStarted);
  std::string text =
      Format(TextId::CompletedNotice,
             {command, showPath ? showPath(volumePath) : "\"" + volumePath + "\"",
              started.empty() ? std::string() : Format(TextId::StartedAt, {started})});
  if (instead) text += Text(TextId::NothingElseDone);
  return text;
}

std::string PendingJournalText(const KeyBlockSummary& summary, std::string_view lineBreak,
                               const ShowPath& showPath) {
  const std::string journal = showPath ? showPath(summary.journalPath) : summary.journalPath;
  const auto pending = [&](TextId what) {
    const std::string owner = summary.journalOwner.empty()
                                  ? std::string()
                                  : Format(TextId::PendingOwnedBy, {summary.journalOwner});
    return Format(TextId::PendingJournal, {journal, owner}, lineBreak) +
           Format(what, {}, lineBreak);
  };
  switch (summary.pending) {
    case PendingRun::None:
      return {};
    case PendingRun::Remove:
      return Format(TextId::PendingEmptyName, {journal}, lineBreak);
    case PendingRun::Complete:
      return pending(TextId::PendingComplete);
    case PendingRun::Refuse:
      return pending(TextId::PendingRefuse);
    case PendingRun::NotTrusted:
      return pending(TextId::PendingNotTrusted);
    case PendingRun::OfAnotherFile:
      return pending(TextId::PendingOfAnotherFile);
    case PendingRun::Damaged:
      return pending(TextId::PendingDamaged);
    case PendingRun::Unreadable:
      return pending(TextId::PendingUnreadable);
  }
  return {};
}

}  // namespace keydata
