// A meeting point between a test and a child process it forked: the child stops at a chosen step
// and waits there until the test, having done what it must meanwhile, lets it go on.
#pragma once

#include <sys/types.h>

#include <functional>

namespace testsupport {

class Rendezvous {
 public:
  Rendezvous();  // before the fork
  ~Rendezvous();
  Rendezvous(const Rendezvous&) = delete;
  Rendezvous& operator=(const Rendezvous&) = delete;

  // In the child: says it has arrived, and waits until the test lets it go on.
  void Pause() const;
  // In the test: waits until the child has arrived; false when it ended without arriving.
  [[nodiscard]] bool WaitUntilPaused() const;
  // In the test: lets the child go on.
  void Resume() const;

 private:
  int paused_[2] = {-1, -1};
  int resume_[2] = {-1, -1};
};

// Forks a child that runs `body` with its writes counted: before write number `pauseAt` it
// pauses at `rendezvous`, and write number `failWrite` (none when 0) fails with EIO. `setUp`
// runs first in the child. The child ends with body's result; the test gets its id, or -1.
pid_t ForkPausedAtWrite(const Rendezvous& rendezvous, int pauseAt, const std::function<int()>& body,
                        int failWrite = 0, const std::function<void()>& setUp = {});

}  // namespace testsupport
