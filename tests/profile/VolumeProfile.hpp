// What a run may do to a volume, checked call by call on its strace trace. Descriptors are
// followed, not names: a file is known by what its open returned, through dup and fcntl, until
// its last descriptor is closed, so a backup written under no name (O_TMPFILE) is followed too.
//
// A run passes when
//   - the volume is opened once, and every read or write of it moves exactly one key block
//     (1056 bytes at offset 0 or 6144; with AllowHeadRead, a read of the 7200-byte head for a
//     backup as well; with AllowBetweenRead, of the 5088 bytes between the blocks for a restore),
//     by pread64/pwrite64 or by read/write at the offset lseek set;
//   - each key block the run changes is written exactly once (with SecondBlockOnly, the first
//     never), and nothing else touches the volume: no mapping, no truncation, no other call on its
//     descriptors, no renaming or removing of its name;
//   - before the first write in place, a journal ("<volume>.kdjournal") is named from a file
//     already flushed, and the folder is flushed after; the journal is removed only after the
//     volume's flush, and the folder flushed once more after that;
//   - the volume is written only inside the run: while its descriptor holds the lock and the
//     signals that would end the process are caught, or blocked in the writing thread; any other
//     file of its folder only while the volume is held;
//   - every file of the folder written (the volume, a backup) is flushed with fdatasync or fsync
//     on its own descriptor after its last write and before its last descriptor is closed.
// A result strace injected is no result: a flush, lock or handler it faked did not happen.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/profile/StraceLine.hpp"

namespace profile {

struct ProfileOptions {
  std::string volume;  // the volume's full path, links resolved
  bool allowHeadRead = false;
  // A read of the bytes between the key blocks: what every run's journal knows the volume by
  // (and, with a restore, compared with the backup's). Never written.
  bool allowBetweenRead = true;
  bool secondBlockOnly = false;  // randomize and from-file change the second block alone
};

struct VolumeCounts {
  int opens = 0;
  int reads = 0;
  int writes = 0;
  int flushes = 0;
};

class VolumeProfile {
 public:
  explicit VolumeProfile(ProfileOptions options);

  void Feed(const Call& call);
  // Ends the trace: files still open count as closed. Returns every breach found, in order.
  std::vector<std::string> Finish();

  const VolumeCounts& Counts() const { return counts_; }

 private:
  enum class Kind { Volume, FolderFile, Folder };
  // An open file description: what dup shares, what a lock and a file position belong to.
  struct OpenFile {
    Kind kind;
    std::string path;
    bool locked = false;
    bool writtenSinceFlush = false;
    std::int64_t position = 0;
  };
  using Shared = std::shared_ptr<OpenFile>;

  void Opened(const Call& call);
  void Transfer(const Call& call, OpenFile& file, bool write, std::int64_t offset);
  void OnTracked(const Call& call, int fd, const Shared& file);
  void Closing(int fd);
  bool VolumeHeld() const;
  // Whether every signal that would end a run is caught by a handler, or blocked in the
  // thread `pid`.
  bool SignalsCaught(int pid) const;

  struct SignalMask {
    bool allBut = false;           // every signal but those listed
    std::set<std::string> listed;  // by name without "SIG"
    bool Blocks(std::string_view name) const;
    static SignalMask Parse(std::string_view text);
  };
  void MaskChanged(const Call& call);
  void Breach(const Call& call, const std::string& what);
  void JournalNamed(const Call& call);
  void JournalRemoved(const Call& call);

  ProfileOptions options_;
  std::string folder_;
  std::map<int, Shared> descriptors_;   // one table: threads share theirs
  std::map<std::string, bool> caught_;  // by signal name: a handler of the program's is in place
  std::map<int, SignalMask> blocked_;   // by thread: the signals it blocks
  std::map<std::uint64_t, int> blockWrites_;
  std::vector<std::string> breaches_;
  VolumeCounts counts_;
  // The journal's life, in the order the run must take it.
  bool journalNamed_ = false;
  bool journalDurable_ = false;  // its folder flushed after it was named
  bool volumeWritten_ = false;
  bool volumeFlushed_ = false;  // after its last write
  bool journalRemoved_ = false;
  bool removalDurable_ = false;
};

}  // namespace profile
