#include "TemporaryNames_posix.hpp"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "EndingSignals_posix.hpp"
#include "RetryAfterSignal.hpp"

namespace platform::posix {
namespace {

// A handler may only touch lock-free atomics and fixed storage: each slot's name is written
// before the slot is marked live, and read by the handler only while it is.
constexpr std::size_t kSlots = 8;  // a run holds a backup and a journal at most
struct Slot {
  std::atomic<bool> live{false};
  char name[PATH_MAX] = {};
};
std::array<Slot, kSlots> slots;
static_assert(std::atomic<bool>::is_always_lock_free);

std::mutex slotsMutex;  // for the threads that record and forget; never taken by the handler
int recorded = 0;       // guarded by slotsMutex

extern "C" void RemoveTemporariesAndEnd(int signal) {
  const int savedErrno = errno;
  for (Slot& slot : slots) {
    if (slot.live.load()) static_cast<void>(::unlink(slot.name));
  }
  // The default action, raised again: it arrives as this handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  static_cast<void>(::sigaction(signal, &fallback, nullptr));
  static_cast<void>(::raise(signal));
  errno = savedErrno;
}

// Every signal, the ending ones among them, stays blocked in this thread from the file's making
// until its name is recorded, so that no signal to this thread finds the file made but not yet
// recorded. (One to
// another thread in those few instructions still could.)
class BlockEndingSignals {
 public:
  BlockEndingSignals() noexcept {
    sigset_t all;
    sigfillset(&all);
    static_cast<void>(::pthread_sigmask(SIG_BLOCK, &all, &before_));
  }
  ~BlockEndingSignals() { static_cast<void>(::pthread_sigmask(SIG_SETMASK, &before_, nullptr)); }
  BlockEndingSignals(const BlockEndingSignals&) = delete;
  BlockEndingSignals& operator=(const BlockEndingSignals&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

int CreateTemporary(std::string& pattern) noexcept {
  if (pattern.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const std::lock_guard lock(slotsMutex);
  Slot* free = nullptr;
  for (Slot& slot : slots) {
    if (!slot.live.load()) free = &slot;
  }
  if (free == nullptr) {
    errno = EMFILE;
    return -1;
  }
  const BlockEndingSignals blocked;
  const int fd = RetryAfterSignal(-1, [&] { return ::mkostemp(pattern.data(), O_CLOEXEC); });
  if (fd < 0) return -1;
  std::memcpy(free->name, pattern.c_str(), pattern.size() + 1);
  free->live.store(true);
  if (recorded++ == 0) SetEndingSignalHandler(RemoveTemporariesAndEnd, true);
  return fd;
}

void ForgetTemporary(const std::string& name) noexcept {
  const std::lock_guard lock(slotsMutex);
  for (Slot& slot : slots) {
    if (slot.live.load() && name == slot.name) {
      slot.live.store(false);
      if (--recorded == 0) SetEndingSignalHandler(RemoveTemporariesAndEnd, false);
      return;
    }
  }
}

}  // namespace platform::posix
