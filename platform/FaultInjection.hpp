// A seam for tests: every system call of the platform layer asks this hook first, so a test can
// make any one step of an operation fail for real and watch how the caller copes. Without a hook
// nothing changes. Not thread-safe; meant for single-threaded tests only.
#pragma once

#include <functional>

namespace platform::fault {

enum class Step { Open, Lock, Size, Read, Write, Flush, Close, Random };

// Returns an errno value to make the step fail, or 0 to let it run.
using Hook = std::function<int(Step)>;

// Installs the hook; an empty one removes it.
void SetHook(Hook hook);

// Asked by the implementation before each step.
int Inject(Step step);

}  // namespace platform::fault
