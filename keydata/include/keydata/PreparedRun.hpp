// One run of an operation that writes a volume's key blocks, in two steps, so that a front end
// can ask between them about exactly what will be written:
//   Prepare: open and hold the volume (locked), check the volume, the data file and the backup
//     target, read what will be written, and write the backup under no name yet;
//   Commit: give the backup its name, write both key blocks and flush them; or let the run go
//     (Abandon, or simply destroy it): nothing is written and no file is left behind.
// The volume stays held from the first read to the last write, the question included.
#pragma once

#include <memory>
#include <string>
#include <system_error>

#include "keydata/Failure.hpp"
#include "keydata/KeyBlockAction.hpp"

namespace keydata {

struct Modification {
  std::string volumePath;  // passed to the OS unchanged
  KeyBlockAction action = KeyBlockAction::SwapKeyBlocks;
  std::string dataFilePath;  // read only for RandomFromFile
  std::string backupPath;    // when set, a backup is made there in the same run
};

struct Restoration {
  std::string volumePath;
  std::string backupPath;  // the backup whose key blocks are put back
  bool force = false;      // put them back even if the backup was taken from another volume
};

class PreparedRun {
 public:
  PreparedRun();
  ~PreparedRun();  // lets the run go unless it was committed
  PreparedRun(PreparedRun&&) noexcept;
  PreparedRun& operator=(PreparedRun&&) noexcept;

  [[nodiscard]] static Outcome Prepare(const Modification& modification, PreparedRun& run);
  [[nodiscard]] static Outcome Prepare(const Restoration& restoration, PreparedRun& run);

  // True when the run destroys a key block that exists nowhere else (randomize, from-file,
  // restore), so a person should confirm it first.
  bool Irreversible() const;
  const std::string& VolumePath() const;

  // Makes a backup for this run at `path`, written and flushed under no name until Commit: fails
  // now if the name exists or the file cannot be made there. At most one per run.
  [[nodiscard]] Outcome AddBackup(const std::string& path);

  // Names the backup, writes both key blocks, flushes and closes the volume. On failure the old
  // blocks are put back; if that succeeds the backup is removed again, else it is kept and the
  // failure names it. Either way the volume is let go. A prepared run commits at most once.
  [[nodiscard]] Outcome Commit();

  // After a Commit that succeeded: why the backup's folder entry could not be flushed (a folder
  // that may be written but not read). The backup itself is whole; only a power cut soon after
  // could lose its name.
  std::error_code BackupFolderNotFlushed() const;

  // Writes nothing, releases the volume, and discards the unnamed backup.
  void Abandon();

 private:
  struct State;
  [[nodiscard]] static Outcome WriteHeld(State& state);
  std::unique_ptr<State> state_;
};

}  // namespace keydata
