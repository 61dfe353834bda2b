#include "keydata/PreparedRun.hpp"

#include <algorithm>
#include <array>
#include <cassert>

#include "BackupFile.hpp"
#include "Journal.hpp"
#include "KeyBlocks.hpp"
#include "VolumeSession.hpp"
#include "keydata/Layout.hpp"
#include "platform/NewFile.hpp"
#include "platform/Random.hpp"
#include "platform/SignalGuard.hpp"

namespace keydata {
namespace {

// The bytes between the two key blocks, which no run writes: the same in a volume and in every
// backup taken from it.
constexpr std::size_t kBetweenSize = SecondKeyBlockOffset - KeyBlockSize;
using Between = SecretBytes<kBetweenSize>;

// The table's journal codes are the journal's own.
static_assert(RowOf(KeyBlockAction::SwapKeyBlocks).journalCode ==
              static_cast<std::uint32_t>(JournalCommand::Swap));
static_assert(RowOf(KeyBlockAction::PseudoRandomSecond).journalCode ==
              static_cast<std::uint32_t>(JournalCommand::Randomize));
static_assert(RowOf(KeyBlockAction::RandomFromFile).journalCode ==
              static_cast<std::uint32_t>(JournalCommand::FromFile));

}  // namespace

struct PreparedRun::State {
  JournalCommand command = JournalCommand::Swap;
  bool irreversible = false;
  bool writesFirst = true;  // randomize and from-file change the second block alone
  VolumeSession volume;
  KeyBlocks originals;
  KeyBlocks blocks;  // what Commit writes
  platform::NewFile backup;
  bool hasBackup = false;
  bool committed = false;
  // Restore: journals the backup supersedes, removed once this run's own journal is whole.
  FoundJournals superseded;
  // recover --force: the journal applied as it is, in place of a journal of this run's own.
  FoundJournals forced;
};

PreparedRun::PreparedRun() = default;
PreparedRun::~PreparedRun() = default;
PreparedRun::PreparedRun(PreparedRun&&) noexcept = default;
PreparedRun& PreparedRun::operator=(PreparedRun&&) noexcept = default;

MaybeFailure PreparedRun::Prepare(const Modification& modification, PreparedRun& run) {
  run = PreparedRun();
  auto state = std::make_unique<State>();
  if (MaybeFailure failure = state->volume.Open(modification.volumePath)) return failure;
  if (MaybeFailure failure = CompleteInterruptedRun(state->volume, run.notes_)) return failure;
  if (!run.notes_.completedJournal.empty()) return std::nullopt;  // that alone
  if (MaybeFailure failure = state->volume.ReadKeyBlocks(state->originals)) return failure;
  state->blocks = state->originals;
  // The action's work, as its row says: the bytes it takes, then what it does with them.
  const ActionRow& row = RowOf(modification.action);
  SecretBytes<KeyBlockSize> input;
  switch (row.input) {
    case ActionInput::None:
      break;
    case ActionInput::RandomBytes:
      if (const std::error_code error = platform::FillRandomBytes(input.bytes)) {
        return MakeFailure(FailureKind::NoRandomData, {}, error);
      }
      break;
    case ActionInput::DataFile: {
      const std::array pieces = {FilePiece{0, input.bytes}};
      if (MaybeFailure failure = state->volume.ReadSourceFile(
              modification.dataFilePath, KeyBlockSize, pieces, FileRole::DataFile)) {
        return failure;
      }
      break;
    }
  }
  row.apply({state->blocks.first, state->blocks.second,
             row.input == ActionInput::None ? std::span<const std::uint8_t>()
                                            : std::span<const std::uint8_t>(input.bytes)});
  state->command = static_cast<JournalCommand>(row.journalCode);
  state->irreversible = row.irreversible;
  state->writesFirst = row.writesFirst;
  if (MaybeFailure failure = state->volume.CheckWritable()) return failure;
  run.state_ = std::move(state);
  return std::nullopt;
}

MaybeFailure PreparedRun::Prepare(const Restoration& restoration, PreparedRun& run) {
  run = PreparedRun();
  auto state = std::make_unique<State>();
  VolumeSession& volume = state->volume;
  if (MaybeFailure failure = volume.Open(restoration.volumePath)) return failure;
  if (MaybeFailure failure =
          CompleteInterruptedRun(volume, run.notes_, JournalUse::Restore, &state->superseded)) {
    return failure;
  }
  if (!run.notes_.completedJournal.empty()) return std::nullopt;  // that alone
  state->command = JournalCommand::Restore;
  if (MaybeFailure failure = volume.ReadKeyBlocks(state->originals)) return failure;
  Between volumeBetween;
  if (MaybeFailure failure = volume.Read(KeyBlockSize, volumeBetween.bytes)) return failure;
  Between backupBetween;
  const std::array pieces = {FilePiece{0, state->blocks.first},
                             FilePiece{KeyBlockSize, backupBetween.bytes},
                             FilePiece{SecondKeyBlockOffset, state->blocks.second}};
  if (MaybeFailure failure =
          volume.ReadSourceFile(restoration.backupPath, BackupSize, pieces, FileRole::Backup)) {
    return failure;
  }
  if (!restoration.force && volumeBetween.bytes != backupBetween.bytes) {
    return MakeFailure(FailureKind::BackupOfAnotherVolume);
  }
  if (MaybeFailure failure = volume.CheckWritable()) return failure;
  state->irreversible = true;
  run.state_ = std::move(state);
  return std::nullopt;
}

MaybeFailure PreparedRun::Prepare(const Recovery& recovery, PreparedRun& run) {
  run = PreparedRun();
  auto state = std::make_unique<State>();
  VolumeSession& volume = state->volume;
  if (MaybeFailure failure = volume.Open(recovery.volumePath)) return failure;
  FoundJournals found;
  if (MaybeFailure failure = FindJournals(volume, found)) return failure;
  for (FoundJournal& journal : found) {
    if (journal.verdict != PendingRun::Refuse || !recovery.force) continue;
    // The one journal a person may choose to apply over what the volume holds: whole, trusted
    // and made for this volume.
    if (MaybeFailure failure = volume.CheckWritable()) return failure;
    state->forced.emplace_back() = journal;  // key blocks are copied by assignment alone
    state->irreversible = true;
    state->writesFirst = journal.record.blocks.size() == 2;
    run.notes_.interruptedCommand = CommandName(journal.record.command);
    run.notes_.interruptedStarted = journal.record.started;
    run.state_ = std::move(state);
    return std::nullopt;
  }
  if (recovery.force && found.empty()) return MakeFailure(FailureKind::NoPendingJournal);
  return CompleteInterruptedRun(volume, run.notes_);
}

bool PreparedRun::Irreversible() const { return state_ && state_->irreversible; }

bool PreparedRun::WritesFirst() const { return state_ && state_->writesFirst; }

const std::string& PreparedRun::VolumePath() const {
  static const std::string none;
  return state_ ? state_->volume.Path() : none;
}

MaybeFailure PreparedRun::AddBackup(const std::string& path) {
  // A front end that adds a backup to a run it has not prepared, or after its commit, is wrong.
  assert(state_ && !state_->committed && !state_->hasBackup);
  if (!state_ || state_->committed || state_->hasBackup) {
    return MakeFailure(FailureKind::UnableToCreateBackup, path,
                       std::make_error_code(std::errc::operation_not_permitted));
  }
  if (MaybeFailure failure = WriteUnnamedBackup(state_->volume, path, state_->backup))
    return failure;
  state_->hasBackup = true;
  return std::nullopt;
}

MaybeFailure PreparedRun::Commit() {
  assert(state_ && !state_->committed);  // a run commits once, and only a prepared one
  if (!state_ || state_->committed) {
    return MakeFailure(FailureKind::UnableToWriteVolume, VolumePath(),
                       std::make_error_code(std::errc::operation_not_permitted));
  }
  State& state = *state_;
  state.committed = true;
  MaybeFailure failure = WriteTheBlocks(state, notes_);
  // Whatever the outcome, the run is over: the volume and any backup file are let go.
  state.volume.Release();
  state.backup = platform::NewFile();
  return failure;
}

MaybeFailure PreparedRun::WriteTheBlocks(State& state, RunNotes& notes) {
  if (MaybeFailure failure = state.volume.CheckStillTheVolume()) return failure;
  if (!state.forced.empty()) {
    // The journal itself is the way forward: applied as it is, then removed.
    return CompleteJournal(state.volume, state.forced.front(), notes);
  }
  JournalRecord record;
  if (MaybeFailure failure = MakeJournalRecord(state.volume, state.originals, state.blocks,
                                               state.writesFirst, state.command, record)) {
    return failure;
  }

  // From the backup's naming until the journal is gone, a signal would leave a backup of a run
  // that never happened, or a journal for the next run to complete.
  const platform::SignalGuard holdSignals;
  if (state.hasBackup) {
    if (MaybeFailure failure = NameBackup(state.backup, notes.warnings)) return failure;
  }
  MaybeFailure failure = WriteThroughJournal(state.volume, record, state.superseded, notes);
  if (failure) {
    // Once the state is unknown the backup may be the only whole copy; otherwise nothing was
    // written in place and it is the backup of a run that never happened.
    if (state.hasBackup && (failure->stateUnknown || state.backup.Remove())) {
      failure->keptBackupPath = state.backup.Path();
    }
  }
  return failure;
}

void PreparedRun::Abandon() { state_.reset(); }

}  // namespace keydata
