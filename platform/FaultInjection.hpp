// A seam for tests: every system call of the platform layer asks this hook first, so a test can
// make any one step of an operation fail for real and watch how the caller copes. An injected
// error takes the path the same error from the OS would take (an EINTR is retried). Without a
// hook nothing changes. Not thread-safe; meant for single-threaded tests only.
#pragma once

#include <cerrno>
#include <functional>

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
  Link,  // a new file given its name
};

// Returns an errno value to make the step fail, or 0 to let it run.
using Hook = std::function<int(Step)>;

// Installs the hook; an empty one removes it.
void SetHook(Hook hook);

// Asked by the implementation before each step.
int Inject(Step step);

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
