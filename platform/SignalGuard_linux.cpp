#if !defined(__linux__)
#error "This file needs Linux: /proc/self/stat and the raw signal system calls"
#endif
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <mutex>

#include "EndingSignals_posix.hpp"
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

// The first real-time signals, 32 and 33, are glibc's own: thread cancellation (SIGCANCEL) and
// set*id() across threads (SIGSETXID). Its sigaddset, sigprocmask and sigaction quietly leave
// them out, yet `kill -32` from another process ends the program as any other would, so they
// are held through the system calls themselves.
//
// Safe here: blocked, they are held only while this process has one thread, which no other
// thread can cancel or ask to change its ids. Caught, with more threads, what glibc sends
// itself (tgkill from this process) goes on to glibc's own handler at once, so a cancellation
// or a set*id() in another thread is never held; only one that another process sent is noted.
constexpr int kFirstReservedSignal = 32;
constexpr int kReservedSignals = 2;
static_assert(kFirstReservedSignal + kReservedSignals <= NSIG);
constexpr std::size_t kKernelSetSize = NSIG / 8;  // the kernel's sigset_t: one bit a signal

bool IsReserved(int signal) {
  return signal >= kFirstReservedSignal && signal < kFirstReservedSignal + kReservedSignals &&
         signal < SIGRTMIN;
}

template <typename Visit>
void ForEachReserved(const Visit& visit) {
  for (int signal = kFirstReservedSignal; signal < kFirstReservedSignal + kReservedSignals;
       ++signal) {
    if (IsReserved(signal)) visit(signal);
  }
}

// glibc's sigset_t begins with the kernel's: bit n - 1 of its first words is signal n.
void AddReserved(sigset_t& set) {
  auto* words = reinterpret_cast<unsigned long*>(&set);
  constexpr int kBits = sizeof(unsigned long) * 8;
  ForEachReserved(
      [&](int signal) { words[(signal - 1) / kBits] |= 1UL << ((signal - 1) % kBits); });
}

int SetMask(int how, const sigset_t* set, sigset_t* old) {
  return static_cast<int>(::syscall(SYS_rt_sigprocmask, how, set, old, kKernelSetSize));
}

// The kernel's struct sigaction, where its layout is known; elsewhere the reserved signals are
// held only by blocking.
#if defined(__x86_64__) || defined(__aarch64__)
#define VEILBOX_RAW_SIGACTION 1
struct KernelAction {
  void* handler;
  unsigned long flags;
  void* restorer;
  unsigned long mask;
};
static_assert(NSIG / 8 == sizeof(unsigned long));
std::array<KernelAction, kReservedSignals> previousReserved;  // guarded by guardMutex

int RawAction(int signal, const KernelAction* action, KernelAction* old) {
  return static_cast<int>(::syscall(SYS_rt_sigaction, signal, action, old, kKernelSetSize));
}

KernelAction& PreviousReserved(int signal) {
  return previousReserved[static_cast<std::size_t>(signal - kFirstReservedSignal)];
}

// What glibc sent itself goes to its own handler, as if no guard were there.
bool ForwardedToOwnHandler(int signal, siginfo_t* info, void* context) {
  if (info->si_code != SI_TKILL || info->si_pid != ::getpid()) return false;
  const KernelAction& before = PreviousReserved(signal);
  if (before.handler == reinterpret_cast<void*>(SIG_DFL) ||
      before.handler == reinterpret_cast<void*>(SIG_IGN)) {
    return false;
  }
  if (before.flags & SA_SIGINFO) {
    reinterpret_cast<void (*)(int, siginfo_t*, void*)>(before.handler)(signal, info, context);
  } else {
    reinterpret_cast<void (*)(int)>(before.handler)(signal);
  }
  return true;
}
#endif

// glibc's raise() may refuse the reserved signals; kill() is the system call itself. Either way
// it arrives as sent by a process, which glibc's own handlers leave alone.
void RaiseAgain(int signal) {
  if (IsReserved(signal)) {
    static_cast<void>(::kill(::getpid(), signal));
  } else {
    static_cast<void>(::raise(signal));
  }
}

// Gives the signal back to what was there before: for a fault, the instruction runs again and
// faults into it; anything else is raised again, and arrives as soon as this handler returns.
void TakeItsCourse(int signal) {
  static_cast<void>(::sigaction(signal, &previous[static_cast<std::size_t>(signal)], nullptr));
  if (!IsFault(signal) || signal == SIGTRAP || signal == SIGSYS) static_cast<void>(::raise(signal));
}

extern "C" void NoteSignal(int signal, siginfo_t* info, void* context) {
#if defined(VEILBOX_RAW_SIGACTION)
  if (IsReserved(signal) && ForwardedToOwnHandler(signal, info, context)) return;
#else
  static_cast<void>(context);
#endif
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
  AddReserved(set);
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
  static_cast<void>(SetMask(SIG_BLOCK, &held, &previousMask));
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
  static_cast<void>(SetMask(SIG_SETMASK, &maskBefore, nullptr));
  if (raiseFileSizeSignal) static_cast<void>(::raise(SIGXFSZ));
}

bool IsDefault(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

}  // namespace

namespace posix {

void SetEndingSignalHandler(void (*handler)(int), bool installed) noexcept {
  struct sigaction wanted {};
  wanted.sa_handler = installed ? handler : SIG_DFL;
  sigemptyset(&wanted.sa_mask);
  const std::lock_guard lock(guardMutex);
  ForEachHeldSignal([&](int signal) {
    if (IsFault(signal) || signal == SIGABRT) return;
    // Inside a guard that catches, the disposition it gives back is the one to change.
    const bool deferred = guardDepth > 0 && !masking;
    struct sigaction now {};
    if (deferred) {
      now = previous[static_cast<std::size_t>(signal)];
    } else if (::sigaction(signal, nullptr, &now) != 0) {
      return;
    }
    // Only the default action is taken over, and only this handler is given back: a program's
    // own handler or an ignored signal stays as it is.
    const bool take = installed && IsDefault(now);
    const bool giveBack = !installed && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == handler;
    if (!take && !giveBack) return;
    if (deferred) {
      previous[static_cast<std::size_t>(signal)] = wanted;
    } else {
      static_cast<void>(::sigaction(signal, &wanted, nullptr));
    }
  });
}

}  // namespace posix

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
#if defined(VEILBOX_RAW_SIGACTION)
  // The action glibc made for SIGHUP, its restorer included, serves the reserved ones too.
  KernelAction raw{};
  if (RawAction(SIGHUP, nullptr, &raw) == 0) {
    ForEachReserved(
        [&](int signal) { static_cast<void>(RawAction(signal, &raw, &PreviousReserved(signal))); });
  }
#endif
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
#if defined(VEILBOX_RAW_SIGACTION)
      ForEachReserved([&](int signal) {
        static_cast<void>(RawAction(signal, &PreviousReserved(signal), nullptr));
      });
#endif
      ForEachHeldSignal([&](int signal) {
        toRaise[static_cast<std::size_t>(signal)] =
            arrived[static_cast<std::size_t>(signal)].exchange(false);
      });
      ForEachReserved([&](int signal) {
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
  const auto raiseIfNoted = [&](int signal) {
    if (toRaise[static_cast<std::size_t>(signal)]) RaiseAgain(signal);
  };
  ForEachHeldSignal(raiseIfNoted);
  ForEachReserved(raiseIfNoted);
}

}  // namespace platform
