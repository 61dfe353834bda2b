// A seam for tests: every step of the platform layer that can fail on a sound file in a run (an
// open, a lock, a size, a read, a write, a flush, a close, random bytes, a path's identity, a
// new file's creation and naming, a folder's making and flush, a removal) asks this hook first,
// so a test can make any one of them fail for real, or act between two of them, and watch how
// the caller copes. An injected error takes the path the same error from the OS would take (an
// EINTR is retried). Calls that only check or tidy do not ask: the type check and O_EXCL reopen
// of an open, fcntl, fchmod, the check that a new file's name is free, the temporary name that
// stands in for an unnamed file and the empty file that claims a name, the folder open before
// its flush, and the state folder's walk. Without a hook nothing changes. Not thread-safe; meant
// for single-threaded tests only.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/File.hpp"

namespace platform::fault {

enum class Step {
  Open,
  Lock,
  Size,
  Read,
  Write,
  Flush,
  Close,
  Random,
  Examine,
  Create,
  SyncFolder,
  Remove,
  Link,        // a new file given its name (each call that tries to)
  MakeFolder,  // a folder made (the state folder and those above it)
};

// Returns an errno value to make the step fail, or 0 to let it run.
using Hook = std::function<int(Step)>;

// Installs the hook; an empty one removes it.
void SetHook(Hook hook);

// Asked by the implementation before each step.
int Inject(Step step);

// What a step that changed a file did, told after it succeeded, so a test can replay a run's
// changes as a crash could have left them: a write (its file, offset and bytes), a flush (its
// file), a new file made under no name yet (its file, and the name it will get), that name given
// (Link), a name removed (Remove), a folder made under its name (MakeFolder: the folder and its
// identity), and a folder's entries flushed (SyncFolder: the folder).
struct Event {
  Step step;
  FileId file;
  std::string path;
  std::uint64_t offset = 0;
  std::span<const std::uint8_t> bytes;
};
using Recorder = std::function<void(const Event&)>;

// Installs the recorder; an empty one removes it.
void SetRecorder(Recorder recorder);

// Told by the implementation after each such step.
void Record(const Event& event);

// Makes the system call `call` unless the hook fails `step`; then sets errno to the hook's
// value and returns `failure`, as the call itself would have.
template <typename Result, typename Call>
Result Calling(Step step, Result failure, const Call& call) {
  if (const int injected = Inject(step)) {
    errno = injected;
    return failure;
  }
  return call();
}

}  // namespace platform::fault
