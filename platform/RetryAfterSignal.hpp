// The one place where a system call interrupted by a signal is tried again.
#pragma once

#include <cerrno>

namespace platform {

// Calls `call` until it returns something other than `failure`, or fails for a reason other
// than EINTR; returns its last result, with errno as the call left it.
template <typename Result, typename Call>
Result RetryAfterSignal(Result failure, const Call& call) {
  Result result;
  do {
    errno = 0;
    result = call();
  } while (result == failure && errno == EINTR);
  return result;
}

}  // namespace platform
