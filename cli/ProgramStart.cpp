#include "ProgramStart.hpp"

#if !defined(_WIN32)
#include <signal.h>
#endif

#include "platform/Console.hpp"

namespace cli {

bool PrepareProgramStart() {
  if (!platform::OpenMissingStandardStreams()) return false;
#if !defined(_WIN32)
  // Windows has no SIGPIPE: a write to a closed pipe fails there already.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  static_cast<void>(::sigaction(SIGPIPE, &ignore, nullptr));
#endif
  return true;
}

}  // namespace cli
