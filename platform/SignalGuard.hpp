// Holds back, for the whole process and all its threads, the signals that would end it, while a
// volume is in a state that must not be seen on disk (between its first write and its flush).
//
// Promises: while any guard lives, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1 and
// SIGUSR2 are caught and noted, whichever thread receives them; when the last guard ends, the
// signal dispositions are as before and each noted signal is raised once more, so it ends the
// process, or runs the program's own handler, right then. SIGKILL and SIGSTOP cannot be held.
#pragma once

namespace platform {

class SignalGuard {
 public:
  SignalGuard() noexcept;
  ~SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;
};

}  // namespace platform
