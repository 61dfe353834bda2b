#include <signal.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

#include "platform/SignalGuard.hpp"

namespace platform {
namespace {

// The signals whose default action ends the process and that a process may catch.
constexpr std::array kHeldSignals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                     SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2};

// Blocking the signals would hold them back only in the thread that blocks them; a handler
// holds them back in every thread. Lock-free atomics are safe to touch in a handler.
std::array<std::atomic<bool>, kHeldSignals.size()> arrived;
static_assert(std::atomic<bool>::is_always_lock_free);

std::mutex guardMutex;
int guardDepth = 0;  // guarded by guardMutex
std::array<struct sigaction, kHeldSignals.size()> previous;

extern "C" void NoteSignal(int signal) {
  for (std::size_t i = 0; i < kHeldSignals.size(); ++i) {
    if (kHeldSignals[i] == signal) arrived[i].store(true);
  }
}

}  // namespace

SignalGuard::SignalGuard() noexcept {
  const std::lock_guard lock(guardMutex);
  if (guardDepth++ > 0) return;
  struct sigaction noting {};
  noting.sa_handler = NoteSignal;
  noting.sa_flags = SA_RESTART;
  sigemptyset(&noting.sa_mask);
  for (const int signal : kHeldSignals) sigaddset(&noting.sa_mask, signal);
  // Swapped in one call each, so no signal finds neither disposition in place. An ignored
  // signal is noted too and raised into its restored SIG_IGN afterwards, which ignores it.
  for (std::size_t i = 0; i < kHeldSignals.size(); ++i) {
    static_cast<void>(::sigaction(kHeldSignals[i], &noting, &previous[i]));
  }
}

SignalGuard::~SignalGuard() {
  std::array<bool, kHeldSignals.size()> toRaise{};
  {
    const std::lock_guard lock(guardMutex);
    if (--guardDepth > 0) return;
    // Restored before the notes are read: a signal arriving in between goes to its own
    // disposition, one arriving before is in its note, so none is lost.
    for (std::size_t i = 0; i < kHeldSignals.size(); ++i) {
      static_cast<void>(::sigaction(kHeldSignals[i], &previous[i], nullptr));
    }
    for (std::size_t i = 0; i < kHeldSignals.size(); ++i) toRaise[i] = arrived[i].exchange(false);
  }
  // Outside the lock: a handler of the program's own may start a guard of its own.
  for (std::size_t i = 0; i < kHeldSignals.size(); ++i) {
    if (toRaise[i]) static_cast<void>(::raise(kHeldSignals[i]));
  }
}

}  // namespace platform
