#include "platform/WindowsApi.hpp"

#include <condition_variable>
#include <mutex>

#include "platform/SignalGuard.hpp"

namespace platform {
namespace {

// The Windows form of the signals: a console's Ctrl+C, Ctrl+Break, close, log-off and shutdown
// reach the process as calls of a handler, each on a thread of its own. While a guard lives the
// handler waits; then it declines the event, and the next handler (the default one ends the
// process) takes it, right after the volume is stored.
std::mutex guardMutex;
std::condition_variable guardEnded;
int guardDepth = 0;  // guarded by guardMutex

BOOL WINAPI HoldConsoleEvent(DWORD) {
  std::unique_lock lock(guardMutex);
  guardEnded.wait(lock, [] { return guardDepth == 0; });
  return FALSE;
}

}  // namespace

SignalGuard::SignalGuard() noexcept {
  static const bool installed = ::SetConsoleCtrlHandler(HoldConsoleEvent, TRUE) != 0;
  static_cast<void>(installed);
  const std::lock_guard lock(guardMutex);
  ++guardDepth;
}

SignalGuard::~SignalGuard() {
  {
    const std::lock_guard lock(guardMutex);
    --guardDepth;
  }
  guardEnded.notify_all();
}

}  // namespace platform
