// One run of an operation that writes a volume's key blocks, in two steps, so that a front end
// can ask between them about exactly what will be written:
//   Prepare: open and hold the volume (locked), complete an interrupted run on it from its
//     journal, check the volume, the data file and the backup target, read what will be
//     written, and write the backup under no name yet;
//   Commit: give the backup its name, write and flush the journal (the after images), write in
//     place only the blocks that change, flush, and remove the journal; or let the run go
//     (Abandon, or simply destroy it): nothing is written and no file is left behind.
// The volume stays held from the first read to the last write, the question included; the
// writes run with the signals that would end the process held back. A crash or a kill at any
// moment leaves the volume as before or as after, once the next run has read the journal.
#pragma once

#include <memory>
#include <string>
#include <system_error>

#include "keydata/Failure.hpp"
#include "keydata/KeyBlockAction.hpp"
#include "keydata/RunNotes.hpp"

namespace keydata {

struct Modification {
  std::string volumePath;  // passed to the OS unchanged
  KeyBlockAction action = KeyBlockAction::SwapKeyBlocks;
  std::string dataFilePath;  // read only for RandomFromFile
};

struct Restoration {
  std::string volumePath;
  std::string backupPath;  // the backup whose key blocks are put back
  bool force = false;      // put them back even if the backup was taken from another volume
};

// Completes the journal of an interrupted run on the volume, and nothing else. One whose volume
// holds neither state in some sector is applied only with `force`, after the question.
struct Recovery {
  std::string volumePath;
  bool force = false;
};

class PreparedRun {
 public:
  PreparedRun();
  ~PreparedRun();  // lets the run go unless it was committed
  PreparedRun(PreparedRun&&) noexcept;
  PreparedRun& operator=(PreparedRun&&) noexcept;

  [[nodiscard]] static MaybeFailure Prepare(const Modification& modification, PreparedRun& run);
  [[nodiscard]] static MaybeFailure Prepare(const Restoration& restoration, PreparedRun& run);
  [[nodiscard]] static MaybeFailure Prepare(const Recovery& recovery, PreparedRun& run);

  // Whether the run waits for Commit. A run that found the journal of an interrupted run and
  // completed it does that alone (Notes().completedJournal says so): it is not ready, and its
  // own command is not run, so that a person or a script that repeats a command cut short does
  // not undo it. A recovery with no journal to force is not ready either.
  bool Ready() const { return state_ != nullptr; }

  // True when the run destroys a key block that exists nowhere else (randomize, from-file,
  // restore), so a person should confirm it first.
  bool Irreversible() const;
  // Whether Commit writes the first key block as well as the second.
  bool WritesFirst() const;
  const std::string& VolumePath() const;

  // Makes a backup for this run at `path`, written and flushed under no name until Commit: fails
  // now if the name exists or the file cannot be made there. At most one per run, before Commit
  // (asserted).
  [[nodiscard]] MaybeFailure AddBackup(const std::string& path);

  // Names the backup, writes the journal, the blocks that change and their flush, and removes
  // the journal. A failure before the journal is whole writes nothing in place, and takes the
  // backup back. After a failed write or flush nothing is undone or removed: the failure says
  // the state could not be confirmed, and names the journal and backup that hold the way. The
  // volume is let go either way. A prepared run commits at most once (asserted).
  [[nodiscard]] MaybeFailure Commit();

  // What the run has to tell beside its outcome, from Prepare on (even one that failed): an
  // interrupted run it completed first, and warnings.
  const RunNotes& Notes() const { return notes_; }

  // Writes nothing, releases the volume, and discards the unnamed backup.
  void Abandon();

 private:
  struct State;
  // Commit's writes, the volume held: the backup named, the journal written, the blocks written
  // in place and flushed, the journal removed.
  [[nodiscard]] static MaybeFailure WriteTheBlocks(State& state, RunNotes& notes);
  std::unique_ptr<State> state_;
  RunNotes notes_;
};

}  // namespace keydata
