// What a crash can leave of a run, under the model of a journaling file system that crash tests
// of databases use: each 512-byte sector of a write not yet flushed is lost or kept on its own; a
// new name, or a removal, lasts only once its folder is flushed (until then it may or may not);
// a flush orders everything before it. The run is replayed from the changes the platform layer
// records (platform::fault::Record).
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

// The files of one folder a crash leaves: each name with the bytes under it.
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

// The files of `folder` as they are now, by name, and their identities.
struct FolderSnapshot {
  std::string folder;
  DiskState files;
  std::map<std::string, platform::FileId> ids;
};
FolderSnapshot Snapshot(const std::string& folder);

// Every distinct state of the folder a crash at any moment of `changes` can leave, from the
// flushed state `start`.
std::set<DiskState> CrashStates(const FolderSnapshot& start, const std::vector<Change>& changes);

// Lays `state` down in `folder`, which is empty.
void LayDown(const DiskState& state, const std::string& folder);

}  // namespace testsupport
