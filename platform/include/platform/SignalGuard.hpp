// Holds back, for the whole process and all its threads, every signal that would end it, while a
// volume is in a state that must not be seen on disk (between its first write and its flush).
//
// Promises: while any guard lives, every signal whose default action ends the process and that
// may be caught (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXFSZ,
// SIGXCPU, SIGIO, SIGPWR, SIGVTALRM, SIGPROF, SIGSTKFLT, every real-time signal, glibc's own 32
// and 33 included when another process sends them, and SIGABRT,
// SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP and SIGSYS when another process sends them) is caught
// and noted, whichever thread receives it; when the last guard ends, the dispositions are as
// before and each noted signal is raised once more, so it ends the process, or runs the
// program's own handler, right then. A fault of the program's own (a bad access, an abort(), a
// trap) is not held: it takes its course at once. A SIGXFSZ that the program's own write caused
// is dropped: that write reports the limit as its error. SIGKILL and SIGSTOP cannot be held.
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
