#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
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

}  // namespace

SignalGuard::SignalGuard() noexcept {
  const std::lock_guard lock(guardMutex);
  if (guardDepth++ > 0) return;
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
  {
    const std::lock_guard lock(guardMutex);
    if (--guardDepth > 0) return;
    // Restored before the notes are read: a signal arriving in between goes to its own
    // disposition, one arriving before is in its note, so none is lost.
    ForEachHeldSignal([&](int signal) {
      static_cast<void>(::sigaction(signal, &previous[static_cast<std::size_t>(signal)], nullptr));
    });
    ForEachHeldSignal([&](int signal) {
      toRaise[static_cast<std::size_t>(signal)] =
          arrived[static_cast<std::size_t>(signal)].exchange(false);
    });
  }
  // Outside the lock: a handler of the program's own may start a guard of its own.
  ForEachHeldSignal([&](int signal) {
    if (toRaise[static_cast<std::size_t>(signal)]) static_cast<void>(::raise(signal));
  });
}

}  // namespace platform
