/*
 * Stops a forked child at a chosen write by means of two pipes that both processes share: a byte
 * in one says that the child has arrived, a byte in the other lets it go on.
 */
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tests/support/Files.hpp"
#include "tests/support/Rendezvous.hpp"

namespace testsupport {

Rendezvous::Rendezvous() {
  if (::pipe(paused_) != 0 || ::pipe(resume_) != 0) throw std::runtime_error("pipe failed");
}

Rendezvous::~Rendezvous() {
  for (const int fd : {paused_[0], paused_[1], resume_[0], resume_[1]}) {
    if (fd >= 0) ::close(fd);
  }
}

void Rendezvous::Pause() const {
  char byte = 'P';
  static_cast<void>(::write(paused_[1], &byte, 1));
  static_cast<void>(::read(resume_[0], &byte, 1));
}

// The byte stays in the pipe until it is read, so the child may arrive before or after this call.
bool Rendezvous::WaitUntilPaused() const {
  char byte = 0;
  return ::read(paused_[0], &byte, 1) == 1;
}

void Rendezvous::Resume() const {
  if (::write(resume_[1], "G", 1) != 1) throw std::runtime_error("cannot resume the child");
}

pid_t ForkPausedAtWrite(const Rendezvous& rendezvous, int pauseAt, const std::function<int()>& body,
                        int failWrite, const std::function<void()>& setUp) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  if (setUp) setUp();
  int writes = 0;
  // Installed after setUp, whose writes are therefore not counted. Counting starts at 1: with
  // pauseAt and failWrite both 2, the second write first pauses and then, once resumed, fails with
  // EIO.
  const ScopedFaultHook hook([&](platform::fault::Step step) {
    if (step != platform::fault::Step::Write) return 0;
    ++writes;
    if (writes == pauseAt) rendezvous.Pause();
    return writes == failWrite ? EIO : 0;
  });
  ::_exit(body());
}

}  // namespace testsupport
