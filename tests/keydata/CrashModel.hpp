// What a crash can leave of a run, under the model of a journaling file system that crash tests
// of databases use: each 512-byte sector of a write not yet flushed is lost or kept on its own; a
// new name, a removal or a folder made lasts only once the folder that holds the name is flushed
// (until then it may or may not), and names are ordered per folder alone: a flush of one folder
// says nothing of another, and whatever is under a folder whose own name was lost is lost with
// it; a flush orders everything before it. The run is replayed from the changes the platform
// layer records (platform::fault::Record).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/FaultInjection.hpp"
#include "tests/support/Files.hpp"

namespace testsupport {

// One recorded change, its bytes copied.
struct Change {
  platform::fault::Step step;
  platform::FileId file;
  std::string path;
  std::uint64_t offset = 0;
  Bytes bytes;
};

// What a crash leaves under one folder: each file by its path below it ('/' between names) with
// its bytes, each folder by its path with a '/' at its end (and no bytes). A file outside it that
// the run writes in place (a device) is named by its own full path, and never loses its name.
using DiskState = std::map<std::string, Bytes>;

// Records every change the platform layer makes while it lives.
class ChangeRecorder {
 public:
  ChangeRecorder();
  ~ChangeRecorder();
  ChangeRecorder(const ChangeRecorder&) = delete;
  ChangeRecorder& operator=(const ChangeRecorder&) = delete;
  const std::vector<Change>& Changes() const { return changes_; }

 private:
  std::vector<Change> changes_;
};

// Changes as bytes and back, for a run recorded in another process.
Bytes EncodeChanges(const std::vector<Change>& changes);
std::vector<Change> DecodeChanges(const Bytes& bytes);

// Everything under `folder` as it is now (DiskState's names), and the files' identities.
struct FolderSnapshot {
  std::string folder;
  DiskState files;
  std::map<std::string, platform::FileId> ids;
};
FolderSnapshot Snapshot(const std::string& folder);

// Adds the file at `path`, outside the snapshot's folder, under its own path.
void Track(FolderSnapshot& snapshot, const std::string& path);

// Every distinct state a crash at any moment of `changes` can leave, from the flushed state
// `start`.
std::set<DiskState> CrashStates(const FolderSnapshot& start, const std::vector<Change>& changes);

// Lays `state` down in `folder`, which is empty (a file named by its full path is written over
// where it is). A journal knows a file by its inode, which a copy laid down elsewhere does not
// keep: it is told the copy's, as if the state had been left where it was, for a journal beside
// its volume and for one elsewhere whose volume was under `from`, the snapshot's folder.
void LayDown(const DiskState& state, const std::string& folder, const std::string& from = "");

}  // namespace testsupport
