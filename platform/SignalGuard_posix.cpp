#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/SignalGuard.hpp"

namespace platform {
namespace {

// The signals with a name whose default action ends the process and that a process may catch;
// the real-time signals join them at run time, since SIGRTMIN is known only then.
constexpr std::array kNamedSignals = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
};

// Signals the kernel sends for what an instruction of this process did.
bool IsFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL ||
         signal == SIGTRAP || signal == SIGSYS;
}

// Blocking the signals would hold them back only in the thread that blocks them; a handler
// holds them back in every thread. Lock-free atomics are safe to touch in a handler.
std::array<std::atomic<bool>, NSIG> arrived;
static_assert(std::atomic<bool>::is_always_lock_free);

std::mutex guardMutex;
int guardDepth = 0;  // guarded by guardMutex
// How the outermost guard holds the signals; guarded by guardMutex.
bool masking = false;
sigset_t previousMask;
std::array<struct sigaction, NSIG> previous;

template <typename Visit>
void ForEachHeldSignal(const Visit& visit) {
  for (const int signal : kNamedSignals) visit(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) visit(signal);
}

// Gives the signal back to what was there before: for a fault, the instruction runs again and
// faults into it; anything else is raised again, and arrives as soon as this handler returns.
void TakeItsCourse(int signal) {
  static_cast<void>(::sigaction(signal, &previous[static_cast<std::size_t>(signal)], nullptr));
  if (!IsFault(signal) || signal == SIGTRAP || signal == SIGSYS) static_cast<void>(::raise(signal));
}

extern "C" void NoteSignal(int signal, siginfo_t* info, void*) {
  // si_code <= 0: sent by a process (kill, sigqueue, tgkill), with its pid; above 0: by the
  // kernel, for something this process did.
  const bool sentByProcess = info->si_code <= 0;
  const bool ownProcess = sentByProcess && info->si_pid == ::getpid();
  if (IsFault(signal) && !sentByProcess) return TakeItsCourse(signal);
  if (signal == SIGABRT && ownProcess) return TakeItsCourse(signal);
  // The kernel sends SIGXFSZ as if this process had sent it; the write it stopped fails.
  if (signal == SIGXFSZ && ownProcess) return;
  arrived[static_cast<std::size_t>(signal)].store(true);
}

sigset_t HeldSet() {
  sigset_t set;
  sigemptyset(&set);
  ForEachHeldSignal([&](int signal) { sigaddset(&set, signal); });
  return set;
}

// Whether this process has one thread alone, as /proc/self/stat tells; false when it cannot
// tell. Its 20th field counts the threads; the 2nd, the program's name in parentheses, may hold
// blanks and parentheses itself, so the count starts after the last ')'.
bool OnlyThread() {
  const int fd = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[1024];
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  static_cast<void>(::close(fd));
  if (n <= 0) return false;
  text[n] = '\0';
  const char* field = std::strrchr(text, ')');
  if (field == nullptr) return false;
  for (int number = 2; number < 20; ++number) {  // field 2 ends at the ')'
    field = std::strchr(field + 1, ' ');
    if (field == nullptr) return false;
  }
  return field[1] == '1' && field[2] == ' ';
}

// A single thread holds the signals by blocking them, in two system calls; with more threads,
// each would have to block them itself, so a noting handler takes their place instead, at the
// cost of two calls for each of the signals (about 65 us against 1 here).
void HoldByMask() {
  const sigset_t held = HeldSet();
  static_cast<void>(::pthread_sigmask(SIG_BLOCK, &held, &previousMask));
}

void ReleaseMask(const sigset_t& maskBefore) {
  // A SIGXFSZ that this process's own write caused waits among the blocked signals: dropped,
  // since that write failed and says so. One from another process is raised again.
  sigset_t pending;
  bool raiseFileSizeSignal = false;
  if (::sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGXFSZ);
    siginfo_t info{};
    const timespec now{0, 0};
    if (::sigtimedwait(&only, &info, &now) == SIGXFSZ) {
      raiseFileSizeSignal = info.si_code > 0 || info.si_pid != ::getpid();
    }
  }
  // Every other signal that came meanwhile takes its course as the mask lifts.
  static_cast<void>(::pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr));
  if (raiseFileSizeSignal) static_cast<void>(::raise(SIGXFSZ));
}

}  // namespace

SignalGuard::SignalGuard() noexcept {
  const std::lock_guard lock(guardMutex);
  if (guardDepth++ > 0) return;
  masking = OnlyThread();
  if (masking) {
    HoldByMask();
    return;
  }
  struct sigaction noting {};
  noting.sa_sigaction = NoteSignal;
  noting.sa_flags = SA_RESTART | SA_SIGINFO;
  sigemptyset(&noting.sa_mask);
  ForEachHeldSignal([&](int signal) { sigaddset(&noting.sa_mask, signal); });
  // Swapped in one call each, so no signal finds neither disposition in place. An ignored
  // signal is noted too and raised into its restored SIG_IGN afterwards, which ignores it.
  ForEachHeldSignal([&](int signal) {
    static_cast<void>(::sigaction(signal, &noting, &previous[static_cast<std::size_t>(signal)]));
  });
}

SignalGuard::~SignalGuard() {
  std::array<bool, NSIG> toRaise{};
  bool masked = false;
  sigset_t maskBefore;
  {
    const std::lock_guard lock(guardMutex);
    if (--guardDepth > 0) return;
    masked = masking;
    if (masked) {
      maskBefore = previousMask;
    } else {
      // Restored before the notes are read: a signal arriving in between goes to its own
      // disposition, one arriving before is in its note, so none is lost.
      ForEachHeldSignal([&](int signal) {
        static_cast<void>(
            ::sigaction(signal, &previous[static_cast<std::size_t>(signal)], nullptr));
      });
      ForEachHeldSignal([&](int signal) {
        toRaise[static_cast<std::size_t>(signal)] =
            arrived[static_cast<std::size_t>(signal)].exchange(false);
      });
    }
  }
  // Outside the lock: a handler of the program's own may start a guard of its own.
  if (masked) {
    ReleaseMask(maskBefore);
    return;
  }
  ForEachHeldSignal([&](int signal) {
    if (toRaise[static_cast<std::size_t>(signal)]) static_cast<void>(::raise(signal));
  });
}

}  // namespace platform
